#pragma once
// The tweening library: tweens of transforms and of plain values through a getter and a setter,
// jump and punch paths, delayed calls, and stopping the tweens of a target.
//
//   tween::Move(transform, {0, 2, 0}, 0.5f).SetEase(Ease::OutCubic).OnComplete([&] { ... });
//
// Every tween has a target (a scene object or a component, held by handle): a destroyed target
// stops its tweens silently. Tweens line up on one timeline in a Sequence (Sequence.h), and a
// Routine may co_await a tween or a sequence. Tweens start on the next tween phase, read their start value when
// their delay ends and are eased with OutQuad unless told otherwise. The functions below need a
// current engine.
#include <cstdint>
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenData.h"

namespace engine {
class AnimationCurve;
class Object;
class Transform;
}  // namespace engine

namespace engine::tween {

// A handle to a running tween; empty (every call a no-op) once it finished or was killed.
// Setters return the handle so that they chain; use them right after creation.
class Tween {
public:
    Tween() = default;

    bool IsActive() const { return Data() != nullptr; }
    explicit operator bool() const { return IsActive(); }

    Tween SetEase(Ease ease) const;
    // Back overshoot or elastic amplitude, and elastic period in seconds (0: the default).
    Tween SetEase(Ease ease, float overshootOrAmplitude, float period = 0.0f) const;
    // An authored curve: f maps progress in [0, 1] to the eased value, unclamped.
    Tween SetEase(EaseFunction f) const;
    // An authored curve, copied: evaluated at progress * the time of its last key, unclamped.
    Tween SetEase(const AnimationCurve& curve) const;
    // Seconds before the tween starts (on its own time: scaled or real).
    Tween SetDelay(float seconds) const;
    // After every applied value; also on the final one.
    Tween OnUpdate(std::function<void()> fn) const;
    // Once, after the last update.
    Tween OnComplete(std::function<void()> fn) const;
    // The end becomes start + the given end when the start is read.
    Tween SetRelative(bool relative = true) const;
    // Runs on real time, unaffected by the time scale.
    Tween SetUnscaled(bool unscaled = true) const;
    // Plays loops times (-1: until killed; 0 counts as 1); the delay comes once, before the first
    // loop, and the completion callback after the last. Punches and delayed calls restart.
    Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;
    // Turns the tween around: it runs from the given value to the target's present value, and the
    // target takes the given value at once. Call SetRelative first for a relative start.
    Tween From() const;

    // Stops the tween; with complete, it jumps to its end and runs its callbacks first.
    void Kill(bool complete = false) const;
    void Complete() const { Kill(true); }

    float duration() const;
    float delay() const;
    // Seconds run so far in the present loop, after the delay.
    float elapsed() const;
    // Loops run to their end so far.
    int completedLoops() const;

    TweenData* Data() const;
    static Tween Of(const TweenData& t);

    // co_await in an engine::Routine: goes on once the tween finished or was killed (at once if
    // it has already), in the frame it ends, right after the tween phase.
    struct Awaiter {
        uint32_t index, generation;
        bool await_ready() const { return !Get().IsActive(); }
        bool await_suspend(std::coroutine_handle<> h) const {
            return engine::detail::RecordWait(
                engine::detail::WaitKind::Signal, 0, [t = Get()] { return !t.IsActive(); }, h);
        }
        void await_resume() const {}
        Tween Get() const {
            Tween t;
            t.index_ = index;
            t.generation_ = generation;
            return t;
        }
    };
    Awaiter operator co_await() const { return {index_, generation_}; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// --- transforms ---
Tween Move(Transform& t, const Vec3& end, float duration);
Tween MoveX(Transform& t, float end, float duration);
Tween MoveY(Transform& t, float end, float duration);
Tween MoveZ(Transform& t, float end, float duration);
Tween LocalMove(Transform& t, const Vec3& end, float duration);
Tween LocalMoveX(Transform& t, float end, float duration);
Tween LocalMoveY(Transform& t, float end, float duration);
Tween LocalMoveZ(Transform& t, float end, float duration);
// To an end rotation, the short way on each Euler axis.
Tween Rotate(Transform& t, const Vec3& endEuler, float duration);
Tween Rotate(Transform& t, const Quat& end, float duration);
Tween LocalRotate(Transform& t, const Vec3& endEuler, float duration);
Tween LocalRotate(Transform& t, const Quat& end, float duration);
// Turns by the given Euler angles about the local axes: start rotation * Euler(angles * eased).
Tween LocalAxisAdd(Transform& t, const Vec3& angles, float duration);
// Local scale.
Tween Scale(Transform& t, const Vec3& end, float duration);
Tween Scale(Transform& t, float end, float duration);

// Hops to end (world or local position) in jumps arcs of height power; the whole path is eased
// as one (OutQuad unless set). The last value is exactly end.
Tween Jump(Transform& t, const Vec3& end, float power, int jumps, float duration);
Tween LocalJump(Transform& t, const Vec3& end, float power, int jumps, float duration);

// Shakes the local position, local scale or local Euler angles by punch and back to where they
// were; vibrato sets the number of swings per second, elasticity (clamped to [0, 1]) how far each
// swing goes back. A duration of 0 or less makes no tween (an empty handle).
Tween PunchPosition(Transform& t, const Vec3& punch, float duration, int vibrato = 10,
                    float elasticity = 1.0f);
Tween PunchScale(Transform& t, const Vec3& punch, float duration, int vibrato = 10,
                 float elasticity = 1.0f);
Tween PunchRotation(Transform& t, const Vec3& punch, float duration, int vibrato = 10,
                    float elasticity = 1.0f);

// --- plain values through a getter and a setter, owned by target ---
Tween ToFloat(const Object& target, std::function<float()> get, std::function<void(float)> set,
              float end, float duration);
// Each step sets round-half-to-even of the float value.
Tween ToInt(const Object& target, std::function<int()> get, std::function<void(int)> set, int end,
            float duration);
Tween ToVec2(const Object& target, std::function<Vec2()> get, std::function<void(Vec2)> set,
             const Vec2& end, float duration);
Tween ToVec3(const Object& target, std::function<Vec3()> get, std::function<void(Vec3)> set,
             const Vec3& end, float duration);
// Colours of graphics and materials: all four channels, or the alpha alone (the setter is given
// the colour read at that step with the new alpha).
Tween ToColor(const Object& target, std::function<Color()> get, std::function<void(Color)> set,
              const Color& end, float duration);
Tween ToAlpha(const Object& target, std::function<Color()> get, std::function<void(Color)> set,
              float endAlpha, float duration);

// Calls fn after delay seconds of real time (of game time with unscaled false).
Tween DelayedCall(const Object& target, float delay, std::function<void()> fn,
                  bool unscaled = true);

// Stops every tween and sequence of target (see Tween::Kill); returns how many. Costs what
// target has, not what runs: killing the tweens of 1,000 coins in a frame is linear.
int Kill(const Object& target, bool complete = false);
// Whether target has a tween or sequence running (or waiting for its delay).
bool IsTweening(const Object& target);
// Pre-sizes the pools of the current engine's tweens.
void SetCapacity(int tweens, int sequences);

}  // namespace engine::tween
