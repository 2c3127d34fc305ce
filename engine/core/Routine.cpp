#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

namespace {
thread_local detail::RoutineWait* tCurrentWait = nullptr;
thread_local const Engine* tCurrentEngine = nullptr;
}  // namespace

namespace detail {

namespace {

// Frames by size class of 64 bytes up to 4 KiB; larger ones go to the heap each time. Sanitizer
// builds keep the heap's own checks.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepFrames = false;
#else
constexpr bool kKeepFrames = true;
#endif
constexpr std::size_t kFrameClass = 64;
constexpr std::size_t kFrameClasses = 64;

// Set once the thread's store is gone: frames freed after it (by an engine that outlives the
// thread's locals) go straight back to the heap.
thread_local bool tFramesGone = false;

// Frames of a class kept at most; the lists are made that long up front, so that keeping a frame
// takes nothing from the heap.
constexpr std::size_t kKeptFrames = 128;

// Frames laid up front in each class up to 512 bytes: a burst of routines of one kind (a glass
// filling with coins at once) finds its frames the first time too. The larger classes, up to
// 4 KiB, get a couple each (about 250 KiB in all): the long sequences of a level (its end-game
// run, a glass emptying) run one or two at a time and find theirs the first time as well.
constexpr std::size_t kLaidFrames = 64;
constexpr std::size_t kLaidClasses = 8;
constexpr std::size_t kLaidLargeFrames = 2;

struct FrameStore {
    std::vector<void*> free[kFrameClasses];
    FrameStore() {
        for (auto& list : free) list.reserve(kKeptFrames);
        if (!kKeepFrames) return;
        for (std::size_t c = 1; c < kFrameClasses; ++c)
            for (std::size_t i = 0; i < (c <= kLaidClasses ? kLaidFrames : kLaidLargeFrames); ++i)
                free[c].push_back(::operator new(c* kFrameClass));
    }
    ~FrameStore() {
        tFramesGone = true;
        for (auto& list : free)
            for (void* f : list) ::operator delete(f);
    }
};
thread_local FrameStore tFrames;

std::size_t FrameClass(std::size_t size) {
    return (size + kFrameClass - 1) / kFrameClass;
}

}  // namespace

void PrepareRoutineFrames() {
    if (!tFramesGone) (void)tFrames.free[0].size();
}

void* AllocateRoutineFrame(std::size_t size) {
    const std::size_t c = FrameClass(size);
    if (!kKeepFrames || c >= kFrameClasses || tFramesGone) return ::operator new(c* kFrameClass);
    auto& list = tFrames.free[c];
    if (list.empty()) return ::operator new(c* kFrameClass);
    void* f = list.back();
    list.pop_back();
    return f;
}

void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
    const std::size_t c = FrameClass(size);
    if (!kKeepFrames || c >= kFrameClasses || tFramesGone) {
        ::operator delete(frame);
        return;
    }
    auto& list = tFrames.free[c];
    if (list.size() == list.capacity()) {
        ::operator delete(frame);
        return;
    }
    list.push_back(frame);
}

bool RecordWait(WaitKind kind, double seconds, std::function<bool()> predicate,
                std::coroutine_handle<> leaf) {
    RoutineWait* w = tCurrentWait;
    if (w == nullptr || tCurrentEngine == nullptr) {
        Log::Error("A routine waited outside the routine scheduler; start it with StartRoutine");
        return false;  // carry on without waiting
    }
    const Engine& e = *tCurrentEngine;
    w->kind = kind;
    w->frame = e.time.frameCount;
    w->predicate = std::move(predicate);
    w->leaf = leaf;
    if (kind == WaitKind::Scaled) w->until = e.time.time + seconds;
    if (kind == WaitKind::Signal) e.routines().NoteSignalWait();
    if (kind == WaitKind::Real) w->until = e.RealNow() + seconds;
    return true;
}

}  // namespace detail

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

void RoutineScheduler::Clear() {
    for (auto& e : entries_) Kill(*e);
    entries_.clear();
}

RoutineId RoutineScheduler::Start(Component& owner, Routine routine) {
    if (!routine.valid()) return {};
    if (!owner.sceneObject().ActiveInHierarchy()) {
        Log::Warning("Routine couldn't be started because the game object '{}' is inactive!",
                     owner.name());
        return {};
    }
    std::unique_ptr<Entry> entry;
    if (spare_.empty()) {
        entry = std::make_unique<Entry>();
    } else {
        entry = std::move(spare_.back());
        spare_.pop_back();
    }
    entry->id = ++nextId_;
    entry->owner = owner.handle();
    entry->ownerPtr = &owner;
    entry->root = routine.Release();
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    Resume(e, e.root);
    return {e.id};
}

