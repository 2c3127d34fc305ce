#pragma once
// A sequence: a timeline of tweens and calls played as one tween, with its own delay, ease
// (Linear unless set: an eased sequence shows its tweens eased time), loops, callbacks and kill.
//
//   auto hop = tween::MakeSequence(coin.transform());
//   hop.Append(tween::LocalJump(coin.transform(), next, 1.0f, 1, 0.3f))
//       .Join(tween::Scale(coin.transform(), 1.2f, 0.15f).SetLoops(2, LoopType::Yoyo))
//       .AppendInterval(0.05f)
//       .AppendCallback([this] { Land(); });
//   co_await hop;  // in a Routine: goes on once it finished or was killed
//
// Tweens join a sequence right after they are made, before the tween phase first runs them;
// from then on the sequence runs them (tween::Kill of their target does not find them: kill the
// sequence, or its target). Nothing joins a sequence once it has started.
#include <functional>

#include "engine/tween/Tween.h"

namespace engine::tween {

class Sequence : public Tween {
public:
    Sequence() = default;

    // At the end of the timeline.
    Sequence Append(Tween t) const;
    // At the time where the tween, call or interval put in last begins.
    Sequence Join(Tween t) const;
    // At a time of the timeline (seconds from its start).
    Sequence Insert(float at, Tween t) const;
    // Seconds of nothing at the end, or at the start (what is in it moves later).
    Sequence AppendInterval(float seconds) const;
    Sequence PrependInterval(float seconds) const;
    // A call at the end, or at a time of the timeline.
    Sequence AppendCallback(std::function<void()> fn) const;
    Sequence InsertCallback(float at, std::function<void()> fn) const;

    // The setters of Tween, returning the sequence.
    Sequence SetEase(Ease ease) const { return Keep(Tween::SetEase(ease)); }
    Sequence SetEase(Ease ease, float overshootOrAmplitude, float period = 0.0f) const {
        return Keep(Tween::SetEase(ease, overshootOrAmplitude, period));
    }
    Sequence SetEase(EaseFunction f) const { return Keep(Tween::SetEase(std::move(f))); }
    Sequence SetDelay(float seconds) const { return Keep(Tween::SetDelay(seconds)); }
    Sequence OnUpdate(std::function<void()> fn) const {
        return Keep(Tween::OnUpdate(std::move(fn)));
    }
    Sequence OnComplete(std::function<void()> fn) const {
        return Keep(Tween::OnComplete(std::move(fn)));
    }
    Sequence SetUnscaled(bool unscaled = true) const { return Keep(Tween::SetUnscaled(unscaled)); }
    Sequence SetLoops(int loops, LoopType type = LoopType::Restart) const {
        return Keep(Tween::SetLoops(loops, type));
    }

private:
    friend Sequence MakeSequence(const Object& target);
    explicit Sequence(Tween t) : Tween(t) {}
    Sequence Keep(Tween) const { return *this; }
};

// An empty sequence on target, which stops it (silently) when it is destroyed and which
// tween::Kill(target) and IsTweening(target) see.
Sequence MakeSequence(const Object& target);

}  // namespace engine::tween
