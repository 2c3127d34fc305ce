#pragma once
// Holds a model at a level-end door and hands it to the player who passes: once, since the
// collider on its object is switched off by the hand-over.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/DataCheck.h"

namespace engine {
template <class T>
class Reflector;
class SceneObject;
}  // namespace engine

class LevelEndCOllider : public engine::Component, public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<LevelEndCOllider>& r);

    // The model handed to the player.
    engine::Ref<engine::SceneObject> carriedModel;

    // Switches this object's collider off and gives the model (null when none is set).
    engine::SceneObject* ReturnModelObject();

    void Start() override;
    void CheckData(std::vector<std::string>& problems) const override;
};
