#pragma once
// The source of real time, injectable so that tests control wall-clock time.
#include <chrono>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary origin; never decreases.
    virtual double Now() const = 0;
    // Called by the frame loop with the real delta it was given.
    virtual void OnStep(double /*dt*/) {}
};

// Advances only when told to: by every Step, and by Advance.
class ManualClock : public Clock {
public:
    double Now() const override { return now_; }
    void OnStep(double dt) override { now_ += dt; }
    void Advance(double seconds) { now_ += seconds; }

private:
    double now_ = 0.0;
};

class SteadyClock : public Clock {
public:
    double Now() const override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};

}  // namespace engine
