/*
 * Compares the engine's time scale with the wanted one each frame and writes only when they differ
 * by more than tolerance; 0.00005 off passes under the default.
 */
#include "template/helper/TimeGod.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/data/Reflect.h"

namespace TamselTemplate::Helper {

void TimeGod::Update() {
    if (std::fabs(engine::Time::timeScale() - timeScale) > tolerance)
        engine::Time::SetTimeScale(timeScale);
}

void TimeGod::Reflect(engine::Reflector<TimeGod>& r) {
    r.Field("timeScale", &TimeGod::timeScale);
    r.Field("tolerance", &TimeGod::tolerance);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::TimeGod)
