#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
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

}  // namespace

TweenManager::TweenManager(Engine& e) : Service(e, ServiceOrder::Tweens) {
    Grow(kDefaultTweens + kDefaultSequences, false);
    GrowSequences(kDefaultSequences, false);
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
    const auto seqs = static_cast<size_t>(std::max(0, sequences));
    if (seqs > sequences_.size()) GrowSequences(seqs - sequences_.size(), false);
    active_.reserve(slots_.size());
}

int TweenManager::ActiveCount() const {
    int n = 0;
    for (const TweenData* t : active_)
        if (!t->killed && !t->nested) ++n;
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

void TweenManager::GrowSequences(size_t count, bool warn) {
    const size_t before = sequences_.size();
    sequences_.reserve(before + count);
    freeSequences_.reserve(before + count);
    for (size_t i = 0; i < count; ++i) {
        sequences_.push_back(std::make_unique<SequenceData>());
        sequences_.back()->children.reserve(8);
    }
    for (size_t i = before + count; i-- > before;)
        freeSequences_.push_back(static_cast<uint32_t>(i));
    if (warn)
        Log::Warning("Sequence capacity of {} reached: growing to {}. Raise it with SetCapacity",
                     before, sequences_.size());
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
    t.serial = ++nextSerial_;
    t.inUse = true;
    t.kind = kind;
    t.target = target.handle();
    t.duration = std::max(0.0f, duration);
    if (active_.size() == active_.capacity())
        active_.reserve(std::max<size_t>(slots_.size(), active_.size() * 2));
    active_.push_back(&t);
    Link(t);
    return t;
}

void TweenManager::Link(TweenData& t) {
    const Handle h = t.target;
    if (h.index >= byTarget_.size()) {
        // Sized by the engine's object table, which only grows: to the room it has made, so
        // that the list grows only when the table does.
        const detail::ObjectTable* table = detail::CurrentTable();
        const size_t room = table != nullptr ? table->slots.capacity() : 0;
        byTarget_.resize(std::max({h.index + size_t{1}, byTarget_.size() * 2, room}));
    }
    TargetList& list = byTarget_[h.index];
    if (list.generation != h.generation) {
        // The slot held another (destroyed) object: its tweens leave the list and stop on
        // their next update.
        for (uint32_t i = list.first; i != kNoSlot;) {
            TweenData& old = *slots_[i];
            i = old.nextOfTarget;
            old.indexed = false;
            old.prevOfTarget = old.nextOfTarget = kNoSlot;
        }
        list = {h.generation, kNoSlot, kNoSlot};
    }
    t.prevOfTarget = list.last;
    t.nextOfTarget = kNoSlot;
    if (list.last != kNoSlot)
        slots_[list.last]->nextOfTarget = t.slotIndex;
    else
        list.first = t.slotIndex;
    list.last = t.slotIndex;
    t.indexed = true;
}

void TweenManager::Unlink(TweenData& t) {
    if (!t.indexed) return;
    TargetList& list = byTarget_[t.target.index];
    if (t.prevOfTarget != kNoSlot)
        slots_[t.prevOfTarget]->nextOfTarget = t.nextOfTarget;
    else
        list.first = t.nextOfTarget;
    if (t.nextOfTarget != kNoSlot)
        slots_[t.nextOfTarget]->prevOfTarget = t.prevOfTarget;
    else
        list.last = t.prevOfTarget;
    // The next link is kept: a kill walking the list from here still finds the rest of it.
    t.indexed = false;
    t.prevOfTarget = kNoSlot;
}

TweenData* TweenManager::Find(uint32_t index, uint32_t generation) {
    if (index >= slots_.size()) return nullptr;
    TweenData* t = slots_[index];
    if (!t->inUse || t->killed || t->generation != generation) return nullptr;
    return t;
}

bool TweenManager::IsTweening(Handle target) const {
    if (target.index >= byTarget_.size()) return false;
    const TargetList& list = byTarget_[target.index];
    if (list.generation != target.generation) return false;
    for (uint32_t i = list.first; i != kNoSlot; i = slots_[i]->nextOfTarget)
        if (!slots_[i]->killed) return true;
    return false;
}

int TweenManager::Kill(Handle target, bool complete) {
    if (target.index >= byTarget_.size() || byTarget_[target.index].generation != target.generation)
        return 0;
    int n = 0;
    // Tweens that completion callbacks start meanwhile are left running; slots are not reused
    // while callbacks run, so the links stay good.
    const uint64_t newest = nextSerial_;
    for (uint32_t i = byTarget_[target.index].first; i != kNoSlot;) {
        TweenData& t = *slots_[i];
        if (t.indexed && !t.killed && t.serial <= newest && t.target == target) {
            Stop(t, complete);
            ++n;
        }
        i = t.nextOfTarget;
    }
    return n;
}

void TweenManager::Stop(TweenData& t, bool complete) {
    if (t.killed || !t.inUse) return;
    if (t.nested) {
        Log::Warning("Tween: a tween inside a sequence stops with its sequence");
        return;
    }
    t.killed = true;  // first, so that callbacks killing it again do nothing
    compactDue_ = true;
    if (!complete || detail::Resolve(t.target) == nullptr) {
        Finish(t);
        return;
    }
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
        Finish(t);
        --busy_;
        return;
    } catch (...) {
        ReportCallbackFailure(t, "value", "unknown exception");
        Finish(t);
        --busy_;
        return;
    }
    Finish(t);
    RunCallback(t, &TweenData::onUpdate, "OnUpdate");
    if (detail::Resolve(t.target) != nullptr) RunCallback(t, &TweenData::onComplete, "OnComplete");
    --busy_;
}

