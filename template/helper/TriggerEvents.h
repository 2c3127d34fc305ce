#pragma once
// Turns the trigger contacts of its object into designer-bound events: an entering or leaving
// object whose tag is accepted is raised with enter or exit. Levels wire these, for example a
// trigger at the end of the track to the level controller's CompleteLevel.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/data/DesignerEvent.h"

namespace engine {
template <class T>
class Reflector;
template <class R>
class RecordReflector;
class Collider;
}  // namespace engine

namespace TamselTemplate::Helper {

// Designer-bound events raised with the scene object of a contact.
using CollisionEnterEvent = engine::DesignerEvent<engine::Ref<engine::SceneObject>>;
using CollisionExitEvent = engine::DesignerEvent<engine::Ref<engine::SceneObject>>;

struct Tag {
    static void Reflect(engine::RecordReflector<Tag>& r);
    std::string value;
};

class TriggerEvents : public engine::Component {
public:
    static void Reflect(engine::Reflector<TriggerEvents>& r);

    CollisionEnterEvent enter;
    CollisionExitEvent exit;
    // Remove this component after an accepted entry (its object stays).
    bool destroyOnEnter = false;
    // Remove this component's whole object after an accepted exit.
    bool destroyOnExit = false;
    std::vector<Tag> tags;
    bool printOnContact = false;
    // Seconds after creation during which exits are ignored.
    float delay = 0.0f;

    // Never report col again.
    void AddIgnoredCollider(engine::Collider* col);

    void OnCreate() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    bool Accepts(engine::Collider& other) const;
    std::vector<engine::Ref<engine::Collider>> _ignoredColliders;
    bool removed_ = false;
};

}  // namespace TamselTemplate::Helper
