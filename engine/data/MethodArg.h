/*
 * Carries one argument between typed C++ code and untyped data calls. ArgKindOf gives the kind of
 * a parameter type at compile time, ToArg packs a value into the variant, and FromArg unpacks it
 * as the parameter's type or returns nothing when the kinds do not fit.
 */
#pragma once
// The argument of a method called from data: none, or one flag, int, float, string, 3-vector or
// scene object.
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {

// Listed in the order of the variant's alternatives below, which KindOf maps by index.
enum class ArgKind { None, Flag, Int, Float, String, Vector, Object };

using MethodArg =
    std::variant<std::monostate, bool, int, float, std::string, Vec3, Ref<SceneObject>>;

const char* ArgKindName(ArgKind k);
ArgKind KindOf(const MethodArg& a);

// Strips const and references first, so const std::string& counts as a string. An unsupported type
// stops the build, but only when the template is used with it.
template <class A>
constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<A>;
    // Tested before the integers, because bool is an integral type too and would become an Int.
    if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Flag;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
        return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<D>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return ArgKind::String;
    else if constexpr (std::is_same_v<D, Vec3>)
        return ArgKind::Vector;
    else if constexpr (std::is_same_v<D, SceneObject*> || std::is_same_v<D, Ref<SceneObject>>)
        return ArgKind::Object;
    else
        static_assert(sizeof(D) == 0, "unsupported method argument type");
}

// Wraps a raised argument.
template <class A>
MethodArg ToArg(const A& a) {
    using D = std::remove_cvref_t<A>;
    // Every integer and enum is stored as int and every floating type as float, so wider values
    // are narrowed here.
    if constexpr (std::is_same_v<D, bool>)
        return MethodArg(a);
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
        return MethodArg(static_cast<int>(a));
    else if constexpr (std::is_floating_point_v<D>)
        return MethodArg(static_cast<float>(a));
    else if constexpr (std::is_same_v<D, std::string_view>)
        return MethodArg(std::string(a));
    else if constexpr (std::is_same_v<D, SceneObject*>)
        return MethodArg(Ref<SceneObject>(a));
    else
        return MethodArg(a);
}

// Converts an argument to a parameter type; ints and floats convert to each other.
template <class A>
std::optional<std::remove_cvref_t<A>> FromArg(const MethodArg& a) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) {
        if (auto* b = std::get_if<bool>(&a)) return *b;
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        if (auto* i = std::get_if<int>(&a)) return static_cast<D>(*i);
        // The fraction is dropped toward zero: 2.7 gives 2 and -2.7 gives -2.
        if (auto* f = std::get_if<float>(&a)) return static_cast<D>(static_cast<int>(*f));
    } else if constexpr (std::is_floating_point_v<D>) {
        if (auto* f = std::get_if<float>(&a)) return static_cast<D>(*f);
        if (auto* i = std::get_if<int>(&a)) return static_cast<D>(*i);
    } else if constexpr (std::is_same_v<D, std::string>) {
        if (auto* s = std::get_if<std::string>(&a)) return *s;
    } else if constexpr (std::is_same_v<D, Vec3>) {
        if (auto* v = std::get_if<Vec3>(&a)) return *v;
    } else if constexpr (std::is_same_v<D, SceneObject*>) {
        // The reference is resolved at this point, when the argument is unpacked, not when it was
        // stored.
        if (auto* r = std::get_if<Ref<SceneObject>>(&a)) return r->Get();
    } else if constexpr (std::is_same_v<D, Ref<SceneObject>>) {
        if (auto* r = std::get_if<Ref<SceneObject>>(&a)) return *r;
    }
    // Reached when the held kind does not fit, for instance a flag for an int parameter or no
    // argument at all.
    return std::nullopt;
}

// Whether a value of kind from can be passed to a parameter of kind to.
bool ArgConvertible(ArgKind from, ArgKind to);

}  // namespace engine
