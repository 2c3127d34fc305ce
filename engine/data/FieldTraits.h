#pragma once
// How each kind of field value is read from JSON, written to JSON and re-pointed after a copy.
// FieldTraits<T> has: static Json Write(const T&, const WriteContext&);
// static void Read(T&, const Json&, ReadContext&) (adds errors, leaves the value as it was on
// error); static void Remap(T&, const Remapper&). Specialise it for new value kinds.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Context.h"
#include "engine/data/EnumReflector.h"

namespace engine {

// The name of a JSON value's kind, for messages ("a string", "an array", ...).
const char* JsonKindName(const Json& v);
// "expected <what>, got <kind>".
void ExpectedError(ReadContext& c, std::string_view what, const Json& v);

// Floats are written with the fewest digits that read back to the same float.
Json WriteFloat(double v, bool isFloat);
// A number, or "Infinity", "-Infinity" and "NaN" where c allows them (not in files); false
// (after an error) otherwise.
bool ReadNumber(const Json& v, ReadContext& c, double& out);
// The same into a float; a finite number beyond the float range is an error, not an infinity.
bool ReadFloat(const Json& v, ReadContext& c, float& out);

template <>
struct FieldTraits<bool> {
    static Json Write(const bool& v, const WriteContext&) { return v; }
    static void Read(bool& v, const Json& j, ReadContext& c) {
        if (j.is_boolean()) {
            v = j.get<bool>();
        } else {
            ExpectedError(c, "true or false", j);
        }
    }
    static void Remap(bool&, const Remapper&) {}
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static Json Write(const T& v, const WriteContext&) { return v; }
    static void Read(T& v, const Json& j, ReadContext& c) {
        using L = std::numeric_limits<T>;
        if (j.is_number_integer() || j.is_number_unsigned()) {
            bool fits =
                j.is_number_unsigned()
                    ? j.get<uint64_t>() <= uint64_t(L::max())
                    : (j.get<int64_t>() >= int64_t(L::min()) &&
                       (j.get<int64_t>() < 0 || uint64_t(j.get<int64_t>()) <= uint64_t(L::max())));
            if (fits) {
                v = j.is_number_unsigned() ? T(j.get<uint64_t>()) : T(j.get<int64_t>());
                return;
            }
            c.Error("integer " + j.dump() + " is out of range");
            return;
        }
        if (j.is_number_float()) {
            double d = j.get<double>();
            if (std::floor(d) == d && d >= double(L::min()) && d <= double(L::max())) {
                v = T(d);
                return;
            }
        }
        ExpectedError(c, "an integer", j);
    }
    static void Remap(T&, const Remapper&) {}
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static Json Write(const T& v, const WriteContext&) {
        return WriteFloat(v, std::is_same_v<T, float>);
    }
    static void Read(T& v, const Json& j, ReadContext& c) {
        if constexpr (std::is_same_v<T, float>) {
            ReadFloat(j, c, v);
        } else {
            double d = 0;
            if (ReadNumber(j, c, d)) v = T(d);
        }
    }
    static void Remap(T&, const Remapper&) {}
};

template <>
struct FieldTraits<std::string> {
    static Json Write(const std::string& v, const WriteContext&) { return v; }
    static void Read(std::string& v, const Json& j, ReadContext& c) {
        if (j.is_string()) {
            v = j.get<std::string>();
        } else {
            ExpectedError(c, "a string", j);
        }
    }
    static void Remap(std::string&, const Remapper&) {}
};

// Fixed-size float tuples: [x, y, ...] or {"x": .., "y": ..}.
bool ReadFloats(const Json& j, ReadContext& c, float* out, int n, const char* const* names,
                int minCount);
Json WriteFloats(const float* v, int n);
// A vector of n components: [x, y, ...], or {"x": .., "y": .., ...} when w asks for objects.
Json WriteVector(const float* v, int n, const WriteContext& w);

template <>
struct FieldTraits<Vec2> {
    static Json Write(const Vec2& v, const WriteContext& w) { return WriteVector(&v.x, 2, w); }
    static void Read(Vec2& v, const Json& j, ReadContext& c);
    static void Remap(Vec2&, const Remapper&) {}
};
template <>
struct FieldTraits<Vec3> {
    static Json Write(const Vec3& v, const WriteContext& w) { return WriteVector(&v.x, 3, w); }
    static void Read(Vec3& v, const Json& j, ReadContext& c);
    static void Remap(Vec3&, const Remapper&) {}
};
template <>
struct FieldTraits<Vec4> {
    static Json Write(const Vec4& v, const WriteContext& w) { return WriteVector(&v.x, 4, w); }
    static void Read(Vec4& v, const Json& j, ReadContext& c);
    static void Remap(Vec4&, const Remapper&) {}
};
// Rotations are Euler angles in degrees in files.
template <>
struct FieldTraits<Quat> {
    static Json Write(const Quat& v, const WriteContext&);
    static void Read(Quat& v, const Json& j, ReadContext& c);
    static void Remap(Quat&, const Remapper&) {}
};
// [r, g, b] or [r, g, b, a] or {"r": .., "g": .., "b": .., "a": ..}; alpha defaults to 1.
template <>
struct FieldTraits<Color> {
    static Json Write(const Color& v, const WriteContext&);
    static void Read(Color& v, const Json& j, ReadContext& c);
    static void Remap(Color&, const Remapper&) {}
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static Json Write(const std::vector<T>& v, const WriteContext& w) {
        Json out = Json::array();
        for (const T& e : v) out.push_back(FieldTraits<T>::Write(e, w));
        return out;
    }
    static void Read(std::vector<T>& v, const Json& j, ReadContext& c) {
        if (!j.is_array()) {
            ExpectedError(c, "an array", j);
            return;
        }
        size_t before = c.errors.size();
        std::vector<T> next(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Step s(c, i);
            FieldTraits<T>::Read(next[i], j[i], c);
        }
        if (c.errors.size() == before) v = std::move(next);
    }
    static void Remap(std::vector<T>& v, const Remapper& m) {
        for (T& e : v) FieldTraits<T>::Remap(e, m);
    }
};

template <class T, size_t N>
struct FieldTraits<std::array<T, N>> {
    static Json Write(const std::array<T, N>& v, const WriteContext& w) {
        Json out = Json::array();
        for (const T& e : v) out.push_back(FieldTraits<T>::Write(e, w));
        return out;
    }
    static void Read(std::array<T, N>& v, const Json& j, ReadContext& c) {
        if (!j.is_array() || j.size() != N) {
            ExpectedError(c, "an array of " + std::to_string(N) + " values", j);
            return;
        }
        for (size_t i = 0; i < N; ++i) {
            ReadContext::Step s(c, i);
            FieldTraits<T>::Read(v[i], j[i], c);
        }
    }
    static void Remap(std::array<T, N>& v, const Remapper& m) {
        for (T& e : v) FieldTraits<T>::Remap(e, m);
    }
};

template <class M>
struct StringMapTraits {
    using T = typename M::mapped_type;
    static Json Write(const M& v, const WriteContext& w) {
        Json out = Json::object();
        if constexpr (std::is_same_v<M, std::map<std::string, T>>) {
            for (const auto& [k, e] : v) out[k] = FieldTraits<T>::Write(e, w);
        } else {
            // Sorted, so the text does not depend on hashing.
            std::map<std::string, const T*> sorted;
            for (const auto& [k, e] : v) sorted[k] = &e;
            for (const auto& [k, e] : sorted) out[k] = FieldTraits<T>::Write(*e, w);
        }
        return out;
    }
    static void Read(M& v, const Json& j, ReadContext& c) {
        if (!j.is_object()) {
            ExpectedError(c, "an object", j);
            return;
        }
        size_t before = c.errors.size();
        M next;
        for (auto it = j.begin(); it != j.end(); ++it) {
            ReadContext::Step s(c, it.key());
            FieldTraits<T>::Read(next[it.key()], it.value(), c);
        }
        if (c.errors.size() == before) v = std::move(next);
    }
    static void Remap(M& v, const Remapper& m) {
        for (auto& [k, e] : v) FieldTraits<T>::Remap(e, m);
    }
};
template <class T>
struct FieldTraits<std::map<std::string, T>> : StringMapTraits<std::map<std::string, T>> {};
template <class T>
struct FieldTraits<std::unordered_map<std::string, T>>
    : StringMapTraits<std::unordered_map<std::string, T>> {};

namespace detail {
// The registered type name of c, or null.
const std::string* ReflectedName(const Component& c);
// The first component on o of the registered type name; null after an error.
Component* NamedComponent(SceneObject& o, const Json& name, ReadContext& c);
}  // namespace detail

// References: {"ref": "<id>"} or null. The field's type decides what is meant: the object, its
// transform, or the first component of that type on it. A component reference may name the
// component's type, {"ref": "<id>", "component": "Probe"}, to mean another one than the first
// (so a Ref<Component> can point past the transform); such references are written that way.
template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static Json Write(const Ref<T>& v, const WriteContext& w) {
        T* t = v.Get();
        if (t == nullptr) return nullptr;
        if constexpr (std::is_same_v<T, SceneObject>) {
            return w.WriteRef(t);
        } else {
            Json j = w.WriteRef(&t->sceneObject());
            if constexpr (!std::is_same_v<T, Transform>) {
                const std::string* name = detail::ReflectedName(*t);
                if (t->sceneObject().template GetComponent<T>() != t && name != nullptr)
                    j["component"] = *name;
            }
            return j;
        }
    }
    static void Read(Ref<T>& v, const Json& j, ReadContext& c) {
        constexpr bool kNamed = !std::is_same_v<T, SceneObject> && !std::is_same_v<T, Transform>;
        const bool named = kNamed && j.is_object() && j.contains("component");
        SceneObject* o = nullptr;
        if (named) {
            Json bare = j;
            bare.erase("component");
            if (!c.ReadRef(bare, o)) return;
        } else if (!c.ReadRef(j, o)) {
            return;
        }
        if (o == nullptr) {
            v.Reset();
            return;
        }
        if constexpr (std::is_same_v<T, SceneObject>) {
            v = Ref<T>(o);
        } else if constexpr (std::is_same_v<T, Transform>) {
            v = Ref<T>(&o->transform());
        } else {
            if (named) {
                ReadContext::Step s(c, "component");
                Component* found = detail::NamedComponent(*o, j["component"], c);
                if (found == nullptr) return;
                T* comp = dynamic_cast<T*>(found);
                if (comp == nullptr) {
                    c.Error("the " + *detail::ReflectedName(*found) + " component is not a " +
                            TypeNameOf<T>());
                    return;
                }
                v = Ref<T>(comp);
                return;
            }
            T* comp = o->GetComponent<T>();
            if (comp == nullptr) {
                c.Error("object '" + o->name + "' has no " + TypeNameOf<T>() + " component");
                return;
            }
            v = Ref<T>(comp);
        }
    }
    static void Remap(Ref<T>& v, const Remapper& m) { m.Apply(v); }
};

// Enums are written by name and read by name or number (EnumReflector.h names them).
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    static Json Write(const E& v, const WriteContext&) {
        for (const auto& e : detail::EnumEntries<E>())
            if (e.value == v) return e.name;
        return static_cast<int64_t>(v);
    }
    static void Read(E& v, const Json& j, ReadContext& c) {
        const auto& entries = detail::EnumEntries<E>();
        if (j.is_string()) {
            for (const auto& e : entries) {
                if (e.name == j.get_ref<const std::string&>()) {
                    v = e.value;
                    return;
                }
            }
            std::string names;
            for (const auto& e : entries) names += (names.empty() ? "" : ", ") + e.name;
            c.Error("unknown " + TypeNameOf<E>() + " value " + j.dump() +
                    (names.empty() ? "" : " (expected one of " + names + ")"));
            return;
        }
        if (j.is_number_integer() || j.is_number_unsigned()) {
            U u{};
            FieldTraits<U>::Read(u, j, c);
            v = static_cast<E>(u);
            return;
        }
        ExpectedError(c, "a " + TypeNameOf<E>() + " name or number", j);
    }
    static void Remap(E&, const Remapper&) {}
};

}  // namespace engine
