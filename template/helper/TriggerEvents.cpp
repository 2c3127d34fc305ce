/*
 * Filters the trigger contacts of its object, then raises the matching event with the other scene
 * object. Entries and exits share one filter, which looks at the removal flag, the ignored
 * colliders and the tags in that order. The delay holds back exits alone and is counted down once
 * per frame.
 */
#include "template/helper/TriggerEvents.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"

namespace TamselTemplate::Helper {

void TriggerEvents::OnCreate() {
    _ignoredColliders.clear();
}

void TriggerEvents::Update() {
    if (delay > 0.0f) delay -= engine().time.deltaTime;
}

void TriggerEvents::AddIgnoredCollider(engine::Collider* col) {
    _ignoredColliders.emplace_back(col);
}

// An ignored collider is refused even when its tag matches. One matching tag is enough; an empty
// tag list accepts nothing.
bool TriggerEvents::Accepts(engine::Collider& other) const {
    if (removed_) return false;
    for (const auto& ignored : _ignoredColliders)
        if (ignored == &other) return false;
    for (const Tag& t : tags)
        if (other.sceneObject().CompareTag(t.value)) return true;
    return false;
}

void TriggerEvents::OnTriggerEnter(engine::Collider& other) {
    if (!Accepts(other)) return;
    engine::SceneObject& obj = other.sceneObject();
    if (printOnContact) engine::Log::Info(obj.name + " entered to trigger");
    enter.Invoke(&obj);
    if (destroyOnEnter) {
        // The removal comes at the end of the frame: later entries of this step are not reported.
        removed_ = true;
        engine().Destroy(*this);
    }
}

void TriggerEvents::OnTriggerExit(engine::Collider& other) {
    if (delay > 0.0f || !Accepts(other)) return;
    engine::SceneObject& obj = other.sceneObject();
    // Copied because the handlers or the destroy below may take the object away before the name is
    // logged.
    const std::string objName = obj.name;
    exit.Invoke(&obj);
    if (destroyOnExit) engine().Destroy(sceneObject());
    if (printOnContact) engine::Log::Info(objName + " exit from trigger");
}

void Tag::Reflect(engine::RecordReflector<Tag>& r) {
    r.Field("value", &Tag::value);
}

void TriggerEvents::Reflect(engine::Reflector<TriggerEvents>& r) {
    using C = TriggerEvents;
    r.Field("enter", &C::enter);
    r.Field("exit", &C::exit);
    r.Field("destroyOnEnter", &C::destroyOnEnter);
    r.Field("destroyOnExit", &C::destroyOnExit);
    r.Field("tags", &C::tags);
    r.Field("printOnContact", &C::printOnContact);
    r.Field("delay", &C::delay);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::TriggerEvents)
