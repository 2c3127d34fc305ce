#pragma once
// Multicast events: handlers run in subscription order over a snapshot taken when the event is
// raised. A handler bound to an engine object is skipped, and dropped, once that object is gone,
// so an owner never needs to unsubscribe on its destruction. A throwing handler is logged and does
// not stop the others.
//
//   gc.OnGameWin.Subscribe(this, &Hud::ShowWin);                 // a method of the owner
//   gc.OnMoneyChanged.Subscribe(this, [this](int m) { Show(m); });  // a callable bound to it
//   auto announce = gc.OnNewLevelLoaded.Snapshot();  // today's subscribers, raised later
#include <algorithm>
#include <array>
#include <concepts>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

namespace detail {
void LogHandlerFailure(const std::string& owner, const char* what);

inline const std::string& UnownedListenerName() {
    static const std::string name = "listener";
    return name;
}

template <class... Args>
struct EventListener {
    Handle owner;
    bool hasOwner = false;
    const void* ownerPtr = nullptr;
    const std::string& (*ownerName)() = &UnownedListenerName;
    std::array<unsigned char, 16> key{};
    uint64_t token = 0;
    // A method of the owner is called through method (its pointer kept in key), which needs no
    // heap as a std::function holding the owner and a 16-byte member pointer would; any other
    // callable is held in fn.
    void (*method)(const EventListener&, Args...) = nullptr;
    std::function<void(Args...)> fn;

    bool Dead() const { return hasOwner && Resolve(owner) == nullptr; }
};

// Calls the live listeners of list in order; true when one had a destroyed owner.
template <class... Args, class... Passed>
bool CallListeners(const std::vector<EventListener<Args...>>& list, Passed&&... args) {
    bool sawDead = false;
    for (const EventListener<Args...>& l : list) {
        if (l.Dead()) {
            sawDead = true;
            continue;
        }
        try {
            if (l.method != nullptr)
                l.method(l, args...);
            else
                l.fn(args...);
        } catch (const std::exception& e) {
            LogHandlerFailure(l.ownerName(), e.what());
        } catch (...) {
            LogHandlerFailure(l.ownerName(), "unknown exception");
        }
    }
    return sawDead;
}
}  // namespace detail

