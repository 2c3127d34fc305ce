#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine::tween {

namespace {

constexpr int kDefaultTweens = 200;
constexpr int kDefaultSequences = 50;
// A frame delta below this leaves every tween where it is.
constexpr float kMinDelta = 1e-6f;

// Shared by every manager of the process, so a handle kept from an old engine never matches.
std::atomic<uint32_t> gGeneration{0};

uint32_t NextGeneration() {
    uint32_t g = ++gGeneration;
    return g == 0 ? ++gGeneration : g;
}

bool IsTransformKind(Kind k) {
    return k < Kind::Float;
}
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

float ShortWay(float from, float to) {
    float d = to - from;
    if (std::fabs(d) > 180.0f) d -= 360.0f * (d > 0.0f ? 1.0f : -1.0f);
    return d;
}

// Offset of punch target i of n (the last is 0), as a factor of the punch vector.
int SaturatedAdd(int a, int b) {
    int64_t sum = int64_t{a} + b;
    return static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// The floats the easing works on, from the exact ends.
void SetIntEnds(TweenData& t, int start, int end) {
    t.intStart = start;
    t.intEnd = end;
    t.start = Vec4(static_cast<float>(start), 0.0f, 0.0f, 0.0f);
    t.end = Vec4(static_cast<float>(end), 0.0f, 0.0f, 0.0f);
    t.change = t.end - t.start;
}

float PunchFactor(int i, int n, float elasticity) {
    if (i == 0) return 1.0f;
    if (i >= n - 1) return 0.0f;
    float f = 1.0f - static_cast<float>(i) / static_cast<float>(n);
    return (i % 2 == 1) ? -f * elasticity : f;
}

}  // namespace

TweenManager::TweenManager(Engine& e) : Service(e) {
    Grow(kDefaultTweens + kDefaultSequences, false);
}

TweenManager::~TweenManager() = default;

TweenManager& TweenManager::Current() {
    return Engine::Current().GetService<TweenManager>();
}

TweenManager* TweenManager::CurrentOrNull() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->FindService<TweenManager>() : nullptr;
}

void TweenManager::SetCapacity(int tweens, int sequences) {
    size_t want = static_cast<size_t>(std::max(0, tweens) + std::max(0, sequences));
    if (want > slots_.size()) Grow(want - slots_.size(), false);
    active_.reserve(slots_.size());
}

int TweenManager::ActiveCount() const {
    int n = 0;
    for (const TweenData* t : active_)
        if (!t->killed) ++n;
    return n;
}

void TweenManager::Grow(size_t count, bool warn) {
    if (count == 0) return;
    size_t before = slots_.size();
    auto chunk = std::make_unique<TweenData[]>(count);
    slots_.reserve(before + count);
    free_.reserve(before + count);
    for (size_t i = 0; i < count; ++i) {
        chunk[i].slotIndex = static_cast<uint32_t>(before + i);
        slots_.push_back(&chunk[i]);
    }
    // Lowest index handed out first.
    for (size_t i = count; i-- > 0;) free_.push_back(static_cast<uint32_t>(before + i));
    chunks_.push_back(std::move(chunk));
    active_.reserve(slots_.size());
    if (warn)
        Log::Warning("Tween capacity of {} reached: growing to {}. Raise it with SetCapacity",
                     before, slots_.size());
}

TweenData& TweenManager::Create(Kind kind, const Object& target, float duration) {
    if (free_.empty() && compactDue_ && busy_ == 0) Compact();
    if (free_.empty()) Grow(std::max<size_t>(slots_.size(), 64), true);
    uint32_t index = free_.back();
    free_.pop_back();
    TweenData& t = *slots_[index];
    uint32_t gen = NextGeneration();
    t = TweenData{};
    t.slotIndex = index;
    t.generation = gen;
    t.inUse = true;
    t.kind = kind;
    t.target = target.handle();
    t.duration = std::max(0.0f, duration);
    if (active_.size() == active_.capacity())
        active_.reserve(std::max<size_t>(slots_.size(), active_.size() * 2));
    active_.push_back(&t);
    return t;
}

TweenData* TweenManager::Find(uint32_t index, uint32_t generation) {
    if (index >= slots_.size()) return nullptr;
    TweenData* t = slots_[index];
    if (!t->inUse || t->killed || t->generation != generation) return nullptr;
    return t;
}

