#pragma once
// Text of the text component drawn on a canvas in its object's RectTransform.
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"

namespace engine {

template <class T>
class Reflector;

class ScreenText : public Graphic {
public:
    static void Reflect(Reflector<ScreenText>& r);

    std::string text;
    // Pixels of a line's height.
    float fontSize = 36.0f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    // An outline around the letters, outlineWidth times the font size wide (at most 0.2); none
    // at 0.
    Color outlineColor{0.17f, 0.17f, 0.23f, 1.0f};
    float outlineWidth = 0.0f;

    // For designer-bound events.
    void SetText(std::string value) { text = std::move(value); }
};

}  // namespace engine
