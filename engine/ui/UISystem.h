#pragma once
// Keeps the canvases and graphics, lays the root canvases on the screen, hit-tests screen points
// and turns finger presses into button clicks and toggle flips. Made by
// Engine::GetService<UISystem>() (the first canvas or graphic does it) and owned by the engine.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Service.h"
#include "engine/ui/Rect.h"

namespace engine {

class Canvas;
class Graphic;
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

class UISystem : public Service {
public:
    explicit UISystem(Engine& e);
    ~UISystem() override;

    // The elements in drawing order: root canvases by sortingOrder (then creation order), each
    // canvas's graphics in hierarchy order. Rebuilt at most once a frame, or after Invalidate().
    const std::vector<PlacedGraphic>& Elements();
    void Invalidate() { dirty_ = true; }

    // The topmost element that takes touches at a screen point, or null.
    Graphic* Raycast(Vec2 screenPoint);
    // The topmost such element of one canvas; an inactive or disabled canvas hits nothing and
    // says so with a warning.
    Graphic* Raycast(Canvas& canvas, Vec2 screenPoint);
    // Every element that takes touches at the point, topmost first.
    std::vector<Graphic*> RaycastAll(Vec2 screenPoint);
    bool IsOverUI(Vec2 screenPoint) { return Raycast(screenPoint) != nullptr; }

    // Lays the root canvases and rebuilds the elements before the fingers are read.
    void OnInput() override;
    // Presses and releases of this frame's fingers on buttons and toggles.
    void OnInputNotify() override;
    void OnObjectDestroyed(SceneObject&) override;
    void OnActiveChanged(SceneObject&) override;

private:
    friend class Canvas;
    friend class Graphic;
    void AddCanvas(Canvas& c);
    void RemoveCanvas(Canvas& c);
    void Rebuild();
    void Collect(Canvas& root, class Transform& t, Canvas* current);

    std::vector<Ref<Canvas>> canvases_;
    std::vector<PlacedGraphic> elements_;
    int64_t builtFrame_ = -1;
    bool dirty_ = true;
    struct Press {
        int finger;
        Ref<Selectable> target;
    };
    std::vector<Press> presses_;
};

}  // namespace engine
