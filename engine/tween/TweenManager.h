#pragma once
// Runs every tween of one engine in the tween phase of the frame. Tweens live in pre-sized pools:
// once they run, a frame allocates nothing. Made on first use through Engine::GetService.
#include <cstdint>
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
    // Tweens created and not yet finished or killed.
    int ActiveCount() const;

    // A fresh tween of kind on target; valid until it finishes or is killed.
    TweenData& Create(Kind kind, const Object& target, float duration);
    // Null when the tween finished, was killed or never existed.
    TweenData* Find(uint32_t index, uint32_t generation);
    uint32_t IndexOf(const TweenData& t) const { return t.slotIndex; }

    // Stops the tweens of target; with complete, each jumps to its end and runs its update and
    // completion callbacks first. Returns how many were stopped.
    int Kill(Handle target, bool complete);
    // Stops one tween (see Kill).
    void Stop(TweenData& t, bool complete);
    bool IsTweening(Handle target) const;

    // Applies the start value of a "from" tween at once.
    void ApplyFrom(TweenData& t);

    void OnTweens() override;

private:
    void Grow(size_t count, bool warn);
    void Advance(TweenData& t, float dt);
    void Startup(TweenData& t);
    // Moves an incremental tween on by one loop.
    void NextLoop(TweenData& t);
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
    void ReportCallbackFailure(const TweenData& t, const char* method, const char* what) const;
    void Compact();
    void Release(TweenData& t);

    std::vector<std::unique_ptr<TweenData[]>> chunks_;
    std::vector<TweenData*> slots_;  // index -> data, stable addresses
    std::vector<uint32_t> free_;
    std::vector<TweenData*> active_;  // creation order
    int busy_ = 0;  // inside the update or a kill's callbacks: slots are not reused
    bool compactDue_ = false;
};

}  // namespace engine::tween
