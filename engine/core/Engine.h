#pragma once
// The one context of a running game: objects, time, frame loop, log, random numbers, store,
// singleton slots and the services. Construction makes it current on this thread; there is no
// other global state, so a test builds a fresh engine and gets fresh everything.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectIndex.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Service.h"
#include "engine/core/Time.h"

namespace engine {

class RoutineScheduler;

struct EngineOptions {
    bool consoleLog = true;
    LogLevel consoleLevel = LogLevel::Info;
    uint64_t seed = 0x5eed;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine current on this thread; throws std::logic_error when there is none.
    static Engine& Current();
    static Engine* CurrentOrNull();
    void MakeCurrent();

    // --- objects ---
    // A new active root object (or child of parent) with only a Transform.
    SceneObject& CreateObject(std::string_view name = "New Game Object",
                              Transform* parent = nullptr);
    // Destroyed at the deferred-destruction phase of this frame, or after delay scaled seconds.
    void Destroy(SceneObject& obj, float delay = 0.0f);
    void Destroy(Component& c, float delay = 0.0f);
    // Disable and destroy calls at once; the object and its children are gone on return.
    void DestroyImmediate(SceneObject& obj);
    void DestroyImmediate(Component& c);
    // Every live object in creation order (roots and children).
    std::vector<SceneObject*> AllObjects() const;
    std::vector<SceneObject*> RootObjects() const;
    // First component of type T (or derived from it) in creation order on an active object (any
    // with includeInactive). Reads an index of the components by type: the cost grows with the
    // number of T, not of all components.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    // Every such component, in creation order; the second form fills out (cleared first) and
    // allocates nothing once out has grown. T may be an interface that components implement.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
    // How many components of type T (or derived) exist, active or not: an upper bound while
    // those removed in this frame await its sweep. Allocates nothing once T has been looked up.
    template <class T>
    size_t CountObjectsOfType() const;
    // First object with the tag in creation order, active unless includeInactive; read from an
    // index of the objects by tag.
    SceneObject* FindWithTag(std::string_view tag, bool includeInactive = false) const;
    // Every object with the tag in creation order; the second form fills out (cleared first).
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag,
                                                 bool includeInactive = false) const;
    void FindObjectsWithTag(std::string_view tag, std::vector<SceneObject*>& out,
                            bool includeInactive = false) const;
    SceneObject* Find(std::string_view name) const;

    // While a batch is open, components added to objects are created (OnCreate, OnEnable) only
    // when the outermost batch closes, in the order they were added: loaders wire fields first.
    class CreationBatch {
    public:
        explicit CreationBatch(Engine& e);
        ~CreationBatch();
        CreationBatch(const CreationBatch&) = delete;
        CreationBatch& operator=(const CreationBatch&) = delete;
        // Drop the pending creation calls (the objects are being thrown away).
        void Cancel();

    private:
        Engine& e_;
        size_t mark_;
        bool cancelled_ = false;
    };
    bool inCreationBatch() const { return batchDepth_ > 0; }

    // --- the frame ---
    // One frame with a real delta of dt seconds (the frame order of the engine's design).
    void Step(double dt);
    TimeState time;
    ApplicationState application;
    LogHub log;
    Random random;
    Clock& clock() const { return *clock_; }
    void SetClock(std::unique_ptr<Clock> c);
    double RealNow() const { return clock_->Now(); }

    // --- store ---
    KeyValueStore& store() const { return *store_; }
    void SetStore(std::unique_ptr<KeyValueStore> s);

    // --- singletons ---
    // A number for one more kind of singleton, the same in every engine of the process.
    static size_t NewSingletonSlot();
    // What slot holds; null when empty. A component leaves its slot when it is destroyed.
    Component* SingletonAt(size_t slot) const {
        return slot < singletons_.size() ? singletons_[slot] : nullptr;
    }
    // Puts c (which may be null) in slot, taking the slot's holder out.
    void SetSingleton(size_t slot, Component* c);

