#pragma once
// Position, rotation and scale relative to the parent; world position, rotation and scale, and the
// matrices to and from world space, are derived on demand and kept until this transform or one of
// its parents changes.
#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class Space { Self, World };

class Transform;

// Told at once of every change of a transform it watches, so that what it derives from the
// transform (the UI's rectangles) is redone only when something changed. It must end its watches
// (SetWatcher(nullptr)) before it goes away; a transform tells it when it is deleted.
class TransformWatcher {
public:
    enum class Change {
        Placement,  // the local position, rotation or scale took a new value
        Hierarchy,  // the parent changed, or a child came, went or moved among its siblings
        Destroyed,  // the transform is being deleted
    };
    virtual void OnTransformChanged(Transform& t, Change change) = 0;

protected:
    ~TransformWatcher() = default;
};

class Transform final : public Component {
public:
    Transform() = default;
    ~Transform() override;

    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& p) {
        const bool moved = watcher_ != nullptr && p != localPosition_;
        localPosition_ = p;
        Invalidate();
        if (moved) Notify(TransformWatcher::Change::Placement);
    }
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& q);
    Vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vec3& e);
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(const Vec3& s) {
        const bool moved = watcher_ != nullptr && s != localScale_;
        localScale_ = s;
        Invalidate();
        if (moved) Notify(TransformWatcher::Change::Placement);
    }

    Vec3 position() const;
    void SetPosition(const Vec3& p);
    Quat rotation() const;
    void SetRotation(const Quat& q);
    Vec3 eulerAngles() const;
    void SetEulerAngles(const Vec3& e);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    // Product of the local scales up the parents.
    Vec3 lossyScale() const;

    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;
    // Turns the object so that its forward is the given direction.
    void SetForward(const Vec3& f);

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const;
    Vec3 InverseTransformDirection(const Vec3& d) const;
    Vec3 TransformVector(const Vec3& v) const;
    Vec3 InverseTransformVector(const Vec3& v) const;

    void Translate(const Vec3& v, Space space = Space::Self);
    void Rotate(const Vec3& euler, Space space = Space::Self);
    void Rotate(const Vec3& axis, float angle, Space space = Space::Self);
    void RotateAround(const Vec3& point, const Vec3& axis, float angle);
    void LookAt(const Vec3& worldPoint, const Vec3& worldUp = math::kUp);
    void LookAt(const Transform& target, const Vec3& worldUp = math::kUp);

    // Null for a root.
    Transform* parent() const { return parent_; }
    // Keeps the world placement by default. Refused (error) when parent is a descendant.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    int childCount() const { return static_cast<int>(children_.size()); }
    // Null when out of range.
    Transform* GetChild(int i) const;
    const std::vector<Transform*>& children() const { return children_; }
    // Room for n children, so that filling this transform with them allocates once, up front.
    void ReserveChildren(int n) { children_.reserve(static_cast<size_t>(std::max(n, 0))); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int i);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& other) const;
    // By name or "a/b/c" path among the descendants; null when absent.
    Transform* Find(std::string_view path) const;
    void DetachChildren();

    // One watcher at a time (the UI system watches the transforms it lays out); slot is the
    // watcher's own number for the transform. Null ends the watch.
    void SetWatcher(TransformWatcher* watcher, int32_t slot = -1) {
        watcher_ = watcher;
        watchSlot_ = slot;
    }
    TransformWatcher* watcher() const { return watcher_; }
    int32_t watchSlot() const { return watchSlot_; }

private:
    friend class Engine;
    void Notify(TransformWatcher::Change change) {
        if (watcher_ != nullptr) watcher_->OnTransformChanged(*this, change);
    }
    void SetLocalRotationRaw(const Quat& q);
    // Drops the kept world values of this transform and its subtree. A transform whose values
    // are not kept has none kept below it either, so the walk stops there.
    void Invalidate() {
        if (worldValid_) InvalidateTree();
    }
    void InvalidateTree();
    // Fills the kept world values, parents first.
    void Refresh() const;
    // Fills the kept world-to-local matrix too (and the world values, which it implies).
    void RefreshInverse() const;

    Vec3 localPosition_{0.0f};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    TransformWatcher* watcher_ = nullptr;
    int32_t watchSlot_ = -1;
    mutable Vec3 worldPosition_{0.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1.0f};
    // Local to world is worldLinear_ * p + worldPosition_; world to local is
    // inverseLinear_ * p + inverseOffset_.
    mutable Mat3 worldLinear_{1.0f};
    mutable Mat3 inverseLinear_{1.0f};
    mutable Vec3 inverseOffset_{0.0f};
    mutable bool worldValid_ = false;
    mutable bool inverseValid_ = false;  // never without worldValid_
};

}  // namespace engine
