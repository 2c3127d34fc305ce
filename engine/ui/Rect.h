/*
 * Holds the plain rectangle and text anchor shared by the UI and the overlay. The type fixes no
 * direction for y: yMin is the bottom edge where y goes up, and the top edge in overlay pixels,
 * where y goes down.
 */
#pragma once
// An axis-aligned rectangle: x, y is its minimum corner.
#include "engine/core/Math.h"
#include "engine/data/EnumReflector.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 size() const { return {width, height}; }
    // Edges included.
    bool Contains(Vec2 p) const {
        // Two rectangles that share an edge both contain its points. A negative width or height
        // contains nothing, which the UI system uses for flattened elements.
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
};

// Where text sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
ENGINE_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
            LowerLeft, LowerCenter, LowerRight)

}  // namespace engine
