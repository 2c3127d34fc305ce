#pragma once
// Every vibration of the game goes through this limiter: at most one preset per interval of
// wall-clock time; requests in between are dropped, not queued.
#include <limits>
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

#include "engine/services/Haptics.h"
#include "template/helper/Singleton.h"

namespace TamselTemplate::Controllers {

class HapticTimerController : public Helper::Singleton<HapticTimerController> {
public:
    static void Reflect(engine::Reflector<HapticTimerController>& r);
    // Wall-clock reading (engine clock, seconds) of the last preset played; the first request
    // always plays.
    double eventTime = -std::numeric_limits<double>::infinity();

    // The tuning record's spacing, read on every request (0.25 s without a record).
    float timePassNeeded() const;

    void PlayPreset(engine::HapticPreset preset);
};

}  // namespace TamselTemplate::Controllers
