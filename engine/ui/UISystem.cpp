/*
 * Keeps a flat list of the graphics under the enabled root canvases, and uses it for drawing
 * order, hit tests and presses. Canvases, graphics, transforms and rectangles report their
 * changes, which only set dirty flags. The next Refresh does the work: Rebuild walks the hierarchy
 * again when its structure changed, then Relayout recomputes the dirty nodes. Nodes lie parent
 * before child, and each points at its run of elements, so one pass forward is enough.
 * OnInputNotify turns finger events into pressed flags and Activate calls.
 */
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
    // A null graphic, from a raycast that hit nothing, gives null. A disabled selectable is passed
    // over, but one that is merely not interactable still owns the press and keeps it from
    // elements above.
    for (Transform* t = g ? &g->transform() : nullptr; t != nullptr; t = t->parent()) {
        if (Selectable* s = t->sceneObject().GetComponent<Selectable>(); s && s->enabled())
            return s;
    }
    return nullptr;
}

bool Hits(const PlacedGraphic& e, Vec2 p) {
    // The screen bounds reject most points cheaply; the local test then settles rotated elements.
    // A 100 by 100 square turned by 45 degrees has bounds of about 70.7 each way, so the offset
    // (60, 60) passes the first test, but its local x of about 84.9 lies beyond 50.
    if (!e.screen.Contains(p)) return false;
    Vec2 d = p - e.origin;
    return e.local.Contains({glm::dot(e.invX, d), glm::dot(e.invY, d)});
}

}  // namespace

UISystem::UISystem(Engine& e) : Service(e, ServiceOrder::UI) {
    e.GetService<TouchInputSystem>().SetOverUITest([this](Vec2 p) { return IsOverUI(p); });
}

UISystem::~UISystem() {
    // Transforms and the input system can outlive this object, so neither may keep a pointer to
    // it; the test set in the constructor captures this.
    Unwatch();
    if (auto* input = engine().FindService<TouchInputSystem>()) input->SetOverUITest(nullptr);
}

void UISystem::AddCanvas(Canvas& c) {
    Ref<Canvas> r(c);
    // A canvas already in the list keeps its place, which decides the order among equal sorting
    // orders.
    if (std::find(canvases_.begin(), canvases_.end(), r) == canvases_.end()) canvases_.push_back(r);
    structureDirty_ = true;
}

void UISystem::RemoveCanvas(Canvas& c) {
    std::erase(canvases_, Ref<Canvas>(c));
    structureDirty_ = true;
}

const std::vector<PlacedGraphic>& UISystem::Elements() {
    Refresh();
    return elements_;
}

void UISystem::Refresh() {
    // Laying out a canvas can call back into this class. While the flag is set, LaidOutRect
    // answers null as well, so nobody reads half-built nodes.
    if (refreshing_) return;
    refreshing_ = true;
    // What no setter reports is compared: the screen's size and the root canvases' order. The
    // roots are alive while the structure is clean: a canvas going away makes it dirty.
    const ApplicationState& app = engine().application;
    if (app.screenWidth != screenWidth_ || app.screenHeight != screenHeight_) {
        screenWidth_ = app.screenWidth;
        screenHeight_ = app.screenHeight;
        // Every node is marked, because rectangles without a parent rectangle are measured from
        // the screen too.
        for (Node& n : nodes_) n.dirty = true;
        layoutDirty_ = true;
    }
    for (size_t i = 0; i < roots_.size() && !structureDirty_; ++i) {
        if (roots_[i].canvas->sortingOrder != roots_[i].sortingOrder) structureDirty_ = true;
    }
    // Rebuild comes first, since it replaces the nodes and sets layoutDirty_ itself.
    if (structureDirty_) Rebuild();
    if (layoutDirty_) Relayout();
    refreshing_ = false;
}

void UISystem::Unwatch() {
    for (Node& n : nodes_) {
        // Destroyed transforms were set to null by OnTransformChanged, and a transform that now
        // has another watcher is left to it.
        if (n.transform != nullptr && n.transform->watcher() == this)
            n.transform->SetWatcher(nullptr);
    }
    for (Transform* t : above_) {
        if (t != nullptr && t->watcher() == this) t->SetWatcher(nullptr);
    }
}

