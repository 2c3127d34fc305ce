/*
 * Places boxes by trial and error: it draws a random centre, rejects it if the box sticks out or
 * meets an earlier one, and records the first that fits. Each success therefore leaves less room
 * for later calls.
 */
#include "template/helper/VolumeFiller.h"

#include "engine/core/Log.h"
#include "template/helper/Utils.h"

namespace TamselTemplate::Helper {

VolumeFiller::VolumeFiller(const engine::Bounds& encapsulator, int trialCount)
    : _encapsualtor(encapsulator), _trialCount(trialCount) {}

bool VolumeFiller::BoundsIsEncapsulated(const engine::Bounds& encapsulator,
                                        const engine::Bounds& encapsulated) {
    return encapsulator.Contains(encapsulated.min()) && encapsulator.Contains(encapsulated.max());
}

bool VolumeFiller::FindPositionToBounds(engine::Bounds targetBounds, engine::Vec3& position) {
    position = engine::Vec3(0.0f);
    for (int trial = 0; trial < _trialCount; ++trial) {
        // The centre is drawn from the whole volume, so some trials fail at the edge: in a volume
        // 10 wide, a box 4 wide fits only with its centre between 2 and 8.
        targetBounds.center = Utils::RandomPointInBounds(_encapsualtor);
        if (!BoundsIsEncapsulated(_encapsualtor, targetBounds)) continue;
        bool clear = true;
        for (const engine::Bounds& b : _filledBounds) {
            if (b.Intersects(targetBounds)) {
                clear = false;
                break;
            }
        }
        if (!clear) continue;
        position = targetBounds.center;
        _filledBounds.push_back(targetBounds);
        return true;
    }
    engine::Log::Error("Couldnt generate position in scope of trials");
    return false;
}

}  // namespace TamselTemplate::Helper
