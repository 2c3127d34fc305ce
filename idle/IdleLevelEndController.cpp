/*
 * Makes the idle scene's controller reachable through a singleton slot and gives out its areas and
 * end points. OnCreate claims the slot, while AreaMap stays empty until Start has run. The
 * position methods need startPoint and endPoint to be set.
 */
#include "idle/IdleLevelEndController.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"

namespace ActionIdleMovement {

size_t IdleLevelEndController::Slot() {
    // The slot number is requested once, on the first call, so Instance and OnCreate use the same
    // one.
    static const size_t slot = engine::Engine::NewSingletonSlot();
    return slot;
}

engine::Ref<IdleLevelEndController> IdleLevelEndController::Instance() {
    // The cast below holds because Slot is private and OnCreate puts only this type there.
    engine::Component* held = engine::Engine::Current().SingletonAt(Slot());
    return engine::Ref<IdleLevelEndController>(static_cast<IdleLevelEndController*>(held));
}

void IdleLevelEndController::OnCreate() {
    engine::Component* held = engine().SingletonAt(Slot());
    if (held != nullptr && held != this) {
        engine::Log::Error(
            "There is more than one IdleLevelEndController in the scene: the one on '{}' takes "
            "over from the one on '{}'",
            sceneObject().name, held->sceneObject().name);
    }
    engine().SetSingleton(Slot(), this);
}

void IdleLevelEndController::Start() {
    for (const engine::Ref<DepositMoneyArea>& a : areas) {
        DepositMoneyArea* area = a.Get();
        if (area == nullptr) continue;
        // On a duplicate key try_emplace returns the entry already held, which lets the error name
        // both areas.
        auto [it, added] = AreaMap.try_emplace(area->SaveId, a);
        if (!added) {
            engine::Log::Error(
                "The deposit areas on '{}' and '{}' share the SaveId '{}': AreaMap keeps the "
                "first",
                it->second->sceneObject().name, area->sceneObject().name, area->SaveId);
        }
    }
}

engine::Vec3 IdleLevelEndController::EnterPosition() const {
    return startPoint->position();
}

engine::Vec3 IdleLevelEndController::ExistPosition() const {
    return endPoint->position();
}

void IdleLevelEndController::SetPosition(const engine::Vec3& aimPosition) {
    // This relies on startPoint moving along with the object, as a child does: with the object at
    // x 5, startPoint at 7 and an aim of 10, the object goes to 8 and startPoint to 10.
    transform().SetPosition(transform().position() + (aimPosition - startPoint->position()));
}

void IdleLevelEndController::Reflect(engine::Reflector<IdleLevelEndController>& r) {
    using C = IdleLevelEndController;
    r.Field("areas", &C::areas);
    r.Field("startPoint", &C::startPoint);
    r.Field("endPoint", &C::endPoint);
}

}  // namespace ActionIdleMovement

ENGINE_REFLECT(ActionIdleMovement::IdleLevelEndController)
