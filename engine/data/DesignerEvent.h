#pragma once
// Designer-bound events: listeners wired in data files (target object, component type, method
// name, and a fixed argument or the raised one) and listeners added in code. Raising calls the
// wired listeners in order, then the code listeners in order; a listener whose target is gone is
// skipped, and one that throws is logged without stopping the rest.
//
// In files: "onWin": [{"target": {"ref": "door"}, "component": "Door", "method": "Open"},
//                     {"target": {"ref": "label"}, "component": "Label", "method": "SetText",
//                      "argument": "won"}]
// A listener without "argument" passes the raised argument (when its method takes one).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/data/MethodArg.h"

namespace engine {

// One wired listener.
struct PersistentListener {
    Ref<SceneObject> target;
    std::string component;
    std::string method;
    std::optional<MethodArg> argument;  // fixed argument; none passes the raised one
    bool operator==(const PersistentListener&) const = default;
};

namespace detail {
// Calls one wired listener with the raised argument (monostate when the event has none).
void CallPersistent(const PersistentListener& l, const MethodArg& raised);
}  // namespace detail

template <class... A>
class DesignerEvent {
    static_assert(sizeof...(A) <= 1, "a designer event has no argument or one");

public:
    // Adds a code listener; returns a token for RemoveListener.
    uint64_t AddListener(std::function<void(A...)> fn) { return code_.Subscribe(std::move(fn)); }
    // Adds a code listener bound to owner: skipped once the owner is destroyed.
    template <class C, class M>
    void AddListener(C* owner, M method) {
        code_.Subscribe(owner, method);
    }
    void RemoveListener(uint64_t token) { code_.Unsubscribe(token); }
    template <class C, class M>
    void RemoveListener(C* owner, M method) {
        code_.Unsubscribe(owner, method);
    }
    // Removes the code listeners; wired listeners stay.
    void RemoveAllListeners() { code_.Clear(); }

    void Invoke(A... args) {
        if (!persistent.empty()) {
            MethodArg raised;
            if constexpr (sizeof...(A) == 1) raised = ToArg(args...);
            // The list as it was when raised, held for the raise: listeners may change it.
            TakeSnapshot();
            const std::shared_ptr<const List> wired = wired_;
            for (const PersistentListener& l : *wired) detail::CallPersistent(l, raised);
        }
        code_.Invoke(args...);
    }
    void operator()(A... args) { Invoke(args...); }

    size_t codeListenerCount() const { return code_.size(); }

    // Wired in data; copied with the component (code listeners are not).
    std::vector<PersistentListener> persistent;

    // Copies the wired listeners for the raises to share, unless the copy is up to date. Reading
    // and copying the event do it, at load: a raise then allocates nothing unless the list was
    // changed since.
    void TakeSnapshot() {
        if (persistent.empty()) {
            wired_.reset();
        } else if (!wired_ || *wired_ != persistent) {
            wired_ = std::make_shared<const List>(persistent);
        }
    }

    DesignerEvent() = default;
    // A copy shares the original's snapshot.
    DesignerEvent(const DesignerEvent& o) : persistent(o.persistent), wired_(o.wired_) {}
    DesignerEvent& operator=(const DesignerEvent& o) {
        persistent = o.persistent;
        wired_ = o.wired_;
        return *this;
    }

    static constexpr ArgKind kArg = [] {
        if constexpr (sizeof...(A) == 0) {
            return ArgKind::None;
        } else {
            return (ArgKindOf<A>(), ...);
        }
    }();

private:
    using List = std::vector<PersistentListener>;
    std::shared_ptr<const List> wired_;  // shared by raises and copies; never changed in place
    Event<A...> code_;
};

}  // namespace engine
