/*
 * Filters collision callbacks by tag. Both the enter and the exit callback pass through Accepted,
 * and the event is raised with the other object when it returns one.
 */
#include "template/helper/CollisionEvents.h"

#include <algorithm>

#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"

namespace TamselTemplate::Helper {

engine::SceneObject* CollisionEvents::Accepted(const engine::Collision& collision) const {
    engine::Collider* other = collision.collider.Get();
    // A contact whose collider is null is dropped, so no event is raised for it.
    if (other == nullptr) return nullptr;
    engine::SceneObject& obj = other->sceneObject();
    // One matching tag is enough. An empty tags list accepts nothing.
    return std::find(tags.begin(), tags.end(), obj.tag()) != tags.end() ? &obj : nullptr;
}

void CollisionEvents::OnCollisionEnter(const engine::Collision& collision) {
    if (engine::SceneObject* obj = Accepted(collision)) enter.Invoke(obj);
}

void CollisionEvents::OnCollisionExit(const engine::Collision& collision) {
    if (engine::SceneObject* obj = Accepted(collision)) exit.Invoke(obj);
}

void CollisionEvents::Reflect(engine::Reflector<CollisionEvents>& r) {
    using C = CollisionEvents;
    r.Field("enter", &C::enter);
    r.Field("exit", &C::exit);
    r.Field("tags", &C::tags);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::CollisionEvents)