    // --- services ---
    // The engine's S, made on first request; it takes its place among the others by its order.
    template <class S>
    S& GetService() {
        const size_t slot = TypeSlot<S>();
        if (slot < serviceBySlot_.size() && serviceBySlot_[slot] != 0)
            return static_cast<S&>(*services_[serviceBySlot_[slot] - 1]);
        auto s = std::make_unique<S>(*this);
        S& ref = *s;
        if (slot >= serviceBySlot_.size()) serviceBySlot_.resize(slot + 1, 0);
        services_.push_back(std::move(s));
        serviceBySlot_[slot] = services_.size();
        Order(ref);
        return ref;
    }
    template <class S>
    S* FindService() const {
        const size_t slot = TypeSlot<S>();
        if (slot >= serviceBySlot_.size() || serviceBySlot_[slot] == 0) return nullptr;
        return static_cast<S*>(services_[serviceBySlot_[slot] - 1].get());
    }

    // A number for each type the engine is asked about by type (services, type look-ups), the
    // same in every engine of the process: an index instead of a hash of the type's name.
    static size_t NewTypeSlot();
    template <class T>
    static size_t TypeSlot() {
        static const size_t slot = NewTypeSlot();
        return slot;
    }

    // --- safe calls ---
    // Runs f, logging "<Type>.<method>: <what>" for anything it throws.
    template <class F>
    bool SafeCall(const Component* c, const char* method, F&& f) noexcept {
        try {
            f();
            return true;
        } catch (const std::exception& ex) {
            ReportFailure(c, method, ex.what());
        } catch (...) {
            ReportFailure(c, method, "unknown exception");
        }
        return false;
    }
    void ReportFailure(const Component* c, const char* method, const char* what) noexcept;

    // Routines of components (see Component::StartRoutine).
    RoutineScheduler& routines() const { return *routines_; }
    // Every scene-loading path raises this once after a scene was loaded.
    Event<> sceneLoaded;

    // --- used by SceneObject, Component, Transform ---
    void OnComponentAttached(Component& c);
    void OnEnabledChanged(Component& c);
    void OnActiveChanged(SceneObject& obj);
    void OnLayerChanged(SceneObject& obj);
    void OnTagChanged(SceneObject& obj);

private:
    friend class Transform;
    void Register(Object& o);
    void Unregister(Object& o);
    void CreateComponent(Component& c);
    void CallEnable(Component& c);
    void CallDisable(Component& c);
    void PropagateActive(SceneObject& obj, bool parentActive);
    void DestroyTree(SceneObject& obj);
    void RunStarts();
    void RunFixedSteps();
    void FlushDestroyQueue();
    void FlushGraveyard();
    void CompactTicks();
    // Marks c's ticks off (or on again), in its own bits and in the dense list beside ticks_.
    void SetTicksOff(Component& c, bool off);
    // Queues c to start at the next RunStarts, or in the running one when it is still ahead.
    void QueueStart(Component& c);
    // Takes a leaving component out of the type index and of its singleton slot.
    void Unindex(Component& c);
    // Puts a new service in its place in the calling order (or queues it while services are
    // being called).
    void Order(Service& s);
    // f(service) for every service in their order.
    template <class F>
    void ForEachService(F&& f) {
        ++callingServices_;
        for (size_t i = 0; i < ordered_.size(); ++i) f(*ordered_[i]);
        if (--callingServices_ == 0 && !unordered_.empty()) OrderQueued();
    }
    void OrderQueued();
    template <class F>
    // Skips components whose class leaves the tick (idleBit) empty.
    void ForEachTicking(const char* method, uint8_t idleBit, F&& call);
    template <class T>
    static bool IsA(const Component& c) {
        // Every component is a Component; the cast would compare a reference's address to null.
        if constexpr (std::is_same_v<T, Component>) {
            return true;
        } else {
            return dynamic_cast<const T*>(&c) != nullptr;
        }
    }
    static bool Qualifies(const Component* c, bool includeInactive) {
        return c != nullptr && !c->destroying_ &&
               (includeInactive || c->sceneObject().ActiveInHierarchy());
    }

