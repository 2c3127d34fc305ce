/*
 * Makers claim a slot in the current TweenManager, fill its TweenData and return a Tween, which is
 * only the slot's index and generation. Setters look that slot up again on every call and write
 * straight into it, so a handle whose tween has ended changes nothing. The manager reads those
 * fields on its next update, which is why options that shape the start must be set before then.
 * Value tweens also store the caller's getter and setter in the slot, behind wrappers that convert
 * to and from Vec4.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Transform.h"
#include "engine/data/AnimationCurve.h"
#include "engine/tween/TweenManager.h"

namespace engine::tween {

// ---------------------------------------------------------------- handle

TweenData* Tween::Data() const {
    // The manager's generation counter skips 0, so 0 marks a handle that was never tied to a
    // tween.
    if (generation_ == 0) return nullptr;
    // A handle may outlive its engine; with no manager to ask, it reads as inactive.
    TweenManager* m = TweenManager::CurrentOrNull();
    return m ? m->Find(index_, generation_) : nullptr;
}

Tween Tween::Of(const TweenData& t) {
    Tween h;
    h.index_ = t.slotIndex;
    h.generation_ = t.generation;
    return h;
}

// Clearing the custom function lets the latest SetEase call decide. The easeParams of an earlier
// call stay as they were.
Tween Tween::SetEase(Ease ease) const {
    if (TweenData* t = Data()) {
        t->ease = ease;
        t->customEase = nullptr;
    }
    return *this;
}

Tween Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) const {
    if (TweenData* t = Data()) {
        t->ease = ease;
        t->customEase = nullptr;
        t->easeParams.overshootOrAmplitude = overshootOrAmplitude;
        t->easeParams.period = period;
    }
    return *this;
}

Tween Tween::SetEase(EaseFunction f) const {
    if (TweenData* t = Data()) t->customEase = std::move(f);
    return *this;
}

Tween Tween::SetEase(const AnimationCurve& curve) const {
    // Progress is stretched to the curve's own length: with the last key at 2 seconds, progress
    // 0.5 evaluates the curve at 1.0. The lambda owns its copy, so later edits to the caller's
    // curve do not reach the tween.
    return SetEase([c = curve](float p) { return c.Evaluate(p * c.duration()); });
}

Tween Tween::SetDelay(float seconds) const {
    // Ignored once the delay is over and the start value has been read. While the tween still
    // waits, a new delay is compared with the time already waited, so shortening it can start the
    // tween on the next update.
    if (TweenData* t = Data(); t && !t->started) t->delay = std::max(0.0f, seconds);
    return *this;
}

// Holds one callback: a second call replaces the first instead of adding to it.
Tween Tween::OnUpdate(std::function<void()> fn) const {
    if (TweenData* t = Data()) t->onUpdate = std::move(fn);
    return *this;
}

Tween Tween::OnComplete(std::function<void()> fn) const {
    if (TweenData* t = Data()) t->onComplete = std::move(fn);
    return *this;
}

Tween Tween::SetRelative(bool relative) const {
    // Has no effect once the start is read or fixed by From, hence SetRelative has to come before
    // From in a chain.
    if (TweenData* t = Data(); t && !t->started && !t->startGiven) t->relative = relative;
    return *this;
}

Tween Tween::SetUnscaled(bool unscaled) const {
    if (TweenData* t = Data()) t->unscaled = unscaled;
    return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const {
    if (TweenData* t = Data()) {
        // Any negative count becomes -1 and 0 becomes 1, so -5 gives -1 and 3 stays 3. The manager
        // relies on this: it takes loops > 0 to mean a finite count.
        t->loops = loops < 0 ? -1 : std::max(1, loops);
        t->loopType = type;
    }
    return *this;
}

Tween Tween::From() const {
    if (TweenData* t = Data()) TweenManager::Current().ApplyFrom(*t);
    return *this;
}

void Tween::Kill(bool complete) const {
    // Stop marks the tween killed before it runs callbacks, so this handle is already inactive
    // inside them. A tween nested in a sequence is refused with a warning and keeps running.
    if (TweenData* t = Data()) TweenManager::Current().Stop(*t, complete);
}

// Returns 0 both for an ended tween and for one without duration; IsActive tells them apart.
float Tween::duration() const {
    const TweenData* t = Data();
    return t ? t->duration : 0.0f;
}

float Tween::delay() const {
    const TweenData* t = Data();
    return t ? t->delay : 0.0f;
}

float Tween::elapsed() const {
    const TweenData* t = Data();
    return t ? t->elapsed : 0.0f;
}

// Falls back to 0 once the tween has ended, so read the count while it is still active.
int Tween::completedLoops() const {
    const TweenData* t = Data();
    return t ? t->completedLoops : 0;
}

// ---------------------------------------------------------------- makers

namespace {

// Create resets the whole slot and raises a negative duration to 0. The reference stays good when
// the pool grows, because slots live in chunks that do not move, but it must not be kept past the
// tween's end, when the slot is reused.
TweenData& Make(Kind kind, const Object& target, float duration, const Vec4& end) {
    TweenData& t = TweenManager::Current().Create(kind, target, duration);
    t.end = end;
    return t;
}

Tween Vec3Tween(Kind kind, Transform& tr, const Vec3& end, float duration) {
    return Tween::Of(Make(kind, tr, duration, Vec4(end, 0.0f)));
}

// The single end value travels in x whichever axis is driven; axis (0, 1 or 2) names the
// component.
Tween AxisTween(Kind kind, Transform& tr, uint8_t axis, float end, float duration) {
    TweenData& t = Make(kind, tr, duration, Vec4(end, 0.0f, 0.0f, 0.0f));
    t.axis = axis;
    return Tween::Of(t);
}

Tween JumpTween(Kind kind, Transform& tr, const Vec3& end, float power, int jumps, float duration) {
    TweenData& t = Make(kind, tr, duration, Vec4(end, 0.0f));
    t.power = power;
    // At least one arc, so a count of 0 or less still gives a path.
    t.jumps = std::max(1, jumps);
    return Tween::Of(t);
}

Tween PunchTween(Kind kind, Transform& tr, const Vec3& punch, float duration, int vibrato,
                 float elasticity) {
    // Written as a negation so that NaN is turned away too. No slot is taken, and the caller gets
    // an empty handle.
    if (!(duration > 0.0f)) return {};
    TweenData& t = Make(kind, tr, duration, Vec4(punch, 0.0f));
    // Swings per second become a whole segment count, never below 2: vibrato 10 over 0.55 seconds
    // gives 5, over 0.1 seconds it gives 1, raised to 2.
    t.jumps = std::max(2, static_cast<int>(std::floor(static_cast<float>(vibrato) * duration)));
    t.power = std::clamp(elasticity, 0.0f, 1.0f);
    return Tween::Of(t);
}

}  // namespace

Tween Move(Transform& t, const Vec3& end, float duration) {
    return Vec3Tween(Kind::Position, t, end, duration);
}
Tween MoveX(Transform& t, float end, float duration) {
    return AxisTween(Kind::PositionAxis, t, 0, end, duration);
}
Tween MoveY(Transform& t, float end, float duration) {
    return AxisTween(Kind::PositionAxis, t, 1, end, duration);
}
Tween MoveZ(Transform& t, float end, float duration) {
    return AxisTween(Kind::PositionAxis, t, 2, end, duration);
}
Tween LocalMove(Transform& t, const Vec3& end, float duration) {
    return Vec3Tween(Kind::LocalPosition, t, end, duration);
}
Tween LocalMoveX(Transform& t, float end, float duration) {
    return AxisTween(Kind::LocalPositionAxis, t, 0, end, duration);
}
Tween LocalMoveY(Transform& t, float end, float duration) {
    return AxisTween(Kind::LocalPositionAxis, t, 1, end, duration);
}
Tween LocalMoveZ(Transform& t, float end, float duration) {
    return AxisTween(Kind::LocalPositionAxis, t, 2, end, duration);
}

Tween Rotate(Transform& t, const Vec3& endEuler, float duration) {
    return Vec3Tween(Kind::Rotation, t, endEuler, duration);
}
// The quaternion is reduced to Euler angles first, so this turns axis by axis like the overload
// above, not along a single arc.
Tween Rotate(Transform& t, const Quat& end, float duration) {
    return Vec3Tween(Kind::Rotation, t, math::ToEuler(end), duration);
}
Tween LocalRotate(Transform& t, const Vec3& endEuler, float duration) {
    return Vec3Tween(Kind::LocalRotation, t, endEuler, duration);
}
Tween LocalRotate(Transform& t, const Quat& end, float duration) {
    return Vec3Tween(Kind::LocalRotation, t, math::ToEuler(end), duration);
}
Tween LocalAxisAdd(Transform& t, const Vec3& angles, float duration) {
    return Vec3Tween(Kind::LocalAxisAdd, t, angles, duration);
}

Tween Scale(Transform& t, const Vec3& end, float duration) {
    return Vec3Tween(Kind::Scale, t, end, duration);
}
Tween Scale(Transform& t, float end, float duration) {
    return Vec3Tween(Kind::Scale, t, Vec3(end), duration);
}

Tween Jump(Transform& t, const Vec3& end, float power, int jumps, float duration) {
    return JumpTween(Kind::Jump, t, end, power, jumps, duration);
}
Tween LocalJump(Transform& t, const Vec3& end, float power, int jumps, float duration) {
    return JumpTween(Kind::LocalJump, t, end, power, jumps, duration);
}

Tween PunchPosition(Transform& t, const Vec3& punch, float duration, int vibrato,
                    float elasticity) {
    return PunchTween(Kind::PunchPosition, t, punch, duration, vibrato, elasticity);
}
Tween PunchScale(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity) {
    return PunchTween(Kind::PunchScale, t, punch, duration, vibrato, elasticity);
}
Tween PunchRotation(Transform& t, const Vec3& punch, float duration, int vibrato,
                    float elasticity) {
    return PunchTween(Kind::PunchRotation, t, punch, duration, vibrato, elasticity);
}

namespace {
// Keeps get and set in t, for the tween's wrappers to reach through a pointer.
template <class T>
TweenData::Accessors<T>& Keep(TweenData& t, std::function<T()> get, std::function<void(T)> set) {
    // The returned reference points into the slot itself, and the wrappers capture its address. A
    // TweenData holding a value tween must therefore never be copied or moved to another slot, and
    // access must not be emplaced again while get and set are in use.
    return t.access.emplace<TweenData::Accessors<T>>(
        TweenData::Accessors<T>{std::move(get), std::move(set)});
}
}  // namespace

Tween ToFloat(const Object& target, std::function<float()> get, std::function<void(float)> set,
              float end, float duration) {
    TweenData& t = Make(Kind::Float, target, duration, Vec4(end, 0.0f, 0.0f, 0.0f));
    auto* a = &Keep(t, std::move(get), std::move(set));
    t.get = [a] { return Vec4(a->get(), 0.0f, 0.0f, 0.0f); };
    t.set = [a](const Vec4& v) { a->set(v.x); };
    return Tween::Of(t);
}

Tween ToInt(const Object& target, std::function<int()> get, std::function<void(int)> set, int end,
            float duration) {
    TweenData& t =
        Make(Kind::Int, target, duration, Vec4(static_cast<float>(end), 0.0f, 0.0f, 0.0f));
    // The float in end.x cannot hold every int: 16777217 would become 16777216. The exact end is
    // kept here.
    t.intEnd = end;
    auto* a = &Keep(t, std::move(get), std::move(set));
    // For 70000 this yields x = 70000, y = 1 and z = 4464; DecodeInt rebuilds the value from y and
    // z alone, as 1 * 65536 + 4464.
    t.get = [a] { return EncodeInt(a->get()); };
    // The manager hands over whole numbers already.
    t.set = [a](const Vec4& v) { a->set(DecodeInt(v)); };
    return Tween::Of(t);
}

Tween ToVec2(const Object& target, std::function<Vec2()> get, std::function<void(Vec2)> set,
             const Vec2& end, float duration) {
    TweenData& t = Make(Kind::Vec2, target, duration, Vec4(end, 0.0f, 0.0f));
    auto* a = &Keep(t, std::move(get), std::move(set));
    t.get = [a] { return Vec4(a->get(), 0.0f, 0.0f); };
    t.set = [a](const Vec4& v) { a->set(Vec2(v.x, v.y)); };
    return Tween::Of(t);
}

Tween ToVec3(const Object& target, std::function<Vec3()> get, std::function<void(Vec3)> set,
             const Vec3& end, float duration) {
    TweenData& t = Make(Kind::Vec3, target, duration, Vec4(end, 0.0f));
    auto* a = &Keep(t, std::move(get), std::move(set));
    t.get = [a] { return Vec4(a->get(), 0.0f); };
    t.set = [a](const Vec4& v) { a->set(Vec3(v.x, v.y, v.z)); };
    return Tween::Of(t);
}

Tween ToColor(const Object& target, std::function<Color()> get, std::function<void(Color)> set,
              const Color& end, float duration) {
    TweenData& t = Make(Kind::Color, target, duration, Vec4(end.r, end.g, end.b, end.a));
    auto* a = &Keep(t, std::move(get), std::move(set));
    t.get = [a] {
        Color c = a->get();
        return Vec4(c.r, c.g, c.b, c.a);
    };
    t.set = [a](const Vec4& v) { a->set(Color(v.x, v.y, v.z, v.w)); };
    return Tween::Of(t);
}

Tween ToAlpha(const Object& target, std::function<Color()> get, std::function<void(Color)> set,
              float endAlpha, float duration) {
    TweenData& t = Make(Kind::Alpha, target, duration, Vec4(endAlpha, 0.0f, 0.0f, 0.0f));
    auto* a = &Keep(t, std::move(get), std::move(set));
    t.get = [a] { return Vec4(a->get().a, 0.0f, 0.0f, 0.0f); };
    t.set = [a](const Vec4& v) {
        // The colour is read afresh at each write, so changes that other code makes to red, green
        // and blue during the fade survive.
        Color c = a->get();
        c.a = v.x;
        a->set(c);
    };
    return Tween::Of(t);
}

// A tween without duration whose completion callback is fn: it waits out the delay, then ends on
// that same update. With delay 0.25 and frames of 0.1 seconds, fn runs on the third update. Even a
// delay of 0 waits for a tween update, and fn is dropped if the target is destroyed or the tween
// is killed without completion.
Tween DelayedCall(const Object& target, float delay, std::function<void()> fn, bool unscaled) {
    TweenData& t = Make(Kind::Call, target, 0.0f, Vec4(0.0f));
    t.delay = std::max(0.0f, delay);
    t.unscaled = unscaled;
    t.onComplete = std::move(fn);
    return Tween::Of(t);
}

// Without a current engine there is nothing to stop, so this returns 0 instead of failing.
int Kill(const Object& target, bool complete) {
    TweenManager* m = TweenManager::CurrentOrNull();
    return m ? m->Kill(target.handle(), complete) : 0;
}

bool IsTweening(const Object& target) {
    TweenManager* m = TweenManager::CurrentOrNull();
    return m && m->IsTweening(target.handle());
}

// Pools only grow, and a sequence takes a tween slot as well: 500 and 100 ask for 600 slots and
// 100 sequence entries.
void SetCapacity(int tweens, int sequences) {
    TweenManager::Current().SetCapacity(tweens, sequences);
}

}  // namespace engine::tween
