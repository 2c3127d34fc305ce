#pragma once
// Shown when a level is announced; the first touch outside the UI starts the game.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"
#include "engine/input/Finger.h"
#include "template/ui/UIElement.h"

namespace TamselTemplate::UI {

class LevelStartUIController : public UIElement {
public:
    static void Reflect(engine::Reflector<LevelStartUIController>& r);
    void Initialize() override;
    void OnFingerTouch(const engine::Finger& finger);
};

}  // namespace TamselTemplate::UI
