#pragma once
// Edit-time aid for placing doors; it has no behaviour in the running game.
#include "engine/core/Component.h"
#include "game/track/WorkTableObject.h"

class DoorSetterEditorTool : public engine::Component {
public:
    static void Reflect(engine::Reflector<DoorSetterEditorTool>& r);

    float multiplyAmount = 2.0f;
    WorkTableObject::mathSystem _mathSystem = WorkTableObject::mathSystem::Additive;
};