bool UISystem::Watches(const Transform& t) const {
    return t.watcher() == this;
}

void UISystem::Rebuild() {
    structureDirty_ = false;
    ++rebuildCount_;
    // The watchers are taken off while nodes_ and above_ still list them; after the clearing they
    // could no longer be found.
    Unwatch();
    nodes_.clear();
    above_.clear();
    elements_.clear();
    roots_.clear();
    // Dropping references to canvases that are gone lets the loop below use Get() without a null
    // test.
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    for (const Ref<Canvas>& r : canvases_) {
        Canvas* c = r.Get();
        if (c->isActiveAndEnabled() && c->isRootCanvas()) roots_.push_back({c, c->sortingOrder});
    }
    // By sorting order, equal ones in the order the canvases came.
    for (size_t i = 1; i < roots_.size(); ++i) {
        // The strict comparison never moves an entry past an equal one: orders 2, 0, 2 become 0,
        // 2, 2 with the two 2s as they came.
        for (size_t j = i; j > 0 && roots_[j].sortingOrder < roots_[j - 1].sortingOrder; --j)
            std::swap(roots_[j], roots_[j - 1]);
    }
    for (const Root& root : roots_) {
        Canvas& c = *root.canvas;
        c.LayOnScreen();
        // Collect adds the root's own node first, at this index. An index is kept because a
        // reference would not survive the growth of nodes_.
        const auto rootNode = static_cast<int32_t>(nodes_.size());
        Collect(c, c.transform(), -1, &c);
        nodes_[static_cast<size_t>(rootNode)].rootCanvas = &c;
        // Objects above a root have no node, but moving them moves the root, so they are watched
        // under a slot of their own.
        for (Transform* p = c.transform().parent(); p != nullptr; p = p->parent()) {
            p->SetWatcher(this, kAbove);
            above_.push_back(p);
        }
    }
    layoutDirty_ = true;
}

void UISystem::Collect(Canvas& root, Transform& t, int32_t parent, Canvas* current) {
    SceneObject& o = t.sceneObject();
    // Inactive objects get no node and no watcher; OnActiveChanged notices their return through
    // the parent.
    if (!o.ActiveInHierarchy()) return;
    // Rebuild has already checked the root's own canvas.
    if (&t != &root.transform()) {
        if (Canvas* c = o.GetComponent<Canvas>()) {
            // Enabling that canvas again calls AddCanvas, which makes the structure dirty and
            // brings its content back.
            if (!c->enabled()) return;  // a disabled canvas hides what it holds
            current = c;
        }
    }
    const auto index = static_cast<int32_t>(nodes_.size());
    Node& n = nodes_.emplace_back();
    n.transform = &t;
    n.rect = o.GetComponent<RectTransform>();
    n.parent = parent;
    n.firstElement = static_cast<uint32_t>(elements_.size());
    // The slot is the node's index, so a change report finds its node without a search. Objects
    // without a RectTransform are watched too, since their placement moves their children.
    t.SetWatcher(this, index);
    if (n.rect != nullptr) {
        for (const auto& component : o.components()) {
            auto* g = dynamic_cast<Graphic*>(component.get());
            // Only created graphics: their disabling and destruction reach the UI.
            if (g == nullptr || !g->created() || !g->enabled() || !g->IsAlive()) continue;
            PlacedGraphic& e = elements_.emplace_back();
            e.graphic = g;
            e.canvas = current;
            e.rootCanvas = &root;
        }
        // The object's own graphics are added before its children are visited, so they form one
        // unbroken run.
        n.elementCount = static_cast<uint32_t>(elements_.size()) - n.firstElement;
    }
    // This must stay last: the recursion grows nodes_, after which n may refer to freed memory.
    // Visiting the parent first also gives the back-to-front order that the raycasts walk in
    // reverse.
    for (Transform* child : t.children()) Collect(root, *child, index, current);
}

