#pragma once
// Runs the routines of all components of one engine in the frame's routine phases.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class Engine;
class Component;

class RoutineScheduler {
public:
    // Lays the entries of a busy level up front: starting a routine takes nothing from the heap.
    explicit RoutineScheduler(Engine& e) : engine_(e) {
        entries_.reserve(kReservedEntries);
        spare_.reserve(kReservedEntries);
        for (size_t i = 0; i < kReservedEntries; ++i) spare_.push_back(std::make_unique<Entry>());
        detail::PrepareRoutineFrames();
    }
    ~RoutineScheduler();

    RoutineId Start(Component& owner, Routine routine);
    void Stop(RoutineId id);
    void StopAll(const Component& owner);
    // Phase 6: next frame, scaled and real seconds, predicates.
    void RunFrame();
    // Phase 11.
    void RunEndOfFrame();
    // Routines waiting for a signal whose condition now holds; a service calls it after the
    // work that may end such waits (the tween phase).
    void RunSignals();
    // A routine began to wait for a signal.
    void NoteSignalWait() { signalWaits_ = true; }
    size_t count() const;
    void Clear();

private:
    // Routines running at once in a busy level, with room to spare.
    static constexpr size_t kReservedEntries = 256;
    struct Entry {
        uint64_t id = 0;
        Handle owner;
        const Component* ownerPtr = nullptr;
        Routine::Handle root;
        detail::RoutineWait wait;
        bool running = false;
        bool stopped = false;
        bool finished = false;
    };
    void Resume(Entry& e, std::coroutine_handle<> h);
    // Resumes e when its predicate holds; false when the predicate threw (e is then stopped).
    void ResumeIfReady(Entry& e);
    bool Due(const Entry& e, bool endOfFrame) const;
    void Kill(Entry& e);
    void Compact();

    Engine& engine_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<Entry>> spare_;  // ended entries, for the next routines
    uint64_t nextId_ = 0;
    bool inEndOfFrame_ = false;
    bool signalWaits_ = false;  // some routine may wait for a signal
    int depth_ = 0;
};

}  // namespace engine
