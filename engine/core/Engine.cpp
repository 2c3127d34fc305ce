/*
 * Owns the objects, components and services, and runs them through creation, ticking and
 * destruction. Step is the heart: it sets the times, then calls services, starts, ticks and
 * routines in a fixed order, and destroys what was queued after the late tick. Callbacks may
 * create, disable or destroy things at nearly any point, so the loops work with indexes and
 * handles, and destruction blanks list entries and parks the memory until FlushGraveyard. The
 * engine last made current on a thread is the one that static calls there reach.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/core/RoutineScheduler.h"

namespace engine {

namespace detail {
namespace {
// One per thread, like tCurrent below; MakeCurrent sets the two together so that they name the
// same engine.
thread_local ObjectTable* tCurrentTable = nullptr;
}
ObjectTable* CurrentTable() noexcept {
    return tCurrentTable;
}
void SetCurrentTable(ObjectTable* t) noexcept {
    tCurrentTable = t;
}

void LogHandlerFailure(const std::string& owner, const char* what) {
    Log::Error("{} event handler: {}", owner, what);
}
}  // namespace detail

namespace {
thread_local Engine* tCurrent = nullptr;
// Shared by every engine of the process, so a Ref kept from an old engine never matches a new one.
std::atomic<uint32_t> gGeneration{0};
// Slot numbers are shared by the process, while the singletons_ they index belong to one engine.
std::atomic<size_t> gSingletonSlots{0};
}  // namespace

Engine::Engine(EngineOptions options)
    : random(options.seed),
      clock_(std::make_unique<ManualClock>()),
      store_(std::make_unique<MemoryStore>()),
      routines_(std::make_unique<RoutineScheduler>(*this)) {
    // Engines can nest on a thread: the destructor makes the previous one current again, so they
    // should be destroyed in the reverse order of their making.
    previous_ = tCurrent;
    MakeCurrent();
    if (options.consoleLog) log.AddSink<ConsoleSink>(options.consoleLevel);
    application.version = BuildVersion();
    time.realStart = clock_->Now();
    // Room for what a level destroys in a frame, so that destroying takes nothing from the heap.
    destroyQueue_.reserve(kReservedDestroys);
    flushing_.reserve(kReservedDestroys);
    delayedDestroy_.reserve(kReservedDestroys);
    graveyard_.reserve(kReservedDestroys);
    componentGraveyard_.reserve(kReservedDestroys);
    table_.free.reserve(kReservedFreeSlots);
    // A pile's coins all come out of the pool in one frame and wait there to start.
    pendingStart_.reserve(kReservedStarts);
    startScratch_.reserve(kReservedStarts);
    activeScratch_.reserve(kReservedActive);
    treeSpares_.reserve(8);
}

Engine::~Engine() {
    // The callbacks below may use static calls, which must reach this engine.
    MakeCurrent();
    // By index with the size read afresh, since an OnDestroy may create objects and make the list
    // grow. Destroying the roots takes their children along.
    for (size_t i = 0; i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        if (o && o->IsAlive() && o->transform().parent() == nullptr) DestroyImmediate(*o);
    }
    routines_->Clear();
    FlushGraveyard();
    objects_.clear();
    // The lists of plain pointers are emptied before the services they point to are freed, and the
    // services go in reverse order of the list.
    ordered_.clear();
    unordered_.clear();
    for (auto it = services_.rbegin(); it != services_.rend(); ++it) it->reset();
    services_.clear();
    serviceBySlot_.clear();
    tCurrent = previous_;
    detail::SetCurrentTable(previous_ ? &previous_->table_ : nullptr);
}

Engine& Engine::Current() {
    if (tCurrent == nullptr)
        throw std::logic_error(
            "No engine is current on this thread; construct an engine::Engine first");
    return *tCurrent;
}
Engine* Engine::CurrentOrNull() {
    return tCurrent;
}
void Engine::MakeCurrent() {
    tCurrent = this;
    detail::SetCurrentTable(&table_);
}

// Keeps the elapsed real time across the change: with 10 seconds gone and a new clock reading 100,
// realStart becomes 90. The clock must not be null, as it is read at once.
void Engine::SetClock(std::unique_ptr<Clock> c) {
    double elapsed = clock_->Now() - time.realStart;
    clock_ = std::move(c);
    time.realStart = clock_->Now() - elapsed;
}

// A null store means a fresh MemoryStore, so store_ stays usable.
void Engine::SetStore(std::unique_ptr<KeyValueStore> s) {
    store_ = s ? std::move(s) : std::make_unique<MemoryStore>();
}

// ---------------------------------------------------------------- registration

void Engine::Register(Object& o) {
    // A new generation for each registration, so a handle kept from the slot's earlier object
    // doesn't match the new one. Zero is skipped when the counter wraps.
    uint32_t gen = ++gGeneration;
    if (gen == 0) gen = ++gGeneration;
    uint32_t index;
    if (!table_.free.empty()) {
        index = table_.free.back();
        table_.free.pop_back();
    } else {
        index = static_cast<uint32_t>(table_.slots.size());
        table_.slots.push_back({});
    }
    table_.slots[index] = {&o, gen};
    o.handle_ = {index, gen};
}

void Engine::Unregister(Object& o) {
    Handle h = o.handle_;
    // Index 0 counts as unregistered. The check of the slot's object makes a second call harmless,
    // even when the slot has been given to another object since.
    if (h.index == 0 || h.index >= table_.slots.size()) return;
    detail::Slot& s = table_.slots[h.index];
    if (s.object != &o) return;
    s = {};
    table_.free.push_back(h.index);
}

// The catch-all is needed because an exception leaving a noexcept function ends the program, and
// formatting or logging may throw.
void Engine::ReportFailure(const Component* c, const char* method, const char* what) noexcept {
    try {
        if (c != nullptr && c->object_ != nullptr)
            Log::Error("{}.{} on '{}': {}", c->TypeName(), method, c->name(), what);
        else
            Log::Error("{}: {}", method, what);
    } catch (...) {
    }
}

// ---------------------------------------------------------------- objects

SceneObject& Engine::CreateObject(std::string_view name, Transform* parent) {
    std::unique_ptr<SceneObject> obj(new SceneObject());
    SceneObject& ref = *obj;
    ref.engine_ = this;
    ref.name = std::string(name);
    Register(ref);
    // The transform is marked created and started by hand and gets no place in the tick list, so
    // it takes no part in OnCreate, Start or the ticks.
    auto t = std::make_unique<Transform>();
    t->isTransform_ = true;
    t->object_ = &ref;
    t->created_ = true;
    t->started_ = true;
    Register(*t);
    ref.transform_ = t.get();
    ref.components_.push_back(std::move(t));
    // The object's place in objects_, which lets DestroyTree find the owning pointer without a
    // search. CompactTicks renumbers it.
    ref.index_ = objects_.size();
    ref.serial_ = ++nextSerial_;
    index_.Add(ref);
    objects_.push_back(std::move(obj));
    if (parent != nullptr) ref.transform().SetParent(parent, false);
    return ref;
}

std::vector<SceneObject*> Engine::AllObjects() const {
    std::vector<SceneObject*> out;
    // Null entries are places of destroyed objects that CompactTicks has not closed yet.
    for (auto& o : objects_)
        if (o && !o->destroying_) out.push_back(o.get());
    return out;
}

std::vector<SceneObject*> Engine::RootObjects() const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (o && !o->destroying_ && o->transform().parent() == nullptr) out.push_back(o.get());
    return out;
}

SceneObject* Engine::FindWithTag(std::string_view tag, bool includeInactive) const {
    const ObjectIndex::TagList* list = index_.Tagged(tag);
    if (list == nullptr) return nullptr;
    // The first match in the tag's list wins. Objects in the middle of being destroyed are passed
    // over even with includeInactive.
    for (const auto& e : list->entries) {
        SceneObject* o = e.item;
        if (o && !o->destroying_ && (includeInactive || o->ActiveInHierarchy())) return o;
    }
    return nullptr;
}

std::vector<SceneObject*> Engine::FindObjectsWithTag(std::string_view tag,
                                                     bool includeInactive) const {
    std::vector<SceneObject*> out;
    FindObjectsWithTag(tag, out, includeInactive);
    return out;
}

void Engine::FindObjectsWithTag(std::string_view tag, std::vector<SceneObject*>& out,
                                bool includeInactive) const {
    // Whatever the caller had in out is dropped, but its storage is reused, so a repeated search
    // need not allocate.
    out.clear();
    const ObjectIndex::TagList* list = index_.Tagged(tag);
    if (list == nullptr) return;
    for (const auto& e : list->entries) {
        SceneObject* o = e.item;
        if (o && !o->destroying_ && (includeInactive || o->ActiveInHierarchy())) out.push_back(o);
    }
}

// Walks the whole object list comparing names, and sees active objects only; the tag look-ups go
// through an index instead.
SceneObject* Engine::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (o && !o->destroying_ && o->ActiveInHierarchy() && o->name == name) return o.get();
    return nullptr;
}

// Ticks stay off until the component has started. ticks_ and tickIdle_ run in parallel, so they
// must be pushed together. Within a batch creation waits for the batch's end; on an inactive
// object it waits until PropagateActive first activates it.
void Engine::OnComponentAttached(Component& c) {
    Register(c);
    c.serial_ = ++nextSerial_;
    index_.Add(c);
    c.tickIndex_ = static_cast<int32_t>(ticks_.size());
    c.idleTicks_ |= Component::kTicksOff;
    ticks_.push_back(&c);
    tickIdle_.push_back(c.idleTicks_);
    if (batchDepth_ > 0) {
        pendingCreate_.push_back(c.handle());
    } else if (c.sceneObject().ActiveInHierarchy()) {
        CreateComponent(c);
    }
}

void Engine::CreateComponent(Component& c) {
    if (c.created_ || c.creating_ || c.destroying_) return;
    // Stops a second creation should OnPreCreate lead back here, for instance by switching the
    // object off and on.
    c.creating_ = true;
    SafeCall(&c, "OnPreCreate", [&] { c.OnPreCreate(); });
    c.creating_ = false;
    if (!c.IsAlive() || c.destroying_) return;  // removed by its own claim
    c.created_ = true;
    SafeCall(&c, "OnCreate", [&] { c.OnCreate(); });
    // OnCreate may have destroyed or disabled the component or deactivated its object, so the
    // state is read again before enabling.
    if (c.IsAlive() && !c.destroying_ && c.enabled_ && c.sceneObject().ActiveInHierarchy())
        CallEnable(c);
}

// Every way for a component to become active and enabled runs through here, so this is where it
// is queued to start and gets its ticks back.
void Engine::CallEnable(Component& c) {
    // Pairs the callbacks: OnEnable is not repeated until CallDisable has cleared the flag,
    // whether the change came from the component or from its object.
    if (c.enableCalled_) return;
    c.enableCalled_ = true;
    if (c.started_)
        SetTicksOff(c, false);
    else
        QueueStart(c);
    SafeCall(&c, "OnEnable", [&] { c.OnEnable(); });
}

void Engine::CallDisable(Component& c) {
    if (!c.enableCalled_) return;
    c.enableCalled_ = false;
    // Before OnDisable, which may enable it again.
    SetTicksOff(c, true);
    SafeCall(&c, "OnDisable", [&] { c.OnDisable(); });
}

// The bit is held twice: in the component, and in the dense tickIdle_ that the tick loop reads.
// The second copy is changed only if the slot still holds this component.
void Engine::SetTicksOff(Component& c, bool off) {
    if (off)
        c.idleTicks_ |= Component::kTicksOff;
    else
        c.idleTicks_ &= static_cast<uint8_t>(~Component::kTicksOff);
    const auto i = static_cast<size_t>(c.tickIndex_);
    if (c.tickIndex_ < 0 || i >= ticks_.size() || ticks_[i] != &c) return;
    if (off)
        tickIdle_[i] |= Component::kTicksOff;
    else
        tickIdle_[i] &= static_cast<uint8_t>(~Component::kTicksOff);
}

void Engine::QueueStart(Component& c) {
    // An example: while serial 5 is starting, enabling serial 8 inserts it between 7 and 9 of the
    // same pass, but serial 3 waits for the next one. A component made during the pass has a
    // serial of at least startingBefore_ and waits too.
    const PendingStart entry{c.serial_, c.handle()};
    // Enabled by a Start of the running pass, and after it in creation order: it starts in this
    // pass, as one that was ready when the pass began would.
    if (c.serial_ < startingBefore_ && startCursor_ < startScratch_.size() &&
        c.serial_ > startScratch_[startCursor_].serial) {
        auto at = std::upper_bound(
            startScratch_.begin() + static_cast<std::ptrdiff_t>(startCursor_) + 1,
            startScratch_.end(), c.serial_,
            [](uint64_t serial, const PendingStart& p) { return serial < p.serial; });
        startScratch_.insert(at, entry);
        return;
    }
    pendingStart_.push_back(entry);
}

void Engine::OnEnabledChanged(Component& c) {
    // For a component not yet created or on an inactive object the stored flag is enough:
    // CreateComponent and PropagateActive read it later.
    if (!c.created_ || c.destroying_ || !c.sceneObject().ActiveInHierarchy()) return;
    if (c.enabled_)
        CallEnable(c);
    else
        CallDisable(c);
}

void Engine::OnActiveChanged(SceneObject& obj) {
    Transform* p = obj.transform().parent();
    // A root has no parent to switch it off, so its parent counts as active.
    PropagateActive(obj, p == nullptr || p->sceneObject().ActiveInHierarchy());
}

void Engine::PropagateActive(SceneObject& obj, bool parentActive) {
    bool now = obj.activeSelf_ && parentActive;
    // If the effective state is unchanged, so is that of the subtree, and the walk stops here.
    if (now == obj.activeInHierarchy_) return;
    obj.activeInHierarchy_ = now;
    // Kept as a handle, because a callback may destroy the object.
    Handle self = obj.handle();
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component* c = obj.components_[i].get();
        if (c->isTransform_ || c->destroying_) continue;
        if (now) {
            if (!c->created_) {
                // During a batch the component is already queued and the batch creates it at its
                // end.
                if (batchDepth_ == 0) CreateComponent(*c);
            } else if (c->enabled_) {
                CallEnable(*c);
            }
        } else {
            CallDisable(*c);
            // Also stops routines of components that were disabled already, for which CallDisable
            // returns early.
            routines_->StopAll(*c);
        }
        // A callback destroyed the object or switched it back. In the second case the nested call
        // has dealt with the components, so carrying on would apply an outdated state.
        if (detail::Resolve(self) != &obj || obj.activeInHierarchy_ != now) return;
    }
    ForEachService([&](Service& s) { s.OnActiveChanged(obj); });
    // The children as they are now (the calls may move them), pushed on a kept list that the
    // nested calls share as a stack: activating a large tree takes nothing from the heap once the
    // list has grown to the deepest one. Indexes, not pointers: a nested push may move the list.
    const std::vector<Transform*>& kids = obj.transform().children();
    const size_t base = activeScratch_.size();
    for (Transform* kid : kids) activeScratch_.push_back(kid->sceneObject().handle());
    const size_t end = activeScratch_.size();
    for (size_t i = base; i < end; ++i) {
        if (auto* child = static_cast<SceneObject*>(detail::Resolve(activeScratch_[i]))) {
            // A child that a callback moved to another parent is no longer this object's concern.
            if (child->transform().parent() == &obj.transform())
                PropagateActive(*child, obj.activeInHierarchy_);
        }
    }
    // Takes off this call's own entries, leaving those of the callers below base.
    activeScratch_.resize(base);
}

void Engine::OnTagChanged(SceneObject& obj) {
    index_.Retag(obj);
}

void Engine::OnLayerChanged(SceneObject& obj) {
    ForEachService([&](Service& s) { s.OnLayerChanged(obj); });
}

// Delays creation so that a group of objects can be completed before the first OnCreate runs. The
// mark remembers what was queued before this batch.
Engine::CreationBatch::CreationBatch(Engine& e) : e_(e), mark_(e.pendingCreate_.size()) {
    ++e_.batchDepth_;
}

void Engine::CreationBatch::Cancel() {
    cancelled_ = true;
}

Engine::CreationBatch::~CreationBatch() {
    // Drops the components queued since the batch began. The min keeps resize from growing the
    // list if it has become shorter.
    if (cancelled_) e_.pendingCreate_.resize(std::min(mark_, e_.pendingCreate_.size()));
    // Of nested batches only the outermost creates, for all of them together.
    if (--e_.batchDepth_ > 0) return;
    std::vector<Handle> pending;
    // Creating may open further batches that queue and flush, so the loop runs over a list of its
    // own.
    pending.swap(e_.pendingCreate_);
    for (Handle h : pending) {
        auto* c = static_cast<Component*>(detail::Resolve(h));
        if (c != nullptr && !c->created_ && c->sceneObject().ActiveInHierarchy())
            e_.CreateComponent(*c);
    }
}

// ---------------------------------------------------------------- destruction

void Engine::Destroy(SceneObject& obj, float delay) {
    if (!obj.IsAlive() || obj.destroying_) return;
    if (delay > 0.0f) {
        // Due by scaled game time: a delay of 2 at time 10 comes due at 12, and a paused game
        // holds it back. The handle resolves to nothing if the object goes earlier.
        delayedDestroy_.push_back({obj.handle(), time.time + delay});
        return;
    }
    // Keeps one object from being queued twice.
    if (obj.pendingDestroy_) return;
    obj.pendingDestroy_ = true;
    destroyQueue_.push_back(obj.handle());
}

void Engine::Destroy(Component& c, float delay) {
    if (!c.IsAlive() || c.destroying_) return;
    if (c.isTransform_) {
        Log::Error("Can't destroy the Transform of '{}'; destroy the object instead", c.name());
        return;
    }
    if (delay > 0.0f) {
        delayedDestroy_.push_back({c.handle(), time.time + delay});
        return;
    }
    // A component may be queued twice; the second handle no longer resolves when its turn comes.
    destroyQueue_.push_back(c.handle());
}

void Engine::DestroyImmediate(SceneObject& obj) {
    if (!obj.IsAlive() || obj.destroying_) return;
    DestroyTree(obj);
}

void Engine::DestroyTree(SceneObject& root) {
    // A list kept from an earlier destruction; an OnDestroy that destroys takes another one.
    std::vector<SceneObject*> tree;
    if (!treeSpares_.empty()) {
        tree = std::move(treeSpares_.back());
        treeSpares_.pop_back();
    } else {
        tree.reserve(kReservedDestroys);
    }
    tree.push_back(&root);
    // The list grows as it is walked, giving parents before their children.
    for (size_t i = 0; i < tree.size(); ++i) {
        for (Transform* t : tree[i]->transform().children()) {
            if (!t->sceneObject().destroying_) tree.push_back(&t->sceneObject());
        }
    }
    // The whole tree is marked before the first callback, so a nested destruction of part of it
    // returns at once.
    for (SceneObject* o : tree) o->destroying_ = true;
    // The whole tree is disabled before the first OnDestroy, so a component's OnDestroy runs after
    // its neighbours have had OnDisable.
    for (SceneObject* o : tree)
        for (size_t i = 0; i < o->components_.size(); ++i) CallDisable(*o->components_[i]);
    for (SceneObject* o : tree) ForEachService([&](Service& s) { s.OnObjectDestroyed(*o); });
    for (SceneObject* o : tree) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->isTransform_) continue;
            // OnDestroy is paired with OnCreate: a component on an object that was never active
            // gets neither.
            bool wasCreated = c->created_;
            c->destroying_ = true;
            routines_->StopAll(*c);
            if (wasCreated) SafeCall(c, "OnDestroy", [&] { c->OnDestroy(); });
            // Again, for routines that OnDestroy itself started.
            routines_->StopAll(*c);
        }
    }
    // Just the root is cut from its parent; links inside the tree stay, since the tree goes as a
    // whole.
    if (Transform* p = root.transform().parent()) std::erase(p->children_, &root.transform());
    root.transform().parent_ = nullptr;
    root.transform().InvalidateTree();
    for (SceneObject* o : tree) {
        for (auto& c : o->components_) {
            if (c->tickIndex_ >= 0 && static_cast<size_t>(c->tickIndex_) < ticks_.size() &&
                ticks_[static_cast<size_t>(c->tickIndex_)] == c.get()) {
                // Blanked, not erased, so that a tick loop under way keeps its indexes. The idle
                // mark lets that loop skip the hole.
                ticks_[static_cast<size_t>(c->tickIndex_)] = nullptr;
                tickIdle_[static_cast<size_t>(c->tickIndex_)] = kAllTicksIdle;
                ++holes_;
            }
            Unindex(*c);
            Unregister(*c);
        }
        index_.Remove(*o);
        Unregister(*o);
        if (o->index_ < objects_.size() && objects_[o->index_].get() == o) {
            // Ownership moves to the graveyard and the memory stays until FlushGraveyard, as the
            // object may be running the very callback that destroyed it.
            graveyard_.push_back(std::move(objects_[o->index_]));
            ++holes_;
        }
    }
    // Clearing keeps the capacity, which the next destruction then reuses.
    tree.clear();
    treeSpares_.push_back(std::move(tree));
}

void Engine::DestroyImmediate(Component& c) {
    if (!c.IsAlive() || c.destroying_) return;
    if (c.isTransform_) {
        Log::Error("Can't destroy the Transform of '{}'; destroy the object instead", c.name());
        return;
    }
    // The same order as in DestroyTree: disable, stop routines, OnDestroy, stop routines again.
    CallDisable(c);
    c.destroying_ = true;
    routines_->StopAll(c);
    if (c.created_) SafeCall(&c, "OnDestroy", [&] { c.OnDestroy(); });
    routines_->StopAll(c);
    if (c.tickIndex_ >= 0 && static_cast<size_t>(c.tickIndex_) < ticks_.size() &&
        ticks_[static_cast<size_t>(c.tickIndex_)] == &c) {
        ticks_[static_cast<size_t>(c.tickIndex_)] = nullptr;
        tickIdle_[static_cast<size_t>(c.tickIndex_)] = kAllTicksIdle;
        ++holes_;
    }
    Unindex(c);
    Unregister(c);
    auto& list = c.object_->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &c) {
            // The list closes up at once, but the component itself lives on until FlushGraveyard.
            componentGraveyard_.push_back(std::move(*it));
            list.erase(it);
            break;
        }
    }
}

void Engine::FlushDestroyQueue() {
    for (size_t i = 0; i < delayedDestroy_.size();) {
        if (delayedDestroy_[i].at <= time.time) {
            destroyQueue_.push_back(delayedDestroy_[i].object);
            // The next entry moves into this place, so i stays as it is.
            delayedDestroy_.erase(delayedDestroy_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // The two lists trade places and keep their room: what is destroyed meanwhile waits in the
    // other one.
    while (!destroyQueue_.empty()) {
        flushing_.swap(destroyQueue_);
        for (Handle h : flushing_) {
            Object* o = detail::Resolve(h);
            // A handle whose object is gone resolves to null, and a dynamic_cast of null gives
            // null, so neither branch runs.
            if (auto* so = dynamic_cast<SceneObject*>(o))
                DestroyImmediate(*so);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyImmediate(*c);
        }
        flushing_.clear();
    }
}

void Engine::Unindex(Component& c) {
    index_.Remove(c);
    // The slot is emptied only while it still holds this component; another may have taken it
    // over.
    if (c.singletonSlot_ >= 0 && SingletonAt(static_cast<size_t>(c.singletonSlot_)) == &c)
        SetSingleton(static_cast<size_t>(c.singletonSlot_), nullptr);
}

size_t Engine::NewSingletonSlot() {
    return gSingletonSlots++;
}

size_t Engine::NewTypeSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

void Engine::SetSingleton(size_t slot, Component* c) {
    // Grown on demand, because slot numbers come from a counter shared by the process.
    if (slot >= singletons_.size()) singletons_.resize(slot + 1, nullptr);
    Component*& held = singletons_[slot];
    if (held == c) return;
    // The link runs both ways, so the component that loses the slot must forget its number, or
    // Unindex would look there for it.
    if (held != nullptr) held->singletonSlot_ = -1;
    held = c;
    if (c != nullptr) {
        // A component fills one slot at most: that of its own singleton type.
        if (c->singletonSlot_ >= 0 && static_cast<size_t>(c->singletonSlot_) != slot)
            singletons_[static_cast<size_t>(c->singletonSlot_)] = nullptr;
        c->singletonSlot_ = static_cast<int32_t>(slot);
    }
}

void Engine::Order(Service& s) {
    // Inserting would shift the list under a loop that is calling the services, so the new one
    // waits for OrderQueued.
    if (callingServices_ > 0) {
        unordered_.push_back(&s);
        return;
    }
    // After those of the same order: they were made earlier.
    auto at = std::upper_bound(ordered_.begin(), ordered_.end(), s.order(),
                               [](ServiceOrder o, const Service* x) { return o < x->order(); });
    ordered_.insert(at, &s);
}

void Engine::OrderQueued() {
    std::vector<Service*> queued;
    // Order may push onto unordered_ again, so that list is emptied before the walk.
    queued.swap(unordered_);
    for (Service* s : queued) Order(*s);
}

void Engine::FlushGraveyard() {
    // This is where destroyed objects are really freed. Step calls it once the ticks and the late
    // tick are over, when no callback of theirs is still running.
    graveyard_.clear();
    componentGraveyard_.clear();
    index_.Compact();
    // The holes are passed over meanwhile; closing them once they are a quarter of the lists
    // keeps a frame that destroys a coin from renumbering every object.
    if (holes_ == 0 || holes_ * 4 < ticks_.size() + objects_.size()) return;
    // With 300 tick places and 100 objects this is reached from 100 holes on.
    CompactTicks();
}

void Engine::CompactTicks() {
    // Erasing keeps the order of the rest. The stored indexes must then be renumbered, and
    // tickIdle_ is filled again from the components to stay parallel.
    std::erase(ticks_, nullptr);
    tickIdle_.resize(ticks_.size());
    for (size_t i = 0; i < ticks_.size(); ++i) {
        ticks_[i]->tickIndex_ = static_cast<int32_t>(i);
        tickIdle_[i] = ticks_[i]->idleTicks_;
    }
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o == nullptr; });
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->index_ = i;
    holes_ = 0;
}

// ---------------------------------------------------------------- the frame

namespace {
// Whether every one of the eight bytes at p has one of the bits of mask.
bool AllHave(const uint8_t* p, uint8_t mask) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    uint64_t w;
    // Copied because p need not be aligned for a 64-bit read.
    std::memcpy(&w, p, sizeof w);
    // Multiplying by kOnes repeats the mask in the eight bytes. With mask 17 a byte of 16 stays
    // non-zero, while one of 14 becomes 0 and makes the test below fail.
    w &= kOnes * mask;
    return ((w - kOnes) & ~w & kHighs) == 0;  // no zero byte
}
}  // namespace

template <class F>
void Engine::ForEachTicking(const char* method, uint8_t idleBit, F&& call) {
    // The count is fixed at the start, so components attached during the pass get their first tick
    // in a later one. Calls may make the lists grow, hence indexes and not iterators.
    const size_t n = ticks_.size();
    const uint8_t skip = idleBit | Component::kTicksOff;
    for (size_t i = 0; i < n;) {
        // Read from the dense list, eight at a time, so that the many components with nothing to
        // do this tick are passed over without being touched.
        if (i + 8 <= n && AllHave(tickIdle_.data() + i, skip)) {
            i += 8;
            continue;
        }
        for (const size_t end = std::min(i + 8, n); i < end; ++i) {
            if ((tickIdle_[i] & skip) != 0) continue;
            Component* c = ticks_[i];
            // The dense byte is a quick filter; these tests have the last word, as a component
            // earlier in the pass may have changed this one.
            if (c == nullptr || !c->started_ || !c->enabled_ || c->destroying_ ||
                !c->object_->activeInHierarchy_)
                continue;
            SafeCall(c, method, [&] { call(c); });
            // A component destroyed by its own tick has left the list already.
            if (ticks_[i] == c && (c->idleTicks_ & idleBit) != 0) tickIdle_[i] |= idleBit;
        }
    }
}

void Engine::RunStarts() {
    if (pendingStart_.empty()) return;
    // The two lists trade places every frame, so neither gives its storage up.
    std::vector<PendingStart>& pending = startScratch_;
    pending.clear();
    pending.swap(pendingStart_);
    // The list that takes the next queue gets the room this one grew to (a level's showing), so
    // that a frame of play enabling as many finds it in whichever list is queuing.
    if (pendingStart_.capacity() < pending.capacity()) pendingStart_.reserve(pending.capacity());
    // Queued in the order they were enabled; they start in creation order.
    const auto bySerial = [](const PendingStart& a, const PendingStart& b) {
        return a.serial < b.serial;
    };
    if (!std::is_sorted(pending.begin(), pending.end(), bySerial))
        std::sort(pending.begin(), pending.end(), bySerial);
    // Serials up to nextSerial_ existed when the pass began, and QueueStart lets only those join
    // it.
    startingBefore_ = nextSerial_ + 1;
    // The cursor is a member so that QueueStart can see how far the pass is. The size is read
    // afresh because it may insert behind the cursor.
    for (startCursor_ = 0; startCursor_ < pending.size(); ++startCursor_) {
        auto* c = static_cast<Component*>(detail::Resolve(pending[startCursor_].component));
        // One that is not ready now is queued again by its next OnEnable.
        if (c == nullptr || c->started_ || !c->created_ || !c->isActiveAndEnabled()) continue;
        // Set before Start, so a Start that disables and enables its component doesn't queue it
        // again.
        c->started_ = true;
        SetTicksOff(*c, false);
        SafeCall(c, "Start", [&] { c->Start(); });
    }
    startingBefore_ = 0;
}

void Engine::RunFixedSteps() {
    const double fixed = time.fixedDeltaTime;
    // Game time is saved up and spent in whole steps: with steps of 0.02, a frame of 0.05 runs two
    // and carries 0.01 over.
    fixedAccumulator_ += time.deltaTime;
    // Bounds the catching up. A maximum delta of 0.25 with steps of 0.02 allows 13 + 1 = 14 steps.
    int maxSteps = static_cast<int>(std::ceil(time.maximumDeltaTime / fixed)) + 1;
    // The small tolerance stops rounding in the sum from putting off a step that is due.
    while (fixedAccumulator_ >= fixed * (1.0 - 1e-6) && maxSteps-- > 0) {
        fixedAccumulator_ -= fixed;
        time.fixedTime += fixed;
        time.inFixedStep = true;
        ForEachTicking("FixedUpdate", Component::kIdleFixedUpdate,
                       [](Component* c) { c->FixedUpdate(); });
        // Services step after the components' FixedUpdate, so they see what it changed in the same
        // step.
        ForEachService([&](Service& s) {
            SafeCall(nullptr, "physics step", [&] { s.OnFixedStep(static_cast<float>(fixed)); });
        });
        time.inFixedStep = false;
    }
    // With the allowance used up the time left over is dropped, so a slow frame doesn't burden the
    // next ones.
    if (maxSteps <= 0) fixedAccumulator_ = 0;
}

void Engine::Step(double dt) {
    if (tCurrent != this) MakeCurrent();
    if (dt < 0) dt = 0;
    clock_->OnStep(dt);
    time.unscaledDeltaTime = static_cast<float>(dt);
    // While capturing, a frame advances the game by a fixed amount, 1/30 second at 30, however
    // long it really took. Otherwise long frames are cut: 0.5 seconds with a maximum of 0.1 and a
    // timeScale of 2 gives a deltaTime of 0.2.
    double gameDt = time.captureFramerate > 0
                        ? 1.0 / time.captureFramerate
                        : std::min(dt, static_cast<double>(time.maximumDeltaTime));
    time.deltaTime = static_cast<float>(gameDt * time.timeScale);
    time.time += time.deltaTime;
    // Takes the full real delta, without the cap or the time scale.
    time.unscaledTime += dt;
    ++time.frameCount;

    // Runs one stage over the services; the member pointer says which callback, and the name
    // labels it for SafeCall.
    auto phase = [&](const char* name, void (Service::*fn)()) {
        ForEachService([&](Service& s) { SafeCall(nullptr, name, [&] { (s.*fn)(); }); });
    };
    phase("input", &Service::OnInput);                                                    // 1
    RunStarts();                                                                          // 2
    RunFixedSteps();                                                                      // 3
    phase("input notifications", &Service::OnInputNotify);                                // 4
    ForEachTicking("Update", Component::kIdleUpdate, [](Component* c) { c->Update(); });  // 5
    routines_->RunFrame();                                                                // 6
    phase("tweens", &Service::OnTweens);                                                  // 7
    ForEachTicking("LateUpdate", Component::kIdleLateUpdate,
                   [](Component* c) { c->LateUpdate(); });  // 8
    phase("late tick", &Service::OnLateTick);
    // Comes after the late tick, so what was destroyed during the frame still took part in it, but
    // is gone before OnGUI and rendering.
    FlushDestroyQueue();  // 9
    FlushGraveyard();
    phase("overlay", &Service::OnBeginOverlay);  // 10
    ForEachTicking("OnGUI", Component::kIdleOnGUI, [](Component* c) { c->OnGUI(); });
    phase("render", &Service::OnRender);
    routines_->RunEndOfFrame();  // 11
    phase("end of frame", &Service::OnEndOfFrame);
}

}  // namespace engine
