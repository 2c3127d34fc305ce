#pragma once
// A hand that sweeps over the track (moved by other components of the level): it grabs one stacked
// table out of the stack, carries it along, and throws it away when it reaches a collider tagged
// "ThrowArea". It holds one table at a time and never the constant table.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/DataCheck.h"

namespace engine {
template <class T>
class Reflector;
}

class WorkTableObject;

class SpinningHandGrabber : public engine::Component, public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<SpinningHandGrabber>& r);

    // The force a table is thrown with at the throw area.
    static constexpr engine::Vec3 kThrowForce{0, 500, 700};

    bool isFull = false;
    engine::Ref<WorkTableObject> currentlyHeldTable;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void CheckData(std::vector<std::string>& problems) const override;

private:
    // With no throw area in the scene a grabbed table would ride with the hand for good: such a
    // hand grabs nothing.
    bool _canThrow = true;
};