void UISystem::Relayout() {
    ++relayoutCount_;
    const Vec2 screen(static_cast<float>(screenWidth_), static_cast<float>(screenHeight_));
    // Parents come before their children: a dirty parent makes its subtree dirty on the way.
    for (Node& n : nodes_) {
        if (n.parent >= 0 && nodes_[static_cast<size_t>(n.parent)].dirty) n.dirty = true;
        // A destroyed transform leaves a null here until the next rebuild.
        if (!n.dirty || n.transform == nullptr) continue;
        const Transform& t = *n.transform;
        if (n.rootCanvas != nullptr) {
            n.rootCanvas->LayOnScreen();
            n.world = t.localToWorldMatrix();
            if (n.rect != nullptr) n.local = n.rect->RectOfSize(screen);
        } else {
            const Node& p = nodes_[static_cast<size_t>(n.parent)];
            // The parent's matrix is already current, being either computed earlier in this pass
            // or unchanged since the last one.
            n.world = p.world * math::TRS(t.localPosition(), t.localRotation(), t.localScale());
            if (n.rect != nullptr) {
                // A parent without a RectTransform counts as the screen, as in
                // RectTransform::ParentRect.
                n.local = n.rect->RectIn(p.rect != nullptr ? p.local.size() : screen);
            }
        }
        for (uint32_t i = 0; i < n.elementCount; ++i) Place(n, elements_[n.firstElement + i]);
    }
    // The flags are cleared only after the whole pass: children read their parent's flag, and
    // LayOnScreen can set flags again through OnRectChanged.
    for (Node& n : nodes_) n.dirty = false;
    layoutDirty_ = false;
}

void UISystem::Place(const Node& n, PlacedGraphic& e) const {
    e.local = n.local;
    const Mat4& m = n.world;
    e.origin = Vec2(m[3]);
    // Columns 0 and 1 are where the local x and y axes land on the screen; their z parts are
    // dropped.
    Vec2 ex(m[0]), ey(m[1]);
    float det = ex.x * ey.y - ey.x * ex.y;
    if (std::fabs(det) > 1e-12f) {
        // These are the rows of the inverse 2 by 2 matrix, so a dot product with an offset from
        // the origin gives a local coordinate. At scale 2, ex is (2, 0), ey is (0, 2) and det is
        // 4, so invX is (0.5, 0) and an offset of 10 pixels to the right is local x 5.
        e.invX = Vec2(ey.y, -ey.x) / det;
        e.invY = Vec2(-ex.y, ex.x) / det;
        // The bounds of the four corners, from the matrix already at hand.
        const Rect& r = e.local;
        Vec2 lo(std::numeric_limits<float>::max()), hi(-lo);
        for (Vec2 corner : {r.min(), Vec2(r.xMin(), r.yMax()), r.max(), Vec2(r.xMax(), r.yMin())}) {
            Vec2 q = e.origin + ex * corner.x + ey * corner.y;
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
        e.screen = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    } else {
        e.invX = {1, 0};
        e.invY = {0, 1};
        // With width -1, Contains asks for x at least 0 and at most -1, which no point meets.
        e.screen = {0, 0, -1, -1};  // squashed flat: drawn as nothing, never hit
    }
}

void UISystem::OnTransformChanged(Transform& t, Change change) {
    // The slot is used only if the node at that index still holds this very transform.
    const int32_t slot = t.watchSlot();
    const bool node = slot >= 0 && static_cast<size_t>(slot) < nodes_.size() &&
                      nodes_[static_cast<size_t>(slot)].transform == &t;
    switch (change) {
        case Change::Placement:
            if (node) {
                // Only this node is marked; Relayout passes the mark on to its descendants.
                nodes_[static_cast<size_t>(slot)].dirty = true;
            } else if (slot == kAbove) {
                // Nothing records which roots lie below this object, so all of them are marked.
                for (Node& n : nodes_) n.dirty = n.dirty || n.rootCanvas != nullptr;
            }
            layoutDirty_ = true;
            break;
        case Change::Hierarchy:
            structureDirty_ = true;
            break;
        case Change::Destroyed:
            if (node) nodes_[static_cast<size_t>(slot)].transform = nullptr;
            // An object above several roots is listed once for each, and replace clears every
            // entry, so that Unwatch does not touch a dead transform.
            std::replace(above_.begin(), above_.end(), &t, static_cast<Transform*>(nullptr));
            structureDirty_ = true;
            break;
    }
}

void UISystem::OnRectChanged(RectTransform& rt) {
    // An unwatched rectangle has nothing kept here that could go stale.
    if (Watches(rt.transform())) OnTransformChanged(rt.transform(), Change::Placement);
}

const Rect* UISystem::LaidOutRect(const RectTransform& rt) {
    // Objects being made are not wired yet: their rectangles are worked out directly.
    if (refreshing_ || engine().inCreationBatch() || !Watches(rt.transform())) return nullptr;
    Refresh();
    const Transform& t = rt.transform();
    const int32_t slot = t.watchSlot();
    // The refresh may have rebuilt the nodes, so the watcher is tested again and the slot is read
    // only now. Objects above a root are watched as well but have no node.
    if (!Watches(t) || slot < 0 || static_cast<size_t>(slot) >= nodes_.size()) return nullptr;
    const Node& n = nodes_[static_cast<size_t>(slot)];
    // The pointer leads into nodes_ and holds only until the next rebuild, so callers should copy
    // the rectangle at once, as RectTransform::rect does.
    return n.rect == &rt ? &n.local : nullptr;
}

Graphic* UISystem::Raycast(Vec2 p) {
    const auto& list = Elements();
    // Later elements are drawn over earlier ones, so the first hit from the end is the one in
    // front. Graphics that take no touches let the search go on behind them.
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
        // A root canvas also covers the canvases nested in it; a nested one covers just the
        // graphics whose nearest canvas it is.
        if ((it->canvas == &canvas || it->rootCanvas == &canvas) && it->graphic->raycastTarget &&
            Hits(*it, p))
            return it->graphic;
    }
    return nullptr;
}

