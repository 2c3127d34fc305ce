#pragma once
// The rectangle of a UI element, beside the object's Transform. The Transform's local position is
// the truth; the anchored position is read and written through it: the pivot's offset from the
// anchor reference point in the parent's rectangle. On a screen canvas one unit is one pixel and
// world x, y are screen pixels (origin lower left, y up).
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

template <class T>
class Reflector;

class RectTransform : public Component {
public:
    static void Reflect(Reflector<RectTransform>& r);

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100.0f, 100.0f};

    // The rectangle in local units relative to the pivot (x, y is its lower left corner).
    Rect rect() const;
    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);
    // Sets sizeDelta so that the rectangle gets this size under the current anchors.
    void SetSize(Vec2 size);
    // The parent's rectangle in its local units; the screen for a root or a canvas without a
    // parent rectangle.
    Rect ParentRect() const;
    // Lower left, upper left, upper right, lower right, in world units (screen pixels).
    std::array<Vec3, 4> WorldCorners() const;
    // Axis-aligned bounds of the world corners in screen pixels: what the renderer draws.
    Rect ScreenRect() const;
    // Whether a screen point falls in the rectangle, rotation and scale included.
    bool ContainsScreenPoint(Vec2 screenPoint) const;

    // The RectTransform of the parent object, or null.
    RectTransform* parentRect() const;

private:
    Vec2 AnchorReference(const Rect& parent) const;
};

}  // namespace engine
