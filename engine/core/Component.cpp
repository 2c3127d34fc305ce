/*
 * Forwards a component's questions and requests to its object and, through that, to the engine;
 * object_ must be set first.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return object_->transform();
}
Engine& Component::engine() const {
    return object_->engine();
}
const std::string& Component::name() const {
    return object_->name;
}
const std::string& Component::tag() const {
    return object_->tag();
}
bool Component::CompareTag(std::string_view t) const {
    return object_->CompareTag(t);
}

void Component::SetEnabled(bool e) {
    // Setting the same value again calls nothing, and a transform can't be switched off.
    if (enabled_ == e || isTransform_) return;
    // Set before the engine is told, since OnEnabledChanged reads it to choose between enabling
    // and disabling.
    enabled_ = e;
    object_->engine().OnEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroying_ && object_->ActiveInHierarchy();
}

std::string Component::TypeName() const {
    return BareTypeName(typeid(*this));
}

// The component is recorded as owner, which is how StopAllRoutines finds its routines.
RoutineId Component::StartRoutine(Routine routine) {
    return engine().routines().Start(*this, std::move(routine));
}
void Component::StopRoutine(RoutineId id) {
    engine().routines().Stop(id);
}
void Component::StopAllRoutines() {
    engine().routines().StopAll(*this);
}

}  // namespace engine
