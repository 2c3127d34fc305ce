#pragma once
// The basic UI text label: a string drawn in the element's rectangle.
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"

namespace engine {

template <class T>
class Reflector;

class Label : public Graphic {
public:
    static void Reflect(Reflector<Label>& r);

    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    // An outline around the letters, outlineWidth times the font size wide (at most 0.2); none
    // at 0.
    Color outlineColor{0.17f, 0.17f, 0.23f, 1.0f};
    float outlineWidth = 0.0f;
    // The letters shrink (never grow) so that the widest line fits the rectangle's width: a
    // figure that grows by a digit stays in its room.
    bool shrinkToFit = false;

    Label() { color = Color(0.196f, 0.196f, 0.196f, 1.0f); }
    // For designer-bound events.
    void SetText(std::string value) { text = std::move(value); }
};

}  // namespace engine