std::vector<Graphic*> UISystem::RaycastAll(Vec2 p) {
    std::vector<Graphic*> out;
    const auto& list = Elements();
    // The result runs from front to back, so its first entry is what Raycast returns.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->graphic->raycastTarget && Hits(*it, p)) out.push_back(it->graphic);
    }
    return out;
}

void UISystem::OnInput() {
    // The list is not used here; the call brings the layout up to date at the input step.
    Elements();
}

// Only objects in the UI, or coming into it under one of its objects, change it.
void UISystem::OnObjectDestroyed(SceneObject& obj) {
    if (Watches(obj.transform())) structureDirty_ = true;
}
void UISystem::OnActiveChanged(SceneObject& obj) {
    const Transform& t = obj.transform();
    // An object that was inactive has no watcher of its own, so its parent tells whether it is
    // coming into the UI.
    if (Watches(t) || (t.parent() != nullptr && Watches(*t.parent()))) structureDirty_ = true;
}

void UISystem::OnInputNotify() {
    auto* input = engine().FindService<TouchInputSystem>();
    if (input == nullptr) return;
    for (const Finger& f : input->fingers()) {
        if (f.down) {
            Selectable* s = OwnerOf(Raycast(f.screenPosition));
            // A finger that goes down on an element that is not interactable leaves no press
            // behind, so its release does nothing, even if the element has become interactable by
            // then.
            if (s != nullptr && s->IsInteractable()) {
                s->pressed_ = true;
                presses_.push_back({f.index, Ref<Selectable>(s)});
            }
        }
        // The release is handled after the touch in the same round, so a tap that goes down and up
        // within one frame still activates.
        if (!f.up) continue;
        auto it = std::find_if(presses_.begin(), presses_.end(),
                               [&](const Press& p) { return p.finger == f.index; });
        if (it == presses_.end()) continue;
        Selectable* pressedOn = it->target.Get();
        // The press is forgotten before anything else happens, so it ends even if the element is
        // gone or the finger came up elsewhere.
        presses_.erase(it);
        if (pressedOn == nullptr) continue;
        pressedOn->pressed_ = false;
        // Owners are compared, not graphics: going down on a button's image and up on its label
        // counts as one press, while sliding off cancels it. Interactability is tested again
        // because it can change while the finger is held.
        if (OwnerOf(Raycast(f.screenPosition)) == pressedOn && pressedOn->IsInteractable()) {
            engine().SafeCall(pressedOn, "Activate", [&] { pressedOn->Activate(); });
        }
    }
}

}  // namespace engine
