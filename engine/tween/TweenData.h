#pragma once
// The state of one running tween, kept in the manager's pool. Internal to engine/tween.
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/tween/LoopType.h"

namespace engine::tween {

// What a tween drives; transform kinds write the target transform directly.
enum class Kind : uint8_t {
    Position,
    LocalPosition,
    PositionAxis,
    LocalPositionAxis,
    Scale,
    Rotation,
    LocalRotation,
    LocalAxisAdd,
    Jump,
    LocalJump,
    PunchPosition,
    PunchScale,
    PunchRotation,
    Float,
    Int,
    Vec2,
    Vec3,
    Color,
    Alpha,
    Call,
    Sequence,  // a timeline of other tweens, kept in the manager's sequence pool
};

constexpr uint32_t kNoSlot = UINT32_MAX;

using EaseFunction = std::function<float(float)>;

// Whole numbers pass through the value channel exactly: x holds the value as a float for the
// easing arithmetic, y and z its high and low 16 bits.
inline Vec4 EncodeInt(int v) {
    return {static_cast<float>(v), static_cast<float>(v >> 16), static_cast<float>(v & 0xFFFF),
            0.0f};
}
inline int DecodeInt(const Vec4& v) {
    auto hi = static_cast<uint32_t>(static_cast<int>(v.y));
    auto lo = static_cast<uint32_t>(static_cast<int>(v.z));
    return static_cast<int>((hi << 16) | (lo & 0xFFFFu));
}

struct TweenData {
    uint32_t generation = 0;
    uint32_t slotIndex = 0;
    uint64_t serial = 0;  // creation order in its manager
    bool inUse = false;
    bool killed = false;
    bool running = false;     // has had an update: too late to join a sequence
    bool started = false;     // the start value has been read (the delay is over)
    bool startGiven = false;  // a "from" tween fixed its start itself
    bool relative = false;
    bool unscaled = false;
    Kind kind = Kind::Float;
    uint8_t axis = 0;
    int jumps = 1;  // jump count, or punch segment count
    Handle target;
    float duration = 0;
    float delay = 0;
    float delayElapsed = 0;
    float elapsed = 0;
    float power = 0;  // jump power, or punch elasticity
    LoopType loopType = LoopType::Restart;
    int loops = 1;  // -1: without end
    int completedLoops = 0;
    Ease ease = Ease::OutQuad;
    EaseParams easeParams;
    EaseFunction customEase;
    Vec4 start{0.0f};
    Vec4 end{0.0f};
    Vec4 change{0.0f};
    Vec4 extra{0.0f};  // rotation start quaternion of "local axis add"
    int intStart = 0;  // integer tweens: the exact ends, beyond float precision
    int intEnd = 0;
    std::function<Vec4()> get;
    std::function<void(const Vec4&)> set;
    // The getter and setter a value tween was given, kept here so that get and set above hold no
    // more than a pointer to them: a wrapper that held them would not fit std::function's own
    // room, and would take from the heap at every tween made.
    template <class T>
    struct Accessors {
        std::function<T()> get;
        std::function<void(T)> set;
    };
    std::variant<std::monostate, Accessors<float>, Accessors<int>, Accessors<Vec2>, Accessors<Vec3>,
                 Accessors<Color>>
        access;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;

    // The list of the tweens of one target (see TweenManager), in creation order.
    bool indexed = false;
    uint32_t prevOfTarget = kNoSlot;
    uint32_t nextOfTarget = kNoSlot;

    // Sequences: their own data; for a tween inside one, its place on the timeline and how far
    // the present pass has taken it.
    uint32_t sequence = kNoSlot;
    bool nested = false;
    float at = 0;
    uint8_t pass = 0;
};

// What a sequence holds besides its TweenData.
struct SequenceData {
    std::vector<uint32_t> children;  // slots, by place on the timeline once it started
    float lastAt = 0;                // where the last tween went in: the place of a Join
};

}  // namespace engine::tween
