#pragma once
// Runs every tween and sequence of one engine in the tween phase of the frame. Tweens live in
// pre-sized pools: once they run, a frame allocates nothing. The tweens of each target are kept
// in a list of their own, so stopping them or asking about them costs what the target has, not
// what runs. Made on first use through Engine::GetService.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Service.h"
#include "engine/tween/TweenData.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace engine::tween {

class TweenManager final : public Service {
public:
    explicit TweenManager(Engine& e);
    ~TweenManager() override;

    // The manager of the current engine (made on first call); throws when no engine is current.
    static TweenManager& Current();
    // Null when no engine is current or it has no tweens yet.
    static TweenManager* CurrentOrNull();

    // Pre-sizes the pools for this many tweens and sequences; more still run (pools grow).
    void SetCapacity(int tweens, int sequences);
    int capacity() const { return static_cast<int>(slots_.size()); }
    int sequenceCapacity() const { return static_cast<int>(sequences_.size()); }
    // Tweens and sequences created and not yet finished or killed (not those inside sequences).
    int ActiveCount() const;

    // A fresh tween of kind on target; valid until it finishes or is killed.
    TweenData& Create(Kind kind, const Object& target, float duration);
    // A fresh, empty sequence on target, eased linearly.
    TweenData& CreateSequence(const Object& target);
    // Null when the tween finished, was killed or never existed.
    TweenData* Find(uint32_t index, uint32_t generation);
    uint32_t IndexOf(const TweenData& t) const { return t.slotIndex; }

    // Puts child on seq's timeline at the given time (Append: at its end; Join: where the last
    // one went in). Refused with a warning once seq has started, or for a child that has started,
    // is in a sequence already or is a sequence.
    void Insert(TweenData& seq, TweenData& child, float at);
    void Append(TweenData& seq, TweenData& child);
    void Join(TweenData& seq, TweenData& child);
    // Lengthens seq at its end, or at its start (moving everything in it later).
    void AppendInterval(TweenData& seq, float seconds);
    void PrependInterval(TweenData& seq, float seconds);
    // A call at a time of seq's timeline.
    void InsertCallback(TweenData& seq, float at, std::function<void()> fn);

    // Stops the tweens and sequences of target; with complete, each jumps to its end and runs its
    // update and completion callbacks first. Returns how many were stopped.
    int Kill(Handle target, bool complete);
    // Stops one tween or sequence (see Kill); a tween inside a sequence goes with its sequence.
    void Stop(TweenData& t, bool complete);
    bool IsTweening(Handle target) const;

    // Applies the start value of a "from" tween at once.
    void ApplyFrom(TweenData& t);

    void OnTweens() override;

private:
    struct TargetList {
        uint32_t generation = 0;  // of the target these tweens belong to
        uint32_t first = kNoSlot;
        uint32_t last = kNoSlot;
    };

    void Grow(size_t count, bool warn);
    void GrowSequences(size_t count, bool warn);
    void Advance(TweenData& t, float dt);
    void Startup(TweenData& t);
    // Moves a looping tween or sequence on by one loop.
    void NextLoop(TweenData& t);
    // The start and end of an incremental loop move on by one change.
    void Shift(TweenData& t);
    // Writes the value the last loop ends on; with snap, the exact end is written.
    void ApplyFinal(TweenData& t);
    // Writes the value of progress p (0..1); done snaps to the exact end.
    void Apply(TweenData& t, float p, bool done);
    float EasedValue(const TweenData& t, float p) const;
    Vec4 Read(const TweenData& t) const;
    void Write(const TweenData& t, const Vec4& v) const;
    void RunCallback(TweenData& t, std::function<void()> TweenData::*member, const char* method);
    // Stops t for good after its getter or setter threw.
    void Drop(TweenData& t, const char* what);
    // Marks t (and what a sequence holds) stopped, for the next compaction.
    void Finish(TweenData& t);
    void ReportCallbackFailure(const TweenData& t, const char* method, const char* what) const;
    void Compact();
    void Release(TweenData& t);

    // The list of a target's tweens.
    void Link(TweenData& t);
    void Unlink(TweenData& t);

    // Sequences (TweenSequence.cpp).
    SequenceData& SequenceOf(const TweenData& seq) { return *sequences_[seq.sequence]; }
    bool CanTake(const TweenData& seq, const TweenData& child) const;
    // The time a tween takes inside a sequence: its delay and all its loops.
    static float Span(const TweenData& child);
    void StartSequence(TweenData& seq);
    // Plays the present pass of seq on to eased time tau, forward or back.
    void PlayPass(TweenData& seq, bool backward, float tau);
    // Sets a tween inside a sequence to its value at time l of its span (atStart: its start).
    void PlaceChild(TweenData& child, float l, bool atStart);
    void NextSequenceLoop(TweenData& seq);
    void ReleaseSequence(TweenData& seq);

    std::vector<std::unique_ptr<TweenData[]>> chunks_;
    std::vector<TweenData*> slots_;  // index -> data, stable addresses
    std::vector<uint32_t> free_;
    std::vector<TweenData*> active_;  // creation order; also those since put in sequences
    std::vector<std::unique_ptr<SequenceData>> sequences_;
    std::vector<uint32_t> freeSequences_;
    std::vector<TargetList> byTarget_;  // by the target's handle index
    uint64_t nextSerial_ = 0;
    int busy_ = 0;  // inside the update or a kill's callbacks: slots are not reused
    bool compactDue_ = false;
};

}  // namespace engine::tween
