#pragma once
// Stands in for the root motion of an animation controller that blends run and turn clips: while
// its animator applies root motion, moves the object along its own forward at the speed parameter
// times unitsPerSpeed per second, and turns it about world up at (horizontal - 0.5) x 2 x
// turnSpeed degrees per second, so a blend of 0.5 runs straight and 1 turns right at full rate.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

template <class T>
class Reflector;
class Animator;

class RootMotion : public Component {
public:
    static void Reflect(Reflector<RootMotion>& r);

    // Empty: the animator on this object or the nearest one above it.
    Ref<Animator> animator;
    std::string speedParameter = "_speed";
    std::string horizontalParameter = "_horizontal";
    float unitsPerSpeed = 1.0f;
    // Degrees per second at a full blend either way.
    float turnSpeed = 90.0f;

    void Update() override;
};

}  // namespace engine
