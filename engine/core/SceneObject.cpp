/*
 * Changes an object's own state first and then tells the engine, so the engine's handlers see the
 * new value. Setting the value it already has ends early, without a notice.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Engine.h"

namespace engine {

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("A layer must be in 0..31, got {} for '{}'", layer, name);
        return;
    }
    if (layer_ == layer) return;
    layer_ = layer;
    engine_->OnLayerChanged(*this);
}

void SceneObject::SetTag(std::string tag) {
    if (tag_ == tag) return;
    tag_ = std::move(tag);
    engine_->OnTagChanged(*this);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active || destroying_) return;
    activeSelf_ = active;
    engine_->OnActiveChanged(*this);
}

// The reference is taken before the move empties c; owner and list are set before the engine hears
// of the component.
Component& SceneObject::Attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.object_ = this;
    components_.push_back(std::move(c));
    engine_->OnComponentAttached(ref);
    return ref;
}

}  // namespace engine