void RoutineScheduler::Resume(Entry& e, std::coroutine_handle<> h) {
    auto* savedWait = tCurrentWait;
    auto* savedEngine = tCurrentEngine;
    e.wait.kind = detail::WaitKind::None;
    tCurrentWait = &e.wait;
    tCurrentEngine = &engine_;
    e.running = true;
    ++depth_;
    h.resume();
    --depth_;
    e.running = false;
    tCurrentWait = savedWait;
    tCurrentEngine = savedEngine;
    if (e.root.done()) {
        if (auto err = e.root.promise().error) {
            const Component* owner = static_cast<const Component*>(detail::Resolve(e.owner));
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& ex) {
                engine_.ReportFailure(owner, "routine", ex.what());
            } catch (...) {
                engine_.ReportFailure(owner, "routine", "unknown exception");
            }
        }
        e.finished = true;
        Kill(e);
    } else if (e.stopped) {
        Kill(e);
    }
}

void RoutineScheduler::Kill(Entry& e) {
    e.stopped = true;
    if (e.running || !e.root) return;
    auto h = e.root;
    e.root = nullptr;
    e.wait.predicate = nullptr;
    h.destroy();  // destroys awaited inner routines with it
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& e : entries_)
        if (e->id == id.value) Kill(*e);
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (auto& e : entries_)
        if (e->ownerPtr == &owner && !e->stopped) Kill(*e);
}

bool RoutineScheduler::Due(const Entry& e, bool endOfFrame) const {
    using detail::WaitKind;
    const auto& w = e.wait;
    const auto& t = engine_.time;
    if (endOfFrame) {
        return w.kind == WaitKind::EndOfFrame && (w.frame < t.frameCount || !w.setInEndOfFrame);
    }
    if (w.kind == WaitKind::Signal) return true;  // whenever its condition holds
    if (w.frame >= t.frameCount) return false;
    switch (w.kind) {
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Scaled:
            return t.time >= w.until;
        case WaitKind::Real:
            return engine_.RealNow() >= w.until;
        case WaitKind::Until:
            return true;  // predicate checked by the caller
        default:
            return false;
    }
}

void RoutineScheduler::RunFrame() {
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (e.stopped || e.running || !e.root) continue;
        if (!Due(e, false)) continue;
        if (e.wait.kind == detail::WaitKind::Until || e.wait.kind == detail::WaitKind::Signal) {
            ResumeIfReady(e);
        } else {
            Resume(e, e.wait.leaf);
        }
    }
    if (depth_ == 0) Compact();
}

void RoutineScheduler::ResumeIfReady(Entry& e) {
    bool ready = false;
    const Component* owner = static_cast<const Component*>(detail::Resolve(e.owner));
    if (!engine_.SafeCall(owner, "routine", [&] { ready = e.wait.predicate(); })) {
        Kill(e);
        return;
    }
    if (ready) Resume(e, e.wait.leaf);
}

void RoutineScheduler::RunSignals() {
    if (!signalWaits_) return;
    signalWaits_ = false;
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (e.stopped || e.running || !e.root || e.wait.kind != detail::WaitKind::Signal) continue;
        signalWaits_ = true;  // checked again next time, unless it goes on now and waits no more
        ResumeIfReady(e);
    }
    if (depth_ == 0) Compact();
}

void RoutineScheduler::RunEndOfFrame() {
    inEndOfFrame_ = true;
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (e.stopped || e.running || !e.root || !Due(e, true)) continue;
        Resume(e, e.wait.leaf);
        if (e.wait.kind == detail::WaitKind::EndOfFrame) e.wait.setInEndOfFrame = true;
    }
    inEndOfFrame_ = false;
    for (auto& e : entries_)
        if (e->wait.kind != detail::WaitKind::EndOfFrame) e->wait.setInEndOfFrame = false;
    if (depth_ == 0) Compact();
}

void RoutineScheduler::Compact() {
    // Ended entries are kept for the routines to come.
    size_t w = 0;
    for (auto& e : entries_) {
        if (e->stopped && !e->running) {
            *e = Entry{};
            spare_.push_back(std::move(e));
        } else {
            entries_[w++] = std::move(e);
        }
    }
    entries_.resize(w);
}

size_t RoutineScheduler::count() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [](const std::unique_ptr<Entry>& e) { return !e->stopped; }));
}

}  // namespace engine
