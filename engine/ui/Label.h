#pragma once
// The basic UI text label: a string drawn in the element's rectangle.
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"

namespace engine {

class Label : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;

    Label() { color = Color(0.196f, 0.196f, 0.196f, 1.0f); }
};

}  // namespace engine
