#pragma once
// Text placed in the world at its object's transform, facing along the object's forward.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

template <class T>
class Reflector;

class Text3D : public Component {
public:
    static void Reflect(Reflector<Text3D>& r);

    std::string text;
    Color color = Color::White();
    // World units of a line's height at scale 1.
    float fontSize = 1.0f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    // An outline around the letters, outlineWidth times the font size wide (at most 0.2); none
    // at 0.
    Color outlineColor{0.17f, 0.17f, 0.23f, 1.0f};
    float outlineWidth = 0.0f;
    // World units (at scale 1) the text may span; a wider text is drawn smaller about its anchor.
    // No limit at 0.
    float maxWidth = 0.0f;

    // For designer-bound events.
    void SetText(std::string value) { text = std::move(value); }
};

}  // namespace engine
