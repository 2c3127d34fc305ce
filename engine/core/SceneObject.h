#pragma once
// A node of the scene: name, tag, layer, active flag, a Transform and components.
// The engine owns it; create with Engine::CreateObject, remove with Destroy.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class SceneObject final : public Object {
public:
    ~SceneObject() override;

    std::string name;

    const std::string& tag() const { return tag_; }
    // Kept in the engine's tag index (see Engine::FindWithTag).
    void SetTag(std::string tag);

    int layer() const { return layer_; }
    // Layers 0..31; physics picks up the change.
    void SetLayer(int layer);
    bool activeSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Calls OnEnable/OnDisable on every component whose activity changes.
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    bool keptAcrossLoads() const { return kept_; }
    void SetKeptAcrossLoads(bool kept) { kept_ = kept; }
    bool pendingDestroy() const { return pendingDestroy_; }

    Transform& transform() const { return *transform_; }
    Engine& engine() const { return *engine_; }

    // Adds a component; it is created (OnCreate, OnEnable) at once when the object is active,
    // at the end of the open creation batch, or at the object's first activation.
    template <class T, class... A>
    T& AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    Component& AddComponent(std::unique_ptr<Component> c) { return Attach(std::move(c)); }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    template <class T>
    ComponentList<T> GetComponents() const {
        ComponentList<T> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    ComponentList<T> GetComponentsInChildren(bool includeInactive = false) const;
    // The same into out (cleared first): no allocation once out has grown.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    // This object first, then its parents.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class ObjectIndex;
    SceneObject() = default;
    template <class T, class List>
    void AppendComponentsInChildren(List& out, bool includeInactive) const;
    Component& Attach(std::unique_ptr<Component> c);

    Engine* engine_ = nullptr;
    Transform* transform_ = nullptr;
    std::string tag_ = "Untagged";
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool kept_ = false;
    bool pendingDestroy_ = false;
    bool destroying_ = false;
    size_t index_ = 0;     // place in the engine's object list
    uint64_t serial_ = 0;  // creation order
    ObjectIndex::TagList* tagList_ = nullptr;
};

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children()) {
        if (T* t = child->sceneObject().GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
ComponentList<T> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    ComponentList<T> out;
    AppendComponentsInChildren<T>(out, includeInactive);
    return out;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    out.clear();
    AppendComponentsInChildren<T>(out, includeInactive);
}

template <class T, class List>
void SceneObject::AppendComponentsInChildren(List& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
    for (Transform* child : transform_->children())
        child->sceneObject().AppendComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform_; t != nullptr; t = t->parent()) {
        const SceneObject& o = t->sceneObject();
        if (!includeInactive && !o.ActiveInHierarchy()) continue;
        if (T* c = o.GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return object_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return object_->GetComponentInParent<T>(includeInactive);
}
template <class T>
ComponentList<T> Component::GetComponentsInChildren(bool includeInactive) const {
    return object_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine
