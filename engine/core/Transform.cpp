/*
 * Keeps the local placement as the source and derives world values from it on demand. A setter
 * stores its local value and drops the kept world values of the subtree; the next read refreshes
 * the parents first, then this transform. World setters convert their argument into the parent's
 * space and end in the local setters, so invalidation and watcher notices follow one path. The
 * inverse matrix is filled separately, on a read that needs it.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace engine {

using namespace math;

namespace {

constexpr size_t kFirstChildren = 16;

// A collapsed axis (scale 0, as a shrink-to-nothing leaves it) has no inverse; taking 0 for it
// puts points on the parent's plane instead of at infinity, so children stay finite.
float InverseSafe(float s) {
    return std::fabs(s) > 1e-5f ? 1.0f / s : 0.0f;
}
Vec3 InverseSafe(const Vec3& s) {
    return {InverseSafe(s.x), InverseSafe(s.y), InverseSafe(s.z)};
}

// One level's rotation then scale: the columns are its scaled, turned axes.
Mat3 LocalLinear(const Quat& r, const Vec3& s) {
    Mat3 m = glm::mat3_cast(r);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    return m;
}
// Its inverse, S^-1 * R^-1: each row of the turned-back axes scaled.
Mat3 LocalInverseLinear(const Quat& r, const Vec3& s) {
    Mat3 m = glm::mat3_cast(Inverse(r));
    const Vec3 inv = InverseSafe(s);
    // m[c] is a column, so the component-wise product scales row x by inv.x and so on: S^-1
    // multiplied from the left, the reverse order of LocalLinear.
    for (int c = 0; c < 3; ++c) m[c] *= inv;
    return m;
}

}  // namespace

Transform::~Transform() {
    Notify(TransformWatcher::Change::Destroyed);
}

void Transform::SetLocalRotationRaw(const Quat& q) {
    // Compared before the overwrite. The notice itself waits until the kept values are dropped, so
    // a watcher that reads the world placement gets the new one.
    const bool turned = watcher_ != nullptr && q != localRotation_;
    localRotation_ = q;
    Invalidate();
    if (turned) Notify(TransformWatcher::Change::Placement);
}

void Transform::SetLocalRotation(const Quat& q) {
    SetLocalRotationRaw(glm::normalize(q));
}
Vec3 Transform::localEulerAngles() const {
    return ToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(const Vec3& e) {
    SetLocalRotationRaw(Euler(e));
}

Mat4 Transform::localToWorldMatrix() const {
    Refresh();
    Mat4 m(worldLinear_);
    m[3] = Vec4(worldPosition_, 1.0f);
    return m;
}
Mat4 Transform::worldToLocalMatrix() const {
    RefreshInverse();
    Mat4 m(inverseLinear_);
    m[3] = Vec4(inverseOffset_, 1.0f);
    return m;
}

void Transform::InvalidateTree() {
    worldValid_ = false;
    inverseValid_ = false;
    for (Transform* c : children_) c->Invalidate();
}

void Transform::Refresh() const {
    if (worldValid_) return;
    if (parent_) {
        // Climbs until an ancestor with kept values or the root. It must come first because the
        // lines below read the parent's kept fields directly.
        parent_->Refresh();
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
        worldScale_ = Scale(parent_->worldScale_, localScale_);
        worldPosition_ = parent_->TransformPoint(localPosition_);
        // A full matrix rather than rotation and lossy scale: under a turned, unevenly scaled
        // parent the product shears.
        worldLinear_ = parent_->worldLinear_ * LocalLinear(localRotation_, localScale_);
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldPosition_ = localPosition_;
        worldLinear_ = LocalLinear(localRotation_, localScale_);
    }
    worldValid_ = true;
}

void Transform::RefreshInverse() const {
    // Needed even when just the inverse is wanted: Invalidate looks at worldValid_ alone, so an
    // inverse kept without it would survive the next change.
    Refresh();
    if (inverseValid_) return;
    // Level by level, S^-1 * R^-1 * T^-1 of this one after the parents': a collapsed axis maps
    // to 0 at its own level, as InverseSafe has it.
    const Mat3 local = LocalInverseLinear(localRotation_, localScale_);
    if (parent_) {
        parent_->RefreshInverse();
        inverseLinear_ = local * parent_->inverseLinear_;
        // The offset is where the world origin lands in this space: taken in the parent's space,
        // less localPosition_, then through the local inverse. With a root parent at x = 5, this
        // at local x = 2 and no turn or scale: -5 - 2 = -7.
        inverseOffset_ = local * (parent_->inverseOffset_ - localPosition_);
    } else {
        inverseLinear_ = local;
        inverseOffset_ = local * -localPosition_;
    }
    inverseValid_ = true;
}

Vec3 Transform::position() const {
    Refresh();
    return worldPosition_;
}
void Transform::SetPosition(const Vec3& p) {
    // On an axis the parent has collapsed the converted coordinate is 0, so the requested value is
    // lost there and this lands on the parent's plane.
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}
Quat Transform::rotation() const {
    Refresh();
    return worldRotation_;
}
void Transform::SetRotation(const Quat& q) {
    // Solves parent * local = q for local; normalizing keeps rounding errors from building up over
    // repeated turns.
    SetLocalRotationRaw(glm::normalize(parent_ ? Inverse(parent_->rotation()) * q : q));
}
Vec3 Transform::eulerAngles() const {
    return ToEuler(rotation());
}
void Transform::SetEulerAngles(const Vec3& e) {
    SetRotation(Euler(e));
}
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}
Vec3 Transform::lossyScale() const {
    Refresh();
    return worldScale_;
}

Vec3 Transform::forward() const {
    return rotation() * kForward;
}
Vec3 Transform::right() const {
    return rotation() * kRight;
}
Vec3 Transform::up() const {
    return rotation() * kUp;
}
void Transform::SetForward(const Vec3& f) {
    SetRotation(LookRotation(f, kUp));
}

// A root maps a point through its own rotation: as cheap as the matrix, and what its children's
// kept positions have always been made of. Below it the kept matrices spare the walk up.
Vec3 Transform::TransformPoint(const Vec3& p) const {
    if (parent_ == nullptr) return localPosition_ + localRotation_ * Scale(localScale_, p);
    Refresh();
    return worldLinear_ * p + worldPosition_;
}
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    if (parent_ == nullptr)
        return Scale(InverseSafe(localScale_), Inverse(localRotation_) * (p - localPosition_));
    RefreshInverse();
    return inverseLinear_ * p + inverseOffset_;
}
Vec3 Transform::TransformDirection(const Vec3& d) const {
    return rotation() * d;
}
Vec3 Transform::InverseTransformDirection(const Vec3& d) const {
    return Inverse(rotation()) * d;
}
Vec3 Transform::TransformVector(const Vec3& v) const {
    Refresh();
    return worldLinear_ * v;
}
Vec3 Transform::InverseTransformVector(const Vec3& v) const {
    RefreshInverse();
    return inverseLinear_ * v;
}

// Both spaces end in a world move. A Self offset is turned but not scaled: 1 along an own axis
// moves 1 world unit even under a scale of 3.
void Transform::Translate(const Vec3& v, Space space) {
    if (space == Space::World)
        SetPosition(position() + v);
    else
        SetPosition(position() + TransformDirection(v));
}

void Transform::Rotate(const Vec3& euler, Space space) {
    Quat q = Euler(euler);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotationRaw(glm::normalize(localRotation_ * q));
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(const Vec3& axis, float angle, Space space) {
    if (space == Space::Self)
        SetLocalRotationRaw(glm::normalize(localRotation_ * AngleAxis(angle, axis)));
    else
        SetRotation(AngleAxis(angle, axis) * rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float angle) {
    Quat q = AngleAxis(angle, axis);
    // The offset from point is turned and added back: half a turn about y around (1,0,0) takes
    // (3,0,0) to (-1,0,0).
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vec3& p, const Vec3& up) {
    Vec3 d = p - position();
    if (SqrMagnitude(d) == 0.0f) return;
    SetRotation(LookRotation(d, up));
}
void Transform::LookAt(const Transform& t, const Vec3& up) {
    LookAt(t.position(), up);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Climbs from the new parent to its root before anything is touched. Meeting this transform on
    // the way, newParent == this included, would mean a loop that Refresh and root could not
    // leave.
    for (Transform* p = newParent; p != nullptr; p = p->parent_) {
        if (p == this) {
            Log::Error("Cannot parent '{}' under its own descendant '{}'", name(),
                       newParent->name());
            return;
        }
    }
    // Read while the old parent is still linked; later they would be computed under the new one.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    Transform* oldParent = parent_;
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    InvalidateTree();
    if (parent_) {
        // Parents that take children at run time (a table's coins, a glass's) grow in one step to
        // a useful size rather than through every small one.
        if (parent_->children_.capacity() == 0) parent_->children_.reserve(kFirstChildren);
        parent_->children_.push_back(this);
    }
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
        // World scale 2 under a parent of scale 4 gives local 0.5. A parent scale of 0 allows no
        // division, so the world value becomes the local one.
        auto div = [](float a, float b) { return b == 0.0f ? a : a / b; };
        SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    }
    Notify(TransformWatcher::Change::Hierarchy);
    if (oldParent) oldParent->Notify(TransformWatcher::Change::Hierarchy);
    if (parent_) parent_->Notify(TransformWatcher::Change::Hierarchy);
    engine().OnActiveChanged(sceneObject());
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int i) const {
    if (i < 0 || i >= childCount()) return nullptr;
    return children_[static_cast<size_t>(i)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int i) {
    if (!parent_) return;
    auto& c = parent_->children_;
    const int was = GetSiblingIndex();
    std::erase(c, this);
    // Clamped to the size after the removal, so the last place is reached by any larger index:
    // with 4 children SetAsLastSibling passes 4, which becomes 3.
    i = std::clamp(i, 0, static_cast<int>(c.size()));
    c.insert(c.begin() + i, this);
    if (i != was) parent_->Notify(TransformWatcher::Change::Hierarchy);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_)
        if (t == &other) return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->name() != head) continue;
        if (slash == std::string_view::npos) return c;
        // A miss below this child moves on to the next of the same name: with two children called
        // a, the path a/b is found under the second when the first has no b.
        if (Transform* t = c->Find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

void Transform::DetachChildren() {
    // SetParent erases each child from children_, which would invalidate a loop over the list
    // itself.
    auto copy = children_;
    for (Transform* c : copy) c->SetParent(nullptr, true);
}

}  // namespace engine
