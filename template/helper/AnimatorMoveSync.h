#pragma once
// Feeds its object's speed (distance moved per second, times syncFactor) to a float parameter of
// its animator every frame.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/ReflectFwd.h"

namespace engine {
class Animator;
}

namespace TamselTemplate::Helper {

class AnimatorMoveSync : public engine::Component {
public:
    static void Reflect(engine::Reflector<AnimatorMoveSync>& r);

    std::string key = "_speed";
    float syncFactor = 1.0f;

    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Animator> _animator;
    engine::Vec3 _previousPos{0.0f};
};

}  // namespace TamselTemplate::Helper
