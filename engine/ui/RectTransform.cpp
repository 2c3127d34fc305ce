/*
 * Turns anchors, pivot and size delta into a rectangle, and converts between the Transform's local
 * position and the anchored position. The setters report real changes to the UI system, which
 * marks the layout dirty. Reading goes through rect(), which takes the UI system's kept rectangle
 * when there is one and otherwise works it out from the parent upwards.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {
Vec2 ScreenSize(const Engine& e) {
    return {static_cast<float>(e.application.screenWidth),
            static_cast<float>(e.application.screenHeight)};
}
}  // namespace

void RectTransform::SetAnchorMin(Vec2 v) {
    // Setting an equal value returns early and so costs no new layout. The local position stays as
    // it is when an anchor moves, so anchoredPosition can read differently afterwards.
    if (v == anchorMin_) return;
    anchorMin_ = v;
    Changed();
}
void RectTransform::SetAnchorMax(Vec2 v) {
    if (v == anchorMax_) return;
    anchorMax_ = v;
    Changed();
}
void RectTransform::SetPivot(Vec2 v) {
    if (v == pivot_) return;
    pivot_ = v;
    Changed();
}
void RectTransform::SetSizeDelta(Vec2 v) {
    if (v == sizeDelta_) return;
    sizeDelta_ = v;
    Changed();
}

void RectTransform::Changed() {
    if (UISystem* ui = engine().FindService<UISystem>()) ui->OnRectChanged(*this);
}

// Whether the object's graphics are laid out depends on the RectTransform being there.
void RectTransform::OnCreate() {
    if (UISystem* ui = engine().FindService<UISystem>()) ui->Invalidate();
}
void RectTransform::OnDestroy() {
    if (UISystem* ui = engine().FindService<UISystem>()) ui->Invalidate();
}

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    return p ? p->sceneObject().GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::ParentRect() const {
    if (RectTransform* p = parentRect()) return p->rect();
    Vec2 s = ScreenSize(engine());
    return {0, 0, s.x, s.y};
}

// The UI system may answer null, for instance during its own refresh or for an object it does not
// watch; the same formulas are then applied here directly.
Rect RectTransform::rect() const {
    if (UISystem* ui = engine().FindService<UISystem>()) {
        if (const Rect* laidOut = ui->LaidOutRect(*this)) return *laidOut;
    }
    const Canvas* c = sceneObject().GetComponent<Canvas>();
    if (c != nullptr && c->isRootCanvas()) return RectOfSize(ScreenSize(engine()));
    return RectIn(ParentRect().size());
}

Rect RectTransform::RectIn(Vec2 parentSize) const {
    // Anchors (0, 0) to (1, 1) in an 800 by 600 parent with a size delta of (-20, -20) give 780 by
    // 580. With equal anchors the size delta is the size itself.
    return RectOfSize((anchorMax_ - anchorMin_) * parentSize + sizeDelta_);
}

Rect RectTransform::RectOfSize(Vec2 size) const {
    // The pivot is the local origin: size 100 by 50 with pivot (0.5, 0.5) gives the corner (-50,
    // -25).
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vec2 RectTransform::AnchorReference(const Rect& parent) const {
    // The pivot picks the point between the two anchors: anchors 0 and 1 with pivot 0.25 refer to
    // a quarter of the parent's width.
    Vec2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return parent.min() + anchor * parent.size();
}

Vec2 RectTransform::anchoredPosition() const {
    Vec3 local = transform().localPosition();
    return Vec2(local.x, local.y) - AnchorReference(ParentRect());
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    Vec3 local = transform().localPosition();
    Vec2 xy = AnchorReference(ParentRect()) + p;
    // Only x and y are anchored; z is carried over.
    transform().SetLocalPosition({xy.x, xy.y, local.z});
}

void RectTransform::SetSize(Vec2 size) {
    Rect p = ParentRect();
    // Solves the formula of RectIn for the size delta, so the result holds only until the anchors
    // or the parent's size change.
    SetSizeDelta(size - (anchorMax_ - anchorMin_) * p.size());
}

std::array<Vec3, 4> RectTransform::WorldCorners() const {
    Rect r = rect();
    const Transform& t = transform();
    return {t.TransformPoint({r.xMin(), r.yMin(), 0}), t.TransformPoint({r.xMin(), r.yMax(), 0}),
            t.TransformPoint({r.xMax(), r.yMax(), 0}), t.TransformPoint({r.xMax(), r.yMin(), 0})};
}

Rect RectTransform::ScreenRect() const {
    auto c = WorldCorners();
    // Starting from a real corner keeps the bounds right wherever the rectangle lies; a rotated
    // one gets bounds larger than itself.
    Vec2 lo(c[0].x, c[0].y), hi = lo;
    for (const Vec3& p : c) {
        lo = glm::min(lo, Vec2(p.x, p.y));
        hi = glm::max(hi, Vec2(p.x, p.y));
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPoint) const {
    Vec3 local = transform().InverseTransformPoint({screenPoint.x, screenPoint.y, 0});
    return rect().Contains({local.x, local.y});
}

void RectTransform::Reflect(Reflector<RectTransform>& r) {
    r.Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin);
    r.Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax);
    r.Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot);
    r.Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta);
    // After the anchors: it is measured from them.
    r.Property("anchoredPosition", &RectTransform::anchoredPosition,
               &RectTransform::SetAnchoredPosition);
}

}  // namespace engine

ENGINE_REFLECT(engine::RectTransform)
