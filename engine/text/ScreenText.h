#pragma once
// Text of the text component drawn on a canvas in its object's RectTransform.
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"

namespace engine {

class ScreenText : public Graphic {
public:
    std::string text;
    // Pixels of a line's height.
    float fontSize = 36.0f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
};

}  // namespace engine
