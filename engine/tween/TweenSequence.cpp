// Sequences: timelines of tweens and calls, played as one tween of their own.
//
// A sequence plays in passes, one per loop, forward (or back, on the odd loops of a yoyo). Each
// pass takes every tween inside it from where the pass left it to the time it has reached, in
// order of place (in reverse going back), once: a tween whose end (start, going back) was reached
// is left there for the rest of the pass, so later tweens on the same property win.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

namespace engine::tween {

namespace {
// How far the present pass has taken a tween inside a sequence.
constexpr uint8_t kUntouched = 0;
constexpr uint8_t kUnderWay = 1;
constexpr uint8_t kReached = 2;  // its end, or its start when going back
}  // namespace

TweenData& TweenManager::CreateSequence(const Object& target) {
    if (freeSequences_.empty()) GrowSequences(std::max<size_t>(sequences_.size(), 16), true);
    TweenData& t = Create(Kind::Sequence, target, 0.0f);
    t.ease = Ease::Linear;
    t.sequence = freeSequences_.back();
    freeSequences_.pop_back();
    SequenceData& d = SequenceOf(t);
    d.children.clear();
    d.lastAt = 0.0f;
    return t;
}

void TweenManager::ReleaseSequence(TweenData& seq) {
    if (seq.sequence == kNoSlot) return;
    SequenceData& d = SequenceOf(seq);
    for (uint32_t i : d.children) Release(*slots_[i]);
    d.children.clear();  // keeps its capacity for the next sequence
    freeSequences_.push_back(seq.sequence);
    seq.sequence = kNoSlot;
}

bool TweenManager::CanTake(const TweenData& seq, const TweenData& child) const {
    const char* refusal = nullptr;
    if (seq.running || seq.started) {
        refusal = "Tween: a sequence that has started takes no more tweens";
    } else if (child.kind == Kind::Sequence) {
        refusal = "Tween: a sequence can't be put in a sequence";
    } else if (child.nested) {
        refusal = "Tween: a tween can be in one sequence only";
    } else if (child.running || child.started) {
        refusal = "Tween: a tween that has started can't be put in a sequence";
    }
    if (refusal != nullptr) Log::Warning(refusal);
    return refusal == nullptr;
}

float TweenManager::Span(const TweenData& child) {
    return child.delay + child.duration * static_cast<float>(std::max(1, child.loops));
}

void TweenManager::Insert(TweenData& seq, TweenData& child, float at) {
    if (!CanTake(seq, child)) return;
    if (child.loops < 0) {
        Log::Warning("Tween: a tween inside a sequence can't loop without end; it plays once");
        child.loops = 1;
    }
    if (child.loopType == LoopType::Incremental && child.loops > 1) {
        Log::Warning("Tween: a tween inside a sequence can't loop incrementally; it restarts");
        child.loopType = LoopType::Restart;
    }
    Unlink(child);
    child.nested = true;
    compactDue_ = true;  // to take it out of the list of tweens the manager runs
    child.at = std::max(0.0f, at);
    SequenceData& d = SequenceOf(seq);
    d.children.push_back(child.slotIndex);
    d.lastAt = child.at;
    seq.duration = std::max(seq.duration, child.at + Span(child));
}

void TweenManager::Append(TweenData& seq, TweenData& child) {
    Insert(seq, child, seq.duration);
}

void TweenManager::Join(TweenData& seq, TweenData& child) {
    Insert(seq, child, SequenceOf(seq).lastAt);
}

void TweenManager::AppendInterval(TweenData& seq, float seconds) {
    if (!(seconds > 0.0f)) return;
    if (seq.running || seq.started) {
        Log::Warning("Tween: a sequence that has started takes no more tweens");
        return;
    }
    seq.duration += seconds;
}

void TweenManager::PrependInterval(TweenData& seq, float seconds) {
    if (!(seconds > 0.0f)) return;
    if (seq.running || seq.started) {
        Log::Warning("Tween: a sequence that has started takes no more tweens");
        return;
    }
    SequenceData& d = SequenceOf(seq);
    for (uint32_t i : d.children) slots_[i]->at += seconds;
    d.lastAt += seconds;
    seq.duration += seconds;
}

void TweenManager::InsertCallback(TweenData& seq, float at, std::function<void()> fn) {
    if (seq.running || seq.started) {
        Log::Warning("Tween: a sequence that has started takes no more tweens");
        return;
    }
    const Object* target = detail::Resolve(seq.target);
    if (target == nullptr) return;
    TweenData& call = Create(Kind::Call, *target, 0.0f);
    call.onComplete = std::move(fn);
    Insert(seq, call, at);
}

void TweenManager::StartSequence(TweenData& seq) {
    // By place, keeping the order of insertion among equals: an insertion sort, which allocates
    // nothing and does little on a timeline mostly built in order.
    std::vector<uint32_t>& c = SequenceOf(seq).children;
    for (size_t i = 1; i < c.size(); ++i) {
        const uint32_t slot = c[i];
        size_t j = i;
        for (; j > 0 && slots_[c[j - 1]]->at > slots_[slot]->at; --j) c[j] = c[j - 1];
        c[j] = slot;
    }
}

void TweenManager::PlaceChild(TweenData& c, float l, bool atStart) {
    if (atStart) {
        if (!c.started) return;  // never moved: nothing to take back
        c.completedLoops = 0;
        Apply(c, 0.0f, false);
        return;
    }
    if (l < c.delay && !c.started) return;  // its delay still runs
    if (!c.started) Startup(c);
    const float u = std::max(0.0f, l - c.delay);
    const int loops = std::max(1, c.loops);
    const float total = c.duration * static_cast<float>(loops);
    if (u >= total) {
        c.completedLoops = loops - 1;
        c.elapsed = c.duration;
        ApplyFinal(c);
        return;
    }
    const int k = std::min(loops - 1, static_cast<int>(std::floor(u / c.duration)));
    const float p = (u - static_cast<float>(k) * c.duration) / c.duration;
    c.completedLoops = k;
    c.elapsed = u - static_cast<float>(k) * c.duration;
    const bool back = c.loopType == LoopType::Yoyo && k % 2 == 1;
    Apply(c, back ? 1.0f - p : p, false);
}

void TweenManager::PlayPass(TweenData& seq, bool backward, float tau) {
    SequenceData& d = SequenceOf(seq);
    const size_t n = d.children.size();
    for (size_t k = 0; k < n; ++k) {
        TweenData& c = *slots_[d.children[backward ? n - 1 - k : k]];
        if (c.killed || c.pass == kReached || detail::Resolve(c.target) == nullptr) continue;
        const float span = Span(c);
        bool reached = false;
        try {
            if (!backward) {
                if (tau < c.at) continue;
                const float l = std::min(tau - c.at, span);
                reached = l >= span;
                PlaceChild(c, l, false);
            } else {
                if (tau > c.at + span) continue;
                reached = tau <= c.at;
                PlaceChild(c, std::max(0.0f, tau - c.at), reached);
            }
        } catch (const std::exception& ex) {
            // Its getter or setter failed: it sits out the rest of the sequence.
            Drop(c, ex.what());
            continue;
        } catch (...) {
            Drop(c, "unknown exception");
            continue;
        }
        c.pass = reached ? kReached : kUnderWay;
        RunCallback(c, &TweenData::onUpdate, "OnUpdate");
        if (reached && !backward && detail::Resolve(c.target) != nullptr)
            RunCallback(c, &TweenData::onComplete, "OnComplete");
    }
}

void TweenManager::NextSequenceLoop(TweenData& seq) {
    // The pass that ended plays out to its end first, with its callbacks.
    const bool endedBack = seq.loopType == LoopType::Yoyo && (seq.completedLoops - 1) % 2 == 1;
    PlayPass(seq, endedBack, endedBack ? 0.0f : seq.duration);
    SequenceData& d = SequenceOf(seq);
    if (seq.loopType == LoopType::Restart) {
        // Back to the start, last placed first, so earlier tweens on a property win.
        for (size_t k = d.children.size(); k-- > 0;) {
            TweenData& c = *slots_[d.children[k]];
            if (!c.killed && detail::Resolve(c.target) != nullptr) PlaceChild(c, 0.0f, true);
        }
    } else if (seq.loopType == LoopType::Incremental) {
        for (uint32_t i : d.children) {
            TweenData& c = *slots_[i];
            if (c.started) Shift(c);
        }
    }
    for (uint32_t i : d.children) slots_[i]->pass = kUntouched;
}

}  // namespace engine::tween
