#pragma once
// Frame time of the current engine. Game time is scaled; unscaled and real time are not.
#include <cstdint>

namespace engine {

struct TimeState {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    float timeScale = 1;
    double time = 0;          // scaled game time at the start of the frame
    double unscaledTime = 0;  // sum of unscaled deltas
    double fixedTime = 0;
    double realStart = 0;  // clock reading when the engine was made
    int64_t frameCount = 0;
    int captureFramerate = 0;  // 0: off
    bool inFixedStep = false;
};

// Static accessors for the current engine's time, as game code reads it.
class Time {
public:
    // Inside FixedUpdate this is the fixed step.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float dt);
    static float timeScale();
    // Negative scales are refused with a warning.
    static void SetTimeScale(float scale);
    static float time();
    static float unscaledTime();
    static float fixedTime();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static int64_t frameCount();
    static int captureFramerate();
    // While set (> 0), every frame advances game time by exactly 1/rate (times the scale).
    static void SetCaptureFramerate(int rate);
};

}  // namespace engine