bool TweenManager::IsTweening(Handle target) const {
    for (const TweenData* t : active_)
        if (!t->killed && t->target == target) return true;
    return false;
}

int TweenManager::Kill(Handle target, bool complete) {
    int n = 0;
    // Tweens that completion callbacks start meanwhile are left running.
    size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        TweenData* t = active_[i];
        if (t->killed || t->target != target) continue;
        Stop(*t, complete);
        ++n;
    }
    return n;
}

void TweenManager::Stop(TweenData& t, bool complete) {
    if (t.killed || !t.inUse) return;
    t.killed = true;  // first, so that callbacks killing it again do nothing
    compactDue_ = true;
    if (!complete || detail::Resolve(t.target) == nullptr) return;
    ++busy_;
    try {
        if (!t.started) Startup(t);
        // The loops still to run end where the last of them would.
        if (t.loops > 0)
            while (t.completedLoops + 1 < t.loops) {
                ++t.completedLoops;
                NextLoop(t);
            }
        t.elapsed = t.duration;
        ApplyFinal(t);
    } catch (const std::exception& ex) {
        ReportCallbackFailure(t, "value", ex.what());
        --busy_;
        return;
    } catch (...) {
        ReportCallbackFailure(t, "value", "unknown exception");
        --busy_;
        return;
    }
    RunCallback(t, &TweenData::onUpdate, "OnUpdate");
    if (detail::Resolve(t.target) != nullptr) RunCallback(t, &TweenData::onComplete, "OnComplete");
    --busy_;
}

void TweenManager::ApplyFrom(TweenData& t) {
    if (t.started || t.startGiven) return;
    if (t.kind == Kind::Call || t.kind == Kind::Jump || t.kind == Kind::LocalJump ||
        t.kind == Kind::LocalAxisAdd || IsPunch(t.kind))
        return;
    if (t.kind == Kind::Int) {
        int current = DecodeInt(Read(t));
        SetIntEnds(t, t.relative ? SaturatedAdd(current, t.intEnd) : t.intEnd, current);
        t.relative = false;
        t.startGiven = true;
        Write(t, EncodeInt(t.intStart));
        return;
    }
    Vec4 current = Read(t);
    t.start = t.relative ? current + t.end : t.end;
    t.end = current;
    t.relative = false;
    t.startGiven = true;
    Write(t, t.start);
}

void TweenManager::OnTweens() {
    const TimeState& time = engine().time;
    const float scaledDt = time.deltaTime;
    const float realDt = time.unscaledDeltaTime;
    ++busy_;
    // Tweens made by callbacks of this update wait for the next one.
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        TweenData& t = *active_[i];
        if (t.killed) continue;
        float dt = t.unscaled ? realDt : scaledDt;
        if (dt < kMinDelta) continue;
        try {
            Advance(t, dt);
        } catch (const std::exception& ex) {
            // A getter or setter failed: report once and drop the tween.
            Drop(t, ex.what());
        } catch (...) {
            Drop(t, "unknown exception");
        }
    }
    --busy_;
    if (compactDue_ && busy_ == 0) Compact();
}

void TweenManager::Advance(TweenData& t, float dt) {
    if (detail::Resolve(t.target) == nullptr) {
        t.killed = true;
        compactDue_ = true;
        return;
    }
    if (!t.started) {
        t.delayElapsed += dt;
        if (t.delayElapsed < t.delay) return;
        dt = t.delayElapsed - t.delay;
        Startup(t);
    }
    t.elapsed += dt;
    bool done = false;
    if (t.duration <= 0.0f) {
        // Whatever its loops, a tween without duration ends on its first update.
        done = true;
        ApplyFinal(t);
    } else {
        // The surplus of a loop's end carries into the next loop.
        while (t.elapsed >= t.duration) {
            if (t.loops > 0 && t.completedLoops + 1 >= t.loops) {
                done = true;
                t.elapsed = t.duration;
                break;
            }
            t.elapsed -= t.duration;
            ++t.completedLoops;
            NextLoop(t);
        }
        if (done) {
            ApplyFinal(t);
        } else {
            float p = t.elapsed / t.duration;
            bool backward = t.loopType == LoopType::Yoyo && t.completedLoops % 2 == 1;
            Apply(t, backward ? 1.0f - p : p, false);
        }
    }
    RunCallback(t, &TweenData::onUpdate, "OnUpdate");
    if (t.killed) return;
    if (detail::Resolve(t.target) == nullptr) {
        t.killed = true;
        compactDue_ = true;
        return;
    }
    if (!done) return;
    t.killed = true;
    compactDue_ = true;
    RunCallback(t, &TweenData::onComplete, "OnComplete");
}

