/*
 * Switches a hand between free and full by the tag of what it touches. Taking a table and letting
 * it go are done by the table itself; the hand only remembers which one it holds.
 */
#include "game/track/SpinningHandGrabber.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "game/track/WorkTableObject.h"

void SpinningHandGrabber::Start() {
    // The check for a throw area runs once, here, and its result holds for the hand's whole life.
    _canThrow = engine::LogDataProblems(*this);
}

void SpinningHandGrabber::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag("WorkTable")) {
        if (isFull || !_canThrow) return;
        WorkTableObject* table = other.GetComponentInParent<WorkTableObject>();
        // currentlyHeldTable is not cleared by a throw, so the hand can't catch the table it has
        // just let go until it has grabbed another.
        if (table == nullptr || table == currentlyHeldTable || table->isPLayerConstantTable) return;
        table->GetGrabbed(transform());
        isFull = true;
        currentlyHeldTable = table;
    } else if (other.CompareTag("ThrowArea") && isFull) {
        // A held table that was destroyed meanwhile leaves the hand free again.
        if (WorkTableObject* held = currentlyHeldTable.Get()) held->GetThrown(kThrowForce);
        isFull = false;
    }
}

void SpinningHandGrabber::CheckData(std::vector<std::string>& problems) const {
    if (engine().FindWithTag("ThrowArea", true) == nullptr)
        problems.push_back(
            "no object is tagged \"ThrowArea\", so a grabbed table would never be let go; the "
            "hand grabs nothing");
}

void SpinningHandGrabber::Reflect(engine::Reflector<SpinningHandGrabber>&) {}

ENGINE_REFLECT(SpinningHandGrabber)
