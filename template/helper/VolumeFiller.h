#pragma once
// Packs boxes into a volume at random: each new box goes where it fits inside the volume without
// touching a box placed before, within a number of random trials.
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace TamselTemplate::Helper {

class VolumeFiller {
public:
    VolumeFiller(const engine::Bounds& encapsulator, int trialCount);

    // A centre for target (moved there) inside the volume and clear of every earlier box; false,
    // with the error logged, when no trial found one (position is then zero).
    bool FindPositionToBounds(engine::Bounds targetBounds, engine::Vec3& position);
    // Both corners of encapsulated inside encapsulator.
    static bool BoundsIsEncapsulated(const engine::Bounds& encapsulator,
                                     const engine::Bounds& encapsulated);

    const std::vector<engine::Bounds>& filledBounds() const { return _filledBounds; }

private:
    engine::Bounds _encapsualtor;
    std::vector<engine::Bounds> _filledBounds;
    int _trialCount;
};

}  // namespace TamselTemplate::Helper
