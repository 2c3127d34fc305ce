#pragma once
// A procedural run cycle: swings leg and arm pivots about their local x axis and bobs a body
// pivot, at a pace set by an animator float parameter (0 stands still). Legs swing opposite each
// other and each arm opposite its leg. The limbs' poses at the first frame are their rest poses;
// the swing fades in and out over blendTime as the speed starts and stops.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

template <class T>
class Reflector;
class Animator;

class RunCycle : public Component {
public:
    static void Reflect(Reflector<RunCycle>& r);

    // Empty: the animator on this object or the nearest one above it.
    Ref<Animator> animator;
    std::string speedParameter = "_speed";
    // The speed value that runs the cycle at stepsPerSecond with the full swing; a faster one
    // steps faster, up to maxPaceScale times.
    float referenceSpeed = 1.0f;
    float stepsPerSecond = 2.5f;
    float maxPaceScale = 2.0f;
    // Degrees either side of the rest pose.
    float legSwing = 35.0f;
    float armSwing = 35.0f;
    // Height of the body's rise at every step.
    float bobHeight = 0.05f;
    float blendTime = 0.15f;
    Ref<Transform> leftLeg;
    Ref<Transform> rightLeg;
    Ref<Transform> leftArm;
    Ref<Transform> rightArm;
    Ref<Transform> body;

    // Radians through the cycle: one step is half a turn.
    float phase() const { return phase_; }
    // Share of the full swing in [0, 1].
    float weight() const { return weight_; }
    // The left leg's swing in degrees this frame (forward is positive).
    float LegAngle() const;

    void Start() override;
    void Update() override;

private:
    struct Rest {
        Ref<Transform> pivot;
        Quat rotation{1, 0, 0, 0};
        Vec3 position{0.0f};
    };
    void Pose();
    Animator* FindAnimator();

    Rest legL_, legR_, armL_, armR_, body_;
    float phase_ = 0.0f;
    float weight_ = 0.0f;
    bool started_ = false;
};

}  // namespace engine
