/*
 * Answers game code's questions about time from the current engine's TimeState, so the values
 * follow whichever engine Engine::Current() returns. Real time is the exception: it is worked out
 * from the clock at the moment of the call.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {

static TimeState& T() {
    return Engine::Current().time;
}

// Like time(), switches to the fixed clock while inFixedStep is set; with the default step that
// gives 0.02.
float Time::deltaTime() {
    const TimeState& t = T();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() {
    return T().unscaledDeltaTime;
}
float Time::fixedDeltaTime() {
    return T().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float dt) {
    if (dt <= 0.0f) {
        Log::Warning("Fixed delta time must be positive, got {}", dt);
        return;
    }
    T().fixedDeltaTime = dt;
}
float Time::timeScale() {
    return T().timeScale;
}
void Time::SetTimeScale(float s) {
    if (s < 0.0f) {
        Log::Warning("Time scale must be zero or positive, got {}", s);
        return;
    }
    T().timeScale = s;
}
float Time::time() {
    const TimeState& t = T();
    return static_cast<float>(t.inFixedStep ? t.fixedTime : t.time);
}
float Time::unscaledTime() {
    return static_cast<float>(T().unscaledTime);
}
float Time::fixedTime() {
    return static_cast<float>(T().fixedTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(realtimeSinceStartupAsDouble());
}
// Subtracts in double; the float accessor narrows only the difference.
double Time::realtimeSinceStartupAsDouble() {
    Engine& e = Engine::Current();
    return e.RealNow() - e.time.realStart;
}
int64_t Time::frameCount() {
    return T().frameCount;
}
int Time::captureFramerate() {
    return T().captureFramerate;
}
void Time::SetCaptureFramerate(int rate) {
    // A rate of -30 is stored as 0, which means off.
    T().captureFramerate = rate > 0 ? rate : 0;
}

}  // namespace engine
