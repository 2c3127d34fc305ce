#pragma once
// Keeps the canvases and graphics, lays the root canvases on the screen, hit-tests screen points
// and turns finger presses into button clicks and toggle flips. Made by
// Engine::GetService<UISystem>() (the first canvas or graphic does it) and owned by the engine.
//
// The layout is kept between frames. Its list of elements is rebuilt only when the UI's make-up
// changed (a graphic, canvas or rectangle came or went, an object under a canvas was activated,
// deactivated, reparented or reordered, a root canvas's sorting order changed); its rectangles
// are worked out again only for what moved, and what lies under it (a transform or a rectangle
// changed, or the screen's size). A steady frame costs a few comparisons.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Service.h"
#include "engine/core/Transform.h"
#include "engine/ui/Rect.h"

namespace engine {

class Canvas;
class Graphic;
class RectTransform;
class Selectable;

// A graphic as it lies on the screen: what is drawn and hit-tested, in drawing order (later ones
// lie on top). Not to be confused with the template's UI panels.
struct PlacedGraphic {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;      // the nearest canvas
    Canvas* rootCanvas = nullptr;  // the root canvas it is drawn on
    Rect local;                    // rectangle in the element's local units
    Vec2 origin{0};                // screen point of the local origin
    Vec2 invX{1, 0};  // screen -> local: local = (dot(invX, p - origin), dot(invY, p - origin))
    Vec2 invY{0, 1};
    Rect screen;  // screen bounds
};

class UISystem : public Service, public TransformWatcher {
public:
    explicit UISystem(Engine& e);
    ~UISystem() override;

    // The elements in drawing order: root canvases by sortingOrder (then creation order), each
    // canvas's graphics in hierarchy order. Brought up to date first when something changed.
    const std::vector<PlacedGraphic>& Elements();
    // Rebuilds the element list at the next look, whatever changed.
    void Invalidate() { structureDirty_ = true; }

    // The topmost element that takes touches at a screen point, or null.
    Graphic* Raycast(Vec2 screenPoint);
    // The topmost such element of one canvas; an inactive or disabled canvas hits nothing and
    // says so with a warning.
    Graphic* Raycast(Canvas& canvas, Vec2 screenPoint);
    // Every element that takes touches at the point, topmost first.
    std::vector<Graphic*> RaycastAll(Vec2 screenPoint);
    bool IsOverUI(Vec2 screenPoint) { return Raycast(screenPoint) != nullptr; }

    // Lays the root canvases and brings the elements up to date before the fingers are read.
    void OnInput() override;
    // Presses and releases of this frame's fingers on buttons and toggles.
    void OnInputNotify() override;
    void OnObjectDestroyed(SceneObject& obj) override;
    void OnActiveChanged(SceneObject& obj) override;
    void OnTransformChanged(Transform& t, Change change) override;

    // For RectTransform: its rectangle changed; the up-to-date rectangle when the UI lays it out
    // (null when it does not: no active canvas above it, or objects are being made).
    void OnRectChanged(RectTransform& rt);
    const Rect* LaidOutRect(const RectTransform& rt);

    // How many times the element list was rebuilt and rectangles worked out: for tests.
    uint64_t rebuildCount() const { return rebuildCount_; }
    uint64_t relayoutCount() const { return relayoutCount_; }

private:
    friend class Canvas;
    friend class Graphic;
    // A transform the layout reads: one under a root canvas, the canvas included, in hierarchy
    // order (a parent before its children).
    struct Node {
        Transform* transform = nullptr;  // null once destroyed
        RectTransform* rect = nullptr;
        Canvas* rootCanvas = nullptr;  // set on the node of a root canvas only
        int32_t parent = -1;
        uint32_t firstElement = 0, elementCount = 0;
        Mat4 world{1.0f};
        Rect local;
        bool dirty = true;
    };
    struct Root {
        Canvas* canvas;
        int sortingOrder;
    };
    // The slot of the transforms above a root canvas, watched because its place depends on them.
    static constexpr int32_t kAbove = -2;

    void AddCanvas(Canvas& c);
    void RemoveCanvas(Canvas& c);
    // Brings the elements up to date.
    void Refresh();
    void Rebuild();
    void Collect(Canvas& root, Transform& t, int32_t parent, Canvas* current);
    void Relayout();
    void Place(const Node& n, PlacedGraphic& e) const;
    void Unwatch();
    bool Watches(const Transform& t) const;

    std::vector<Ref<Canvas>> canvases_;
    std::vector<Root> roots_;
    std::vector<Node> nodes_;
    std::vector<Transform*> above_;
    std::vector<PlacedGraphic> elements_;
    int screenWidth_ = -1, screenHeight_ = -1;
    bool structureDirty_ = true;
    bool layoutDirty_ = true;
    bool refreshing_ = false;
    uint64_t rebuildCount_ = 0, relayoutCount_ = 0;
    struct Press {
        int finger;
        Ref<Selectable> target;
    };
    std::vector<Press> presses_;
};

}  // namespace engine
