#pragma once
// Text placed in the world at its object's transform, facing along the object's forward.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

class Text3D : public Component {
public:
    std::string text;
    Color color = Color::White();
    // World units of a line's height at scale 1.
    float fontSize = 1.0f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
};

}  // namespace engine
