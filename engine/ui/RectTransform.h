#pragma once
// The rectangle of a UI element, beside the object's Transform. The Transform's local position is
// the truth; the anchored position is read and written through it: the pivot's offset from the
// anchor reference point in the parent's rectangle. On a screen canvas one unit is one pixel and
// world x, y are screen pixels (origin lower left, y up). Under an active canvas the UI system
// keeps the rectangle, worked out again only after something it depends on changed.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

template <class T>
class Reflector;

class UISystem;

class RectTransform : public Component {
public:
    static void Reflect(Reflector<RectTransform>& r);

    Vec2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vec2 v);
    Vec2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vec2 v);
    Vec2 pivot() const { return pivot_; }
    void SetPivot(Vec2 v);
    Vec2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 v);

    void OnCreate() override;
    void OnDestroy() override;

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

    // The rectangle in a parent rectangle of the given size, and the rectangle of a given size
    // around the pivot (a root canvas's is the screen's): how rect() is worked out.
    Rect RectIn(Vec2 parentSize) const;
    Rect RectOfSize(Vec2 size) const;

private:
    Vec2 AnchorReference(const Rect& parent) const;
    // Tells the UI system the rectangle changed.
    void Changed();

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100.0f, 100.0f};
};

}  // namespace engine