void TweenManager::OnTweens() {
    // A level made since the last update grew the object table: the lists of targets follow it
    // now, in that level's first frames, so that its objects' first tweens in play find theirs.
    if (const detail::ObjectTable* table = detail::CurrentTable();
        table != nullptr && byTarget_.size() < table->slots.capacity())
        byTarget_.resize(table->slots.capacity());
    const TimeState& time = engine().time;
    const float scaledDt = time.deltaTime;
    const float realDt = time.unscaledDeltaTime;
    ++busy_;
    // Tweens made by callbacks of this update wait for the next one.
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        TweenData& t = *active_[i];
        if (t.killed || t.nested) continue;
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
    // Routines awaiting what ended here go on in this frame.
    engine().routines().RunSignals();
}

void TweenManager::Advance(TweenData& t, float dt) {
    if (detail::Resolve(t.target) == nullptr) {
        Finish(t);
        return;
    }
    t.running = true;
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
        Finish(t);
        return;
    }
    if (!done) return;
    Finish(t);
    RunCallback(t, &TweenData::onComplete, "OnComplete");
}

void TweenManager::Finish(TweenData& t) {
    t.killed = true;
    compactDue_ = true;
    // What a sequence holds ends with it (its slots go with it at the next compaction).
    if (t.kind == Kind::Sequence && t.sequence != kNoSlot)
        for (uint32_t i : SequenceOf(t).children) slots_[i]->killed = true;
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
    Finish(t);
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
        // Tweens put in a sequence leave the list (the sequence runs them); a slot no longer in
        // use went with a sequence released before it in this pass.
        if (!t->inUse || t->nested) continue;
        if (t->killed) {
            Release(*t);
        } else {
            active_[w++] = t;
        }
    }
    active_.resize(w);
}

void TweenManager::Release(TweenData& t) {
    if (t.kind == Kind::Sequence) ReleaseSequence(t);
    Unlink(t);
    uint32_t index = t.slotIndex;
    t = TweenData{};
    t.slotIndex = index;
    free_.push_back(index);
}

}  // namespace engine::tween
