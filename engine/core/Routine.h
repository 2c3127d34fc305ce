#pragma once
// Timed routines as C++20 coroutines, owned by a component:
//   engine::Routine Blink() { co_await engine::Seconds(0.5f); ... }
//   StartRoutine(Blink());
// A routine ends when its owner is destroyed or its scene object deactivated, or when stopped.
// A routine may co_await another Routine, which runs to its end first, or a tween or sequence
// (engine::tween), which it waits out.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

namespace detail {

// Signal: a condition that the engine's services make true (a tween ending), checked after the
// ticks and whenever a service calls RoutineScheduler::RunSignals.
enum class WaitKind { None, NextFrame, Scaled, Real, EndOfFrame, Until, Signal };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0;
    int64_t frame = 0;
    bool setInEndOfFrame = false;
    std::function<bool()> predicate;
    std::coroutine_handle<> leaf;
};

// Storage of routine frames: freed frames are kept by size for the next routines of this thread, so
// that starting a routine in a steady game allocates nothing.
void* AllocateRoutineFrame(std::size_t size);
// Makes this thread's store of frames (with the frames it lays up front) now, not at the first
// routine.
void PrepareRoutineFrames();
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;

// Records what the running routine waits for; false when no routine is running.
bool RecordWait(WaitKind kind, double seconds, std::function<bool()> predicate,
                std::coroutine_handle<> leaf);

}  // namespace detail

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept {
            auto c = h.promise().continuation;
            return c ? c : std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };

    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            detail::FreeRoutineFrame(frame, size);
        }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }

    // Awaiting a routine runs it inside the caller's routine until it ends.
    struct Awaiter {
        Handle inner;
        bool await_ready() const noexcept { return !inner || inner.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> outer) noexcept {
            inner.promise().continuation = outer;
            return inner;
        }
        void await_resume() const {
            if (inner && inner.promise().error) std::rethrow_exception(inner.promise().error);
        }
    };
    Awaiter operator co_await() const& noexcept { return {h_}; }

    Handle Release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

private:
    explicit Routine(Handle h) : h_(h) {}
    void Reset() {
        if (h_) h_.destroy();
        h_ = nullptr;
    }
    Handle h_;
};

struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h) {
        return RecordWait(kind, seconds, predicate, h);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Scaled game seconds.
inline detail::WaitAwaiter Seconds(float s) {
    return {detail::WaitKind::Scaled, s, {}};
}
// Real seconds, unaffected by the time scale.
inline detail::WaitAwaiter RealSeconds(float s) {
    return {detail::WaitKind::Real, s, {}};
}
inline detail::WaitAwaiter NextFrame() {
    return {detail::WaitKind::NextFrame, 0, {}};
}
// After rendering, at the end of the frame.
inline detail::WaitAwaiter EndOfFrame() {
    return {detail::WaitKind::EndOfFrame, 0, {}};
}
// Checked once per frame, after the ticks.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> p) {
    return {detail::WaitKind::Until, 0, std::move(p)};
}
inline detail::WaitAwaiter WaitWhile(std::function<bool()> p) {
    return {detail::WaitKind::Until, 0, [p = std::move(p)] { return !p(); }};
}

}  // namespace engine
