#pragma once
// Edit-time description of a raised stretch of road: a jump pad at this object, a raised ground
// areaLength long starting zOffset past it, and a drop pad at its far end. `fanus bake` makes the
// three (or takes the ones the designer placed) and sets them from these values; nothing runs in
// the game.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Bakeable.h"

namespace engine {
template <class T>
class Reflector;
class SceneObject;
}  // namespace engine

class DownPadScript;
class JumpPadScript;

class JumpPadAreaCreator : public engine::Component, public engine::Bakeable {
public:
    static void Reflect(engine::Reflector<JumpPadAreaCreator>& r);

    engine::Ref<JumpPadScript> jumpPadStart;
    engine::Ref<DownPadScript> downPad;
    float areaLength = 0.0f;
    engine::Ref<engine::SceneObject> groundObj;
    float zOffset = 0.0f;
    float jumpHeight = 0.0f;
    float jumpDuration = 0.0f;
    float rightLeftOffset = 0.5f;
    bool isFullArea = false;
    // Width of the pads and of the raised ground.
    float areaWidth = 4.0f;

    // Makes whichever of the pads and the ground is missing, then lays all three out from the
    // values above.
    void OnBake() override;
    std::vector<std::string> BakedFields() const override {
        return {"jumpPadStart", "downPad", "groundObj"};
    }
    std::vector<engine::SceneObject*> BakedObjects() const override;
};