void TweenManager::Startup(TweenData& t) {
    t.started = true;
    switch (t.kind) {
        case Kind::Call:
            return;
        case Kind::Rotation:
        case Kind::LocalRotation: {
            if (!t.startGiven) t.start = Read(t);
            if (t.relative) {
                t.change = t.end;
                t.end = t.start + t.end;
            } else {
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
    if (t.relative && !IsPunch(t.kind)) t.end = t.start + t.end;
    t.change = t.end - t.start;
}

void TweenManager::NextLoop(TweenData& t) {
    if (t.loopType != LoopType::Incremental) return;
    switch (t.kind) {
        case Kind::Call:
        case Kind::PunchPosition:
        case Kind::PunchScale:
        case Kind::PunchRotation:
            return;
        case Kind::Rotation:
        case Kind::LocalRotation:
            t.start += t.change;
            return;
        case Kind::Int: {
            int step = SaturatedAdd(t.intEnd, -t.intStart);
            SetIntEnds(t, t.intEnd, SaturatedAdd(t.intEnd, step));
            return;
        }
        case Kind::LocalAxisAdd: {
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
    // A yoyo of an even number of loops ends on its way back, at the start.
    if (t.loopType == LoopType::Yoyo && t.completedLoops % 2 == 1 && !IsPunch(t.kind))
        Apply(t, 0.0f, false);
    else
        Apply(t, 1.0f, true);
}

float TweenManager::EasedValue(const TweenData& t, float p) const {
    if (t.customEase) return t.customEase(p);
    if (p >= 1.0f) return 1.0f;
    EaseParams params = t.easeParams;
    params.duration = t.duration;
    return Evaluate(t.ease, p, params);
}

void TweenManager::Apply(TweenData& t, float p, bool done) {
    switch (t.kind) {
        case Kind::Call:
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
            while (i < n - 1 && tau > segStart + static_cast<float>(i + 1)) {
                segStart += static_cast<float>(i + 1);
                ++i;
            }
            float u = std::clamp((tau - segStart) / static_cast<float>(i + 1), 0.0f, 1.0f);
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
    if (!IsTransformKind(t.kind)) return t.get ? t.get() : Vec4(0.0f);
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
            Quat r0(t.extra.w, t.extra.x, t.extra.y, t.extra.z);
            tr.SetLocalRotation(r0 * math::Euler(Xyz(v)));
            return;
        }
        default:
            return;
    }
}

void TweenManager::RunCallback(TweenData& t, std::function<void()> TweenData::*member,
                               const char* method) {
    if (!(t.*member)) return;
    // Moved out while it runs, so that a callback replacing itself does not destroy the running
    // callable; slots are only reused after compaction, which waits for callbacks to return.
    std::function<void()> call = std::move(t.*member);
    try {
        call();
    } catch (const std::exception& ex) {
        ReportCallbackFailure(t, method, ex.what());
    } catch (...) {
        ReportCallbackFailure(t, method, "unknown exception");
    }
    if (!(t.*member)) t.*member = std::move(call);
}

void TweenManager::Drop(TweenData& t, const char* what) {
    t.killed = true;
    compactDue_ = true;
    ReportCallbackFailure(t, "value", what);
}

void TweenManager::ReportCallbackFailure(const TweenData& t, const char* method,
                                         const char* what) const {
    const Object* o = detail::Resolve(t.target);
    std::string name = "(destroyed)";
    if (auto* c = dynamic_cast<const Component*>(o)) name = c->name();
    if (auto* so = dynamic_cast<const SceneObject*>(o)) name = so->name;
    Log::Error("Tween {} callback of '{}': {}", method, name, what);
}

void TweenManager::Compact() {
    compactDue_ = false;
    size_t w = 0;
    for (TweenData* t : active_) {
        if (t->killed) {
            Release(*t);
        } else {
            active_[w++] = t;
        }
    }
    active_.resize(w);
}

void TweenManager::Release(TweenData& t) {
    uint32_t index = t.slotIndex;
    t = TweenData{};
    t.slotIndex = index;
    free_.push_back(index);
}

}  // namespace engine::tween
