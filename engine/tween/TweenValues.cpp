// The values of tweens: reading the start, easing, writing each step, loops and "from" tweens.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

namespace engine::tween {

namespace {

// Read and Write treat each kind declared before Float as one whose target is a Transform and cast
// it, so the place of a new kind in the enum decides how its value is reached.
bool IsTransformKind(Kind k) {
    return k < Kind::Float;
}
// Holds only while the punch kinds stay next to each other in the enum.
bool IsPunch(Kind k) {
    return k >= Kind::PunchPosition && k <= Kind::PunchRotation;
}

Vec3 Xyz(const Vec4& v) {
    return {v.x, v.y, v.z};
}
Vec4 W0(const Vec3& v) {
    return {v, 0.0f};
}

// Keeps the sign: -450 -> -90, 450 -> 90.
float Mod360(float a) {
    return std::fmod(a, 360.0f);
}

// Takes off one full turn at most: from 350 to 10 the difference of -340 becomes 20. A difference
// of exactly 180 either way is kept as it is.
float ShortWay(float from, float to) {
    float d = to - from;
    if (std::fabs(d) > 180.0f) d -= 360.0f * (d > 0.0f ? 1.0f : -1.0f);
    return d;
}

// Offset of punch target i of n (the last is 0), as a factor of the punch vector.
int SaturatedAdd(int a, int b) {
    // Summed in 64 bits, where two ints can't overflow, then held at the limits: INT32_MAX plus 1
    // stays INT32_MAX.
    int64_t sum = int64_t{a} + b;
    return static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// The floats the easing works on, from the exact ends.
void SetIntEnds(TweenData& t, int start, int end) {
    // The ints are kept beside the floats because a float can't hold every int above 2^24
    // (16777217 turns into 16777216); Apply writes the ends from these.
    t.intStart = start;
    t.intEnd = end;
    t.start = Vec4(static_cast<float>(start), 0.0f, 0.0f, 0.0f);
    t.end = Vec4(static_cast<float>(end), 0.0f, 0.0f, 0.0f);
    t.change = t.end - t.start;
}

// With n = 4 and elasticity 0.5 the factors are 1, -0.375, 0.5 and 0: the swings alternate in sign
// and shrink. With n = 1 the first test wins and gives 1.
float PunchFactor(int i, int n, float elasticity) {
    if (i == 0) return 1.0f;
    if (i >= n - 1) return 0.0f;
    float f = 1.0f - static_cast<float>(i) / static_cast<float>(n);
    return (i % 2 == 1) ? -f * elasticity : f;
}

}  // namespace

// Turns the tween round: the value it was given becomes the start and the present value the end.
// startGiven then keeps Startup from reading the start again, and makes a second call do nothing.
void TweenManager::ApplyFrom(TweenData& t) {
    if (t.started || t.startGiven) return;
    if (t.kind == Kind::Call || t.kind == Kind::Sequence || t.kind == Kind::Jump ||
        t.kind == Kind::LocalJump || t.kind == Kind::LocalAxisAdd || IsPunch(t.kind))
        return;
    if (t.kind == Kind::Int) {
        int current = DecodeInt(Read(t));
        // With 10 on the target and a relative 5, the tween runs from 15 to 10.
        SetIntEnds(t, t.relative ? SaturatedAdd(current, t.intEnd) : t.intEnd, current);
        t.relative = false;
        t.startGiven = true;
        Write(t, EncodeInt(t.intStart));
        return;
    }
    Vec4 current = Read(t);
    // Must come before end is overwritten. Clearing relative below matters too, or Startup would
    // add the start to an end that is already absolute.
    t.start = t.relative ? current + t.end : t.end;
    t.end = current;
    t.relative = false;
    t.startGiven = true;
    Write(t, t.start);
}

// Must run once per tween, with its target alive: relative stays set, so a second run would add
// the start to the end again. The start is read here rather than at creation, so it is the value
// the target has when the tween begins.
void TweenManager::Startup(TweenData& t) {
    t.started = true;
    switch (t.kind) {
        case Kind::Call:
            return;
        case Kind::Sequence:
            StartSequence(t);
            return;
        case Kind::Rotation:
        case Kind::LocalRotation: {
            if (!t.startGiven) t.start = Read(t);
            if (t.relative) {
                // Not reduced to the short way: a relative 720 turns twice.
                t.change = t.end;
                t.end = t.start + t.end;
            } else {
                // Only change gets the reduced angle, and Apply reaches a rotation's end as start
                // + change. From 350 to 10 it therefore runs up to 370, the same orientation.
                Vec4 e(Mod360(t.end.x), Mod360(t.end.y), Mod360(t.end.z), 0.0f);
                t.change = Vec4(ShortWay(t.start.x, e.x), ShortWay(t.start.y, e.y),
                                ShortWay(t.start.z, e.z), 0.0f);
            }
            return;
        }
        case Kind::LocalAxisAdd: {
            Quat q = static_cast<Transform*>(detail::Resolve(t.target))->localRotation();
            t.extra = Vec4(q.x, q.y, q.z, q.w);
            return;
        }
        case Kind::Int: {
            if (t.startGiven) return;
            int start = DecodeInt(Read(t));
            SetIntEnds(t, start, t.relative ? SaturatedAdd(start, t.intEnd) : t.intEnd);
            return;
        }
        default:
            break;
    }
    if (!t.startGiven) t.start = Read(t);
    // For a punch, end stays the punch vector, which Apply scales and adds to the start.
    if (t.relative && !IsPunch(t.kind)) t.end = t.start + t.end;
    t.change = t.end - t.start;
}

void TweenManager::NextLoop(TweenData& t) {
    if (t.kind == Kind::Sequence) {
        // completedLoops must already count the loop that ended, since NextSequenceLoop takes that
        // pass's direction from completedLoops - 1. Sequences come first because they handle their
        // loop types themselves.
        NextSequenceLoop(t);
    } else if (t.loopType == LoopType::Incremental) {
        Shift(t);
    }
}

void TweenManager::Shift(TweenData& t) {
    switch (t.kind) {
        case Kind::Call:
        case Kind::Sequence:
        case Kind::PunchPosition:
        case Kind::PunchScale:
        case Kind::PunchRotation:
            return;
        case Kind::Rotation:
        case Kind::LocalRotation:
            // end can stay behind, as Apply uses only start and change for rotations.
            t.start += t.change;
            return;
        case Kind::Int: {
            // 10 to 15 becomes 15 to 20. At the limit of int the end stays put, so the step
            // shrinks to 0.
            int step = SaturatedAdd(t.intEnd, -t.intStart);
            SetIntEnds(t, t.intEnd, SaturatedAdd(t.intEnd, step));
            return;
        }
        case Kind::LocalAxisAdd: {
            // The finished loop's turn goes into the base rotation, and the next loop again counts
            // its angles from zero. Quat takes w first, while extra keeps it last.
            Quat q = Quat(t.extra.w, t.extra.x, t.extra.y, t.extra.z) * math::Euler(Xyz(t.end));
            t.extra = Vec4(q.x, q.y, q.z, q.w);
            return;
        }
        default:
            t.start += t.change;
            t.end += t.change;
            return;
    }
}

void TweenManager::ApplyFinal(TweenData& t) {
    // completedLoops is the zero-based index of the last loop here: with two yoyo loops it is 1,
    // so the tween ends going back.
    const bool back = t.loopType == LoopType::Yoyo && t.completedLoops % 2 == 1;
    if (t.kind == Kind::Sequence) {
        PlayPass(t, back, back ? 0.0f : t.duration);
        return;
    }
    // A yoyo of an even number of loops ends on its way back, at the start.
    if (back && !IsPunch(t.kind))
        Apply(t, 0.0f, false);
    else
        Apply(t, 1.0f, true);
}

float TweenManager::EasedValue(const TweenData& t, float p) const {
    // A custom curve is asked even at p = 1 and may end somewhere other than 1.
    if (t.customEase) return t.customEase(p);
    if (p >= 1.0f) return 1.0f;
    EaseParams params = t.easeParams;
    params.duration = t.duration;
    return Evaluate(t.ease, p, params);
}

// Kinds that don't map one eased value onto start and change are dealt with in the first switch;
// the rest share e below.
void TweenManager::Apply(TweenData& t, float p, bool done) {
    switch (t.kind) {
        case Kind::Call:
            return;
        case Kind::Sequence:
            // A sequence's own ease bends the time its tweens see.
            PlayPass(t, t.loopType == LoopType::Yoyo && t.completedLoops % 2 == 1,
                     EasedValue(t, p) * t.duration);
            return;
        case Kind::PunchPosition:
        case Kind::PunchScale:
        case Kind::PunchRotation: {
            if (done) {
                Write(t, t.start);
                return;
            }
            // Segment i lasts (i + 1) / (n(n + 1) / 2) of the duration.
            const int n = t.jumps;
            const float total = static_cast<float>(n * (n + 1)) * 0.5f;
            float tau = p * total;  // in units of D / total
            int i = 0;
            float segStart = 0.0f;
            // With n = 4 the total is 10 units. At p = 0.45 tau is 4.5, past the segments of 1 and
            // 2 units, so i = 2, segStart = 3 and u = 0.5. The bound on i keeps rounding from
            // running past the last segment.
            while (i < n - 1 && tau > segStart + static_cast<float>(i + 1)) {
                segStart += static_cast<float>(i + 1);
                ++i;
            }
            float u = std::clamp((tau - segStart) / static_cast<float>(i + 1), 0.0f, 1.0f);
            // Each segment sets out from the target of the one before, and the ease is applied to
            // each segment anew.
            Vec4 from = i == 0 ? t.start : t.start + t.end * PunchFactor(i - 1, n, t.power);
            Vec4 to = t.start + t.end * PunchFactor(i, n, t.power);
            float e = EasedValue(t, u);
            Write(t, from + (to - from) * e);
            return;
        }
        default:
            break;
    }
    const float e = EasedValue(t, p);
    // Standard eases end exactly at 1, and so does a curve that reaches 1 there: write the exact
    // end rather than start + change.
    const bool exactEnd = done && (!t.customEase || e == 1.0f);
    switch (t.kind) {
        case Kind::Rotation:
        case Kind::LocalRotation:
            Write(t, t.start + t.change * e);
            return;
        case Kind::LocalAxisAdd:
            Write(t, t.end * e);
            return;
        case Kind::Jump:
        case Kind::LocalJump: {
            if (exactEnd) {
                Write(t, t.end);
                return;
            }
            // With two jumps, e = 0.25 gives w = 0.5 and a bump of 1, the full power at the top;
            // at e = 0.5 w is back to 0, between the jumps.
            float ns = static_cast<float>(t.jumps) * e;
            float w = ns - std::floor(ns);
            float bump = 4.0f * w * (1.0f - w);
            float yEase = Evaluate(Ease::OutQuad, e);
            Vec4 v(t.start.x + t.change.x * e, t.start.y + t.power * bump + t.change.y * yEase,
                   t.start.z + t.change.z * e, 0.0f);
            Write(t, v);
            return;
        }
        case Kind::Int: {
            // Both ends come from the ints, free of float rounding; only the steps between are
            // rounded from floats.
            int v = exactEnd    ? t.intEnd
                    : e == 0.0f ? t.intStart
                                : math::RoundToInt(t.start.x + t.change.x * e);
            Write(t, EncodeInt(v));
            return;
        }
        default:
            Write(t, exactEnd ? t.end : t.start + t.change * e);
            return;
    }
}

Vec4 TweenManager::Read(const TweenData& t) const {
    // Without a getter the tween starts from zero.
    if (!IsTransformKind(t.kind)) return t.get ? t.get() : Vec4(0.0f);
    // The target isn't tested here or in Write, so callers must know it is alive; PlayPass skips
    // tweens whose target is gone.
    const Transform& tr = *static_cast<Transform*>(detail::Resolve(t.target));
    switch (t.kind) {
        case Kind::Position:
        case Kind::Jump:
            return W0(tr.position());
        case Kind::LocalPosition:
        case Kind::LocalJump:
        case Kind::PunchPosition:
            return W0(tr.localPosition());
        case Kind::PositionAxis:
            return {tr.position()[t.axis], 0.0f, 0.0f, 0.0f};
        case Kind::LocalPositionAxis:
            return {tr.localPosition()[t.axis], 0.0f, 0.0f, 0.0f};
        case Kind::Scale:
        case Kind::PunchScale:
            return W0(tr.localScale());
        case Kind::Rotation:
            return W0(tr.eulerAngles());
        case Kind::LocalRotation:
        case Kind::PunchRotation:
            return W0(tr.localEulerAngles());
        default:
            return Vec4(0.0f);
    }
}

void TweenManager::Write(const TweenData& t, const Vec4& v) const {
    if (!IsTransformKind(t.kind)) {
        if (t.set) t.set(v);
        return;
    }
    Transform& tr = *static_cast<Transform*>(detail::Resolve(t.target));
    switch (t.kind) {
        case Kind::Position:
        case Kind::Jump:
            tr.SetPosition(Xyz(v));
            return;
        case Kind::LocalPosition:
        case Kind::LocalJump:
        case Kind::PunchPosition:
            tr.SetLocalPosition(Xyz(v));
            return;
        case Kind::PositionAxis: {
            // Reads the whole position afresh on each write, so other tweens can move the other
            // axes meanwhile.
            Vec3 p = tr.position();
            p[t.axis] = v.x;
            tr.SetPosition(p);
            return;
        }
        case Kind::LocalPositionAxis: {
            Vec3 p = tr.localPosition();
            p[t.axis] = v.x;
            tr.SetLocalPosition(p);
            return;
        }
        case Kind::Scale:
        case Kind::PunchScale:
            tr.SetLocalScale(Xyz(v));
            return;
        case Kind::Rotation:
            tr.SetRotation(math::Euler(Xyz(v)));
            return;
        case Kind::LocalRotation:
        case Kind::PunchRotation:
            tr.SetLocalRotation(math::Euler(Xyz(v)));
            return;
        case Kind::LocalAxisAdd: {
            // Built from the kept base at each step, not from the present rotation, so the angles
            // don't pile up from frame to frame.
            Quat r0(t.extra.w, t.extra.x, t.extra.y, t.extra.z);
            tr.SetLocalRotation(r0 * math::Euler(Xyz(v)));
            return;
        }
        default:
            return;
    }
}

}  // namespace engine::tween