// The subscribers of an event at one moment, to be raised later: subscriptions made after it was
// taken are not in it, and handlers whose owners have been destroyed meanwhile are skipped.
// Cheap to copy (shared); keeps no reference to the event itself.
template <class... Args>
class EventSnapshot {
public:
    EventSnapshot() = default;
    void Invoke(Args... args) const {
        if (list_) detail::CallListeners(*list_, args...);
    }
    void operator()(Args... args) const { Invoke(args...); }
    // Handlers that would still run.
    size_t size() const {
        size_t n = 0;
        if (list_)
            for (const auto& l : *list_) n += l.Dead() ? 0 : 1;
        return n;
    }

private:
    template <class...>
    friend class Event;
    using List = std::vector<detail::EventListener<Args...>>;
    explicit EventSnapshot(std::shared_ptr<const List> l) : list_(std::move(l)) {}
    std::shared_ptr<const List> list_;
};

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    // A method of owner: removed with Unsubscribe(owner, method), skipped once owner is destroyed.
    template <class C, class M>
    requires std::is_member_function_pointer_v<M>
    void Subscribe(C* owner, M method) {
        Listener l;
        Bind(l, owner);
        SetKey(l, method);
        l.method = [](const Listener& self, Args... a) {
            M m;
            std::memcpy(&m, self.key.data(), sizeof(M));
            (static_cast<C*>(const_cast<void*>(self.ownerPtr))->*m)(a...);
        };
        Add(std::move(l));
    }
    template <class C, class M>
    requires std::is_member_function_pointer_v<M>
    void Unsubscribe(C* owner, M method) {
        Listener probe;
        SetKey(probe, method);
        RemoveIf(
            [&](const Listener& l) {
                return l.ownerPtr == static_cast<const void*>(owner) && l.key == probe.key;
            },
            true);
    }
    // A callable bound to owner's lifetime; returns a token for Unsubscribe.
    template <class C, class F>
    requires(!std::is_member_function_pointer_v<std::decay_t<F>> &&
             std::is_invocable_v<std::decay_t<F>&, Args...>) uint64_t Subscribe(C* owner, F&& fn) {
        Listener l;
        Bind(l, owner);
        l.fn = std::forward<F>(fn);
        return Add(std::move(l));
    }
    // An unowned callable, never dropped by itself; returns a token for Unsubscribe.
    uint64_t Subscribe(Fn fn) {
        Listener l;
        l.fn = std::move(fn);
        return Add(std::move(l));
    }
    void Unsubscribe(uint64_t token) {
        RemoveIf([&](const Listener& l) { return l.token == token; }, true);
    }
    void UnsubscribeAll(const void* owner) {
        RemoveIf([&](const Listener& l) { return l.ownerPtr == owner; }, false);
    }
    void Clear() { list_.reset(); }
    // Subscriptions that would run: those of destroyed owners are not counted.
    size_t size() const {
        size_t n = 0;
        if (list_)
            for (const Listener& l : *list_) n += l.Dead() ? 0 : 1;
        return n;
    }
    bool empty() const { return size() == 0; }

    // The present subscribers, for an announcement made later to them alone.
    EventSnapshot<Args...> Snapshot() const { return EventSnapshot<Args...>(list_); }

    void Invoke(Args... args) {
        std::shared_ptr<const List> snapshot = list_;
        if (!snapshot) return;
        const bool sawDead = detail::CallListeners(*snapshot, args...);
        snapshot.reset();  // lets the removal below work in place
        if (sawDead) RemoveIf([](const Listener& l) { return l.Dead(); }, false);
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    using Listener = detail::EventListener<Args...>;
    using List = std::vector<Listener>;

    template <class C>
    static void Bind(Listener& l, C* o) {
        l.ownerPtr = static_cast<const void*>(o);
        l.ownerName = &TypeNameOf<C>;
        if constexpr (std::is_base_of_v<Object, C>) {
            l.owner = static_cast<const Object*>(o)->handle();
            l.hasOwner = static_cast<bool>(l.owner);
        }
    }
    template <class M>
    static void SetKey(Listener& l, M m) {
        static_assert(sizeof(M) <= 16, "member pointer too large");
        std::memcpy(l.key.data(), &m, sizeof(M));
    }

    // The list to change: copied first only while a raise or a snapshot still reads it. It starts
    // with room for a few subscribers, and a copy keeps the room of the list it copies, so that
    // the components that join as they first show do not grow it in the middle of play.
    List& Writable() {
        if (!list_) {
            list_ = std::make_shared<List>();
            list_->reserve(kFirstRoom);
        } else if (list_.use_count() > 1) {
            auto copy = std::make_shared<List>();
            copy->reserve(list_->capacity());
            copy->assign(list_->begin(), list_->end());
            list_ = std::move(copy);
        }
        return *list_;
    }
    static constexpr size_t kFirstRoom = 8;
    uint64_t Add(Listener l) {
        l.token = ++nextToken_;
        Writable().push_back(std::move(l));
        return nextToken_;
    }
    template <class P>
    void RemoveIf(P pred, bool firstOnly) {
        if (!list_) return;
        auto it = list_->begin();
        for (; it != list_->end(); ++it)
            if (pred(*it)) break;
        if (it == list_->end()) return;
        const auto at = it - list_->begin();
        List& list = Writable();
        if (firstOnly) {
            list.erase(list.begin() + at);
        } else {
            list.erase(std::remove_if(list.begin() + at, list.end(), pred), list.end());
        }
    }

    std::shared_ptr<List> list_;
    uint64_t nextToken_ = 0;
};

}  // namespace engine
