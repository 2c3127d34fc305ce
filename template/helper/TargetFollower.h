#pragma once
// Copies another transform's position (keeping the offset it had on creation) and rotation, at
// once or eased by a lerp each frame. Does nothing while it has no target.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/data/ReflectFwd.h"

namespace TamselTemplate::Helper {

class TargetFollower : public engine::Component {
public:
    static void Reflect(engine::Reflector<TargetFollower>& r);

    engine::Ref<engine::Transform> target;
    bool followPosition = false;
    // Not consulted: the offset is kept whenever the position is followed.
    bool followPositionWithOffset = false;
    bool followPositionWithLerp = false;
    bool followPosX = true;
    bool followPosY = true;
    bool followPosZ = true;
    // Own position minus the target's, taken on creation.
    engine::Vec3 followPositionOffset{0.0f};
    float followPositionLerpSpeed = 0.0f;
    bool followRotation = false;
    bool followRotationWithLerp = false;
    float followRotationLerpSpeed = 0.0f;

    void OnCreate() override;
    void Update() override;
};

}  // namespace TamselTemplate::Helper