    detail::ObjectTable table_;
    std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order; null once destroyed
    std::vector<Component*> ticks_;                      // non-transform components, creation order
    std::vector<uint8_t> tickIdle_;  // each tick's Component::kIdle… bits, beside ticks_
    static constexpr uint8_t kAllTicksIdle = 0xFF;
    struct PendingStart {
        uint64_t serial;
        Handle component;
    };
    // Components enabled since their last chance to start; the others wait for their OnEnable.
    std::vector<PendingStart> pendingStart_;
    std::vector<PendingStart> startScratch_;  // RunStarts' working list
    uint64_t startingBefore_ = 0;             // while RunStarts runs: serials it may still start
    size_t startCursor_ = 0;                  // ... and where it is in startScratch_
    std::vector<Handle> pendingCreate_;
    std::vector<Handle> activeScratch_;  // PropagateActive's children, a stack of its nested calls
    int batchDepth_ = 0;
    struct DelayedDestroy {
        Handle object;
        double at;
    };
    // Objects destroyed in a busy frame, and free handle slots of a level, with room to spare.
    static constexpr size_t kReservedDestroys = 256;
    static constexpr size_t kReservedFreeSlots = 8192;
    static constexpr size_t kReservedStarts = 2048;
    static constexpr size_t kReservedActive = 1024;
    std::vector<Handle> destroyQueue_;
    std::vector<Handle> flushing_;                       // the queue being flushed
    std::vector<std::vector<SceneObject*>> treeSpares_;  // DestroyTree's lists, kept
    std::vector<DelayedDestroy> delayedDestroy_;
    std::vector<std::unique_ptr<SceneObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    size_t holes_ = 0;  // destroyed entries left in ticks_ and objects_
    double fixedAccumulator_ = 0;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<KeyValueStore> store_;
    std::vector<Component*> singletons_;
    mutable ObjectIndex index_;  // its look-up cache fills as it is read
    uint64_t nextSerial_ = 0;
    std::vector<std::unique_ptr<Service>> services_;
    std::vector<size_t> serviceBySlot_;  // by TypeSlot: 1 + the place in services_, 0 for none
    std::vector<Service*> ordered_;      // by ServiceOrder
    std::vector<Service*> unordered_;    // made while services were being called
    int callingServices_ = 0;
    std::unique_ptr<RoutineScheduler> routines_;
    Engine* previous_ = nullptr;
    uint32_t nextGenerationSalt_;
};

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    const Component* best = nullptr;
    for (const ObjectIndex::Bucket* b : index_.BucketsFor(TypeSlot<T>(), &IsA<T>)) {
        for (const auto& e : b->entries) {
            if (!Qualifies(e.item, includeInactive)) continue;
            if (best == nullptr || e.serial < best->serial_) best = e.item;
            break;
        }
    }
    return best ? dynamic_cast<T*>(const_cast<Component*>(best)) : nullptr;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    FindObjectsOfType(out, includeInactive);
    return out;
}

template <class T>
void Engine::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    out.clear();
    const auto& buckets = index_.BucketsFor(TypeSlot<T>(), &IsA<T>);
    for (const ObjectIndex::Bucket* b : buckets) {
        for (const auto& e : b->entries) {
            if (!Qualifies(e.item, includeInactive)) continue;
            // Every component of a matching bucket is a T: a component class reaches it by a
            // plain cast, an interface by a cross-cast.
            if constexpr (std::is_base_of_v<Component, T>) {
                out.push_back(static_cast<T*>(e.item));
            } else {
                out.push_back(dynamic_cast<T*>(e.item));
            }
        }
    }
    if (buckets.size() > 1) {
        // An interface that components implement beside Component reaches its component by a
        // cross-cast.
        const auto serial = [](const T* c) {
            if constexpr (std::is_base_of_v<Component, T>) {
                return static_cast<const Component*>(c)->serial_;
            } else {
                return dynamic_cast<const Component*>(c)->serial_;
            }
        };
        std::sort(out.begin(), out.end(),
                  [&serial](const T* a, const T* b) { return serial(a) < serial(b); });
    }
}

template <class T>
size_t Engine::CountObjectsOfType() const {
    size_t n = 0;
    for (const ObjectIndex::Bucket* b : index_.BucketsFor(TypeSlot<T>(), &IsA<T>))
        n += b->entries.size();
    return n;
}

// Marks an object to survive scene loads.
inline void KeepAcrossLoads(SceneObject& obj) {
    obj.SetKeptAcrossLoads(true);
}

}  // namespace engine
