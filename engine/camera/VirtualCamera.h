#pragma once
// A camera rig: it computes a pose (position, rotation, lens) from its follow and look-at
// targets every late tick and writes it to its own transform; the camera brain on the main
// camera films the live rig of highest priority.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

template <class T>
class Reflector;
template <class R>
class RecordReflector;

struct LensSettings {
    static void Reflect(RecordReflector<LensSettings>& r);
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
};

// The pose a rig (or a blend of rigs) gives the camera.
struct CameraState {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    LensSettings lens;
};

// Body stage: keeps followOffset from the follow target.
struct RigBody {
    static void Reflect(RecordReflector<RigBody>& r);
    enum class Binding {
        World,        // the offset is in world axes
        TargetLocal,  // the offset turns with the target
    };
    bool enabled = true;
    Vec3 followOffset{0, 5, -10};
    Binding binding = Binding::World;
    // Seconds to close most (99 %) of the gap on each axis; 0 snaps.
    Vec3 damping{1, 1, 1};
};

// Aim stage: looks at the look-at target plus trackedObjectOffset (world axes).
struct RigAim {
    static void Reflect(RecordReflector<RigAim>& r);
    bool enabled = true;
    Vec3 trackedObjectOffset{0.0f};
    // Seconds to close most of the turn; 0 snaps.
    float damping = 0.0f;
};

class VirtualCamera : public Component {
public:
    static void Reflect(Reflector<VirtualCamera>& r);

    int priority = 10;
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    LensSettings lens;
    RigBody body;
    RigAim aim;

    // The pose computed at the last late tick (the transform's pose before the first one).
    const CameraState& state() const { return state_; }
    // Drops the damping history: the next update snaps to the targets.
    void PreviousStateIsValid(bool valid) { hasState_ = hasState_ && valid; }
    // Computes the pose for a frame of dt seconds; called by the camera system.
    void UpdateState(float dt);
    // Enable order, and the order in which rigs last became live (0 = never).
    uint64_t enableSequence() const { return enableSeq_; }
    uint64_t liveSequence() const { return liveSeq_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class CameraBrain;
    CameraState state_;
    bool hasState_ = false;
    uint64_t enableSeq_ = 0;
    uint64_t liveSeq_ = 0;
};

}  // namespace engine
