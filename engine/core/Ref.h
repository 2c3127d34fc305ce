#pragma once
// Generation-checked weak references to engine objects. A Ref tests empty once its target is
// destroyed; dereferencing an empty Ref throws MissingReference, which the engine catches and
// logs around every callback it makes.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/TypeName.h"

namespace engine {

class Object;

struct Handle {
    uint32_t index = 0;  // 0 is null
    uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
    explicit operator bool() const { return index != 0; }
};

class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& type)
        : std::runtime_error("MissingReference: the " + type +
                             " is missing or has been destroyed, but it is still being accessed") {}
};

namespace detail {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
};

// The slot table of the engine current on this thread.
struct ObjectTable {
    std::vector<Slot> slots{Slot{}};
    std::vector<uint32_t> free;
};

// Out of line on purpose: GCC 12 miscompiles thread-local reads inlined into coroutines.
ObjectTable* CurrentTable() noexcept;
void SetCurrentTable(ObjectTable* t) noexcept;

inline Object* Resolve(Handle h) {
    ObjectTable* t = CurrentTable();
    if (t == nullptr || h.index == 0 || h.index >= t->slots.size()) return nullptr;
    const Slot& s = t->slots[h.index];
    return s.generation == h.generation ? s.object : nullptr;
}

}  // namespace detail

// Base of everything a Ref can point at: scene objects and components.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    Handle handle() const { return handle_; }
    // False once destroyed (also during the destruction calls that follow DestroyImmediate).
    bool IsAlive() const { return detail::Resolve(handle_) == this; }

private:
    friend class Engine;
    Handle handle_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : h_(p ? static_cast<const Object*>(p)->handle() : Handle{}) {}
    Ref(T& p) : h_(static_cast<const Object&>(p).handle()) {}
    template <class U>
    requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>) Ref(const Ref<U>& o)
        : h_(o.handle()) {}

    // Null when empty.
    T* Get() const { return static_cast<T*>(detail::Resolve(h_)); }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return h_ == o.h_; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }

    Handle handle() const { return h_; }
    void Reset() { h_ = {}; }

    // A Ref of a derived type; empty when the target is not a U.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }
    static Ref FromHandle(Handle h) {
        Ref r;
        r.h_ = h;
        return r;
    }

private:
    T* Checked() const {
        T* p = Get();
        if (p == nullptr) throw MissingReference(TypeNameOf<T>());
        return p;
    }
    Handle h_;
};

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    size_t operator()(const engine::Ref<T>& r) const noexcept {
        return std::hash<uint64_t>()((uint64_t(r.handle().index) << 32) | r.handle().generation);
    }
};
