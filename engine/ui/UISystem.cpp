#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

namespace {

// The first selectable at or above the graphic: the element a press on it belongs to.
Selectable* OwnerOf(Graphic* g) {
    for (Transform* t = g ? &g->transform() : nullptr; t != nullptr; t = t->parent()) {
        if (Selectable* s = t->sceneObject().GetComponent<Selectable>(); s && s->enabled())
            return s;
    }
    return nullptr;
}

bool Hits(const PlacedGraphic& e, Vec2 p) {
    if (!e.screen.Contains(p)) return false;
    Vec2 d = p - e.origin;
    return e.local.Contains({glm::dot(e.invX, d), glm::dot(e.invY, d)});
}

}  // namespace

UISystem::UISystem(Engine& e) : Service(e) {
    e.GetService<TouchInputSystem>().SetOverUITest([this](Vec2 p) { return IsOverUI(p); });
}

UISystem::~UISystem() {
    if (auto* input = engine().FindService<TouchInputSystem>()) input->SetOverUITest(nullptr);
}

void UISystem::AddCanvas(Canvas& c) {
    Ref<Canvas> r(c);
    if (std::find(canvases_.begin(), canvases_.end(), r) == canvases_.end()) canvases_.push_back(r);
    dirty_ = true;
}

void UISystem::RemoveCanvas(Canvas& c) {
    std::erase(canvases_, Ref<Canvas>(c));
    dirty_ = true;
}

const std::vector<PlacedGraphic>& UISystem::Elements() {
    if (dirty_ || builtFrame_ != engine().time.frameCount) Rebuild();
    return elements_;
}

void UISystem::Rebuild() {
    dirty_ = false;
    builtFrame_ = engine().time.frameCount;
    elements_.clear();
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    std::vector<Canvas*> roots;
    for (const Ref<Canvas>& r : canvases_) {
        Canvas* c = r.Get();
        if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
    }
    std::stable_sort(roots.begin(), roots.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : roots) {
        c->LayOnScreen();
        Collect(*c, c->transform(), c);
    }
}

void UISystem::Collect(Canvas& root, Transform& t, Canvas* current) {
    SceneObject& o = t.sceneObject();
    if (!o.ActiveInHierarchy()) return;
    if (Canvas* c = o.GetComponent<Canvas>(); c && &t != &root.transform()) {
        if (!c->enabled()) return;  // a disabled canvas hides what it holds
        current = c;
    }
    RectTransform* rt = o.GetComponent<RectTransform>();
    if (rt != nullptr) {
        for (Graphic* g : o.GetComponents<Graphic>()) {
            if (!g->enabled()) continue;
            PlacedGraphic e;
            e.graphic = g;
            e.canvas = current;
            e.rootCanvas = &root;
            e.local = rt->rect();
            Mat4 m = t.localToWorldMatrix();
            e.origin = Vec2(m[3]);
            Vec2 ex(m[0]), ey(m[1]);
            float det = ex.x * ey.y - ey.x * ex.y;
            if (std::fabs(det) > 1e-12f) {
                e.invX = Vec2(ey.y, -ey.x) / det;
                e.invY = Vec2(-ex.y, ex.x) / det;
                // The bounds of the four corners, from the matrix already at hand.
                const Rect& r = e.local;
                Vec2 lo(std::numeric_limits<float>::max()), hi(-lo);
                for (Vec2 corner :
                     {r.min(), Vec2(r.xMin(), r.yMax()), r.max(), Vec2(r.xMax(), r.yMin())}) {
                    Vec2 q = e.origin + ex * corner.x + ey * corner.y;
                    lo = glm::min(lo, q);
                    hi = glm::max(hi, q);
                }
                e.screen = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
            } else {
                e.screen = {0, 0, -1, -1};  // squashed flat: drawn as nothing, never hit
            }
            elements_.push_back(e);
        }
    }
    for (Transform* child : t.children()) Collect(root, *child, current);
}

Graphic* UISystem::Raycast(Vec2 p) {
    const auto& list = Elements();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->graphic->raycastTarget && Hits(*it, p)) return it->graphic;
    }
    return nullptr;
}

Graphic* UISystem::Raycast(Canvas& canvas, Vec2 p) {
    if (!canvas.isActiveAndEnabled()) {
        Log::Warning("Hit-test on the inactive canvas {} hits nothing", canvas.name());
        return nullptr;
    }
    const auto& list = Elements();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((it->canvas == &canvas || it->rootCanvas == &canvas) && it->graphic->raycastTarget &&
            Hits(*it, p))
            return it->graphic;
    }
    return nullptr;
}

std::vector<Graphic*> UISystem::RaycastAll(Vec2 p) {
    std::vector<Graphic*> out;
    const auto& list = Elements();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->graphic->raycastTarget && Hits(*it, p)) out.push_back(it->graphic);
    }
    return out;
}

void UISystem::OnInput() {
    Elements();
}

void UISystem::OnObjectDestroyed(SceneObject&) {
    dirty_ = true;
}
void UISystem::OnActiveChanged(SceneObject&) {
    dirty_ = true;
}

void UISystem::OnInputNotify() {
    auto* input = engine().FindService<TouchInputSystem>();
    if (input == nullptr) return;
    for (const Finger& f : input->fingers()) {
        if (f.down) {
            Selectable* s = OwnerOf(Raycast(f.screenPosition));
            if (s != nullptr && s->IsInteractable()) {
                s->pressed_ = true;
                presses_.push_back({f.index, Ref<Selectable>(s)});
            }
        }
        if (!f.up) continue;
        auto it = std::find_if(presses_.begin(), presses_.end(),
                               [&](const Press& p) { return p.finger == f.index; });
        if (it == presses_.end()) continue;
        Selectable* pressedOn = it->target.Get();
        presses_.erase(it);
        if (pressedOn == nullptr) continue;
        pressedOn->pressed_ = false;
        if (OwnerOf(Raycast(f.screenPosition)) == pressedOn && pressedOn->IsInteractable()) {
            engine().SafeCall(pressedOn, "Activate", [&] { pressedOn->Activate(); });
        }
    }
}

}  // namespace engine
