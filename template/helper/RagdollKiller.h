#pragma once
// Holds the rigid bodies of a ragdoll kinematic at their authored pose until Die lets them fall
// with a push per bone; Revive puts them back.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/ReflectFwd.h"

namespace engine {
class Rigidbody;
}

namespace TamselTemplate::Helper {

class RagdollKiller : public engine::Component {
public:
    static void Reflect(engine::Reflector<RagdollKiller>& r);

    engine::Vec3 forcePerBone{0, 50, 0};

    void Die();
    void Revive();
    size_t boneCount() const { return _bodies.size(); }

    void OnCreate() override;

private:
    std::vector<engine::Ref<engine::Rigidbody>> _bodies;
    // Per body of _bodies, its authored local placement.
    std::vector<engine::Vec3> _localPositions;
    std::vector<engine::Quat> _localRotations;
};

}  // namespace TamselTemplate::Helper
