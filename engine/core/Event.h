#pragma once
// Multicast events: handlers run in subscription order over a snapshot taken when the event is
// raised. A handler bound to an engine object is skipped, and dropped, once that object is gone.
// A throwing handler is logged and does not stop the others.
#include <array>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

namespace detail {
void LogHandlerFailure(const std::string& owner, const char* what);
}

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    // Bound to owner: removed with Unsubscribe(owner, method), skipped once owner is destroyed.
    template <class C, class M>
    void Subscribe(C* owner, M method) {
        Listener l;
        l.Bind(owner);
        l.SetKey(method);
        l.fn = [owner, method](Args... a) { (owner->*method)(a...); };
        Add(std::move(l));
    }
    template <class C, class M>
    void Unsubscribe(C* owner, M method) {
        Listener probe;
        probe.SetKey(method);
        RemoveIf(
            [&](const Listener& l) {
                return l.ownerPtr == static_cast<const void*>(owner) && l.key == probe.key;
            },
            true);
    }
    // A function bound to an owner's lifetime; returns a token for Unsubscribe.
    template <class C>
    uint64_t Subscribe(C* owner, Fn fn) {
        Listener l;
        l.Bind(owner);
        l.fn = std::move(fn);
        return Add(std::move(l));
    }
    // An unowned function; returns a token for Unsubscribe.
    uint64_t Subscribe(Fn fn) {
        Listener l;
        l.fn = std::move(fn);
        l.ownerName = "listener";
        return Add(std::move(l));
    }
    void Unsubscribe(uint64_t token) {
        RemoveIf([&](const Listener& l) { return l.token == token; }, true);
    }
    void UnsubscribeAll(const void* owner) {
        RemoveIf([&](const Listener& l) { return l.ownerPtr == owner; }, false);
    }
    void Clear() { list_.reset(); }
    size_t size() const { return list_ ? list_->size() : 0; }
    bool empty() const { return size() == 0; }

    void Invoke(Args... args) {
        std::shared_ptr<const std::vector<Listener>> snapshot = list_;
        if (!snapshot) return;
        bool sawDead = false;
        for (const Listener& l : *snapshot) {
            if (l.hasOwner && detail::Resolve(l.owner) == nullptr) {
                sawDead = true;
                continue;
            }
            try {
                l.fn(args...);
            } catch (const std::exception& e) {
                detail::LogHandlerFailure(l.ownerName, e.what());
            } catch (...) {
                detail::LogHandlerFailure(l.ownerName, "unknown exception");
            }
        }
        if (sawDead) {
            RemoveIf(
                [](const Listener& l) { return l.hasOwner && detail::Resolve(l.owner) == nullptr; },
                false);
        }
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    struct Listener {
        Handle owner;
        bool hasOwner = false;
        const void* ownerPtr = nullptr;
        std::string ownerName;
        std::array<unsigned char, 16> key{};
        uint64_t token = 0;
        Fn fn;

        template <class C>
        void Bind(C* o) {
            ownerPtr = static_cast<const void*>(o);
            ownerName = TypeNameOf<C>();
            if constexpr (std::is_base_of_v<Object, C>) {
                owner = static_cast<const Object*>(o)->handle();
                hasOwner = static_cast<bool>(owner);
            }
        }
        template <class M>
        void SetKey(M m) {
            static_assert(sizeof(M) <= 16, "member pointer too large");
            std::memcpy(key.data(), &m, sizeof(M));
        }
    };

    uint64_t Add(Listener l) {
        l.token = ++nextToken_;
        auto next = list_ ? std::make_shared<std::vector<Listener>>(*list_)
                          : std::make_shared<std::vector<Listener>>();
        next->push_back(std::move(l));
        list_ = std::move(next);
        return nextToken_;
    }
    template <class P>
    void RemoveIf(P pred, bool firstOnly) {
        if (!list_) return;
        auto next = std::make_shared<std::vector<Listener>>();
        next->reserve(list_->size());
        bool removed = false;
        for (const Listener& l : *list_) {
            if ((!firstOnly || !removed) && pred(l)) {
                removed = true;
                continue;
            }
            next->push_back(l);
        }
        if (removed) list_ = std::move(next);
    }

    std::shared_ptr<const std::vector<Listener>> list_;
    uint64_t nextToken_ = 0;
};

}  // namespace engine
