#pragma once
// Turns the solid contacts of its object into designer-bound events for the accepted tags.
#include <string>
#include <vector>

#include "template/helper/TriggerEvents.h"

namespace engine {
struct Collision;
}

namespace TamselTemplate::Helper {

class CollisionEvents : public engine::Component {
public:
    static void Reflect(engine::Reflector<CollisionEvents>& r);

    CollisionEnterEvent enter;
    CollisionExitEvent exit;
    std::vector<std::string> tags;

    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

private:
    engine::SceneObject* Accepted(const engine::Collision& collision) const;
};

}  // namespace TamselTemplate::Helper
