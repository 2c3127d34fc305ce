#pragma once
// The names of an enum's values for data files, apart from the reflection and its JSON, so that
// a header can name the values of its enums with ENGINE_ENUM and stay light.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Enums in data files are written by name and read by name or number. Name them with ENGINE_ENUM
// (or a ReflectEnum(EnumReflector<E>&) function found by argument lookup); unnamed enums use
// numbers.
template <class E>
class EnumReflector {
public:
    void Value(std::string_view name, E value) { entries.push_back({std::string(name), value}); }
    // Names from the text of a comma-separated list (used by ENGINE_ENUM).
    void FromList(std::string_view list, const E* values, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            size_t comma = list.find(',');
            std::string_view item = list.substr(0, comma);
            list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
            size_t eq = item.find('=');
            if (eq != std::string_view::npos) item = item.substr(0, eq);
            while (!item.empty() && (item.front() == ' ' || item.front() == '\n'))
                item.remove_prefix(1);
            while (!item.empty() && (item.back() == ' ' || item.back() == '\n'))
                item.remove_suffix(1);
            Value(item, values[i]);
        }
    }
    struct Entry {
        std::string name;
        E value;
    };
    std::vector<Entry> entries;
};

namespace detail {
template <class E>
concept NamedEnum = requires(EnumReflector<E>& r) {
    ReflectEnum(r);
};

template <class E>
const std::vector<typename EnumReflector<E>::Entry>& EnumEntries() {
    static const auto entries = [] {
        EnumReflector<E> r;
        if constexpr (NamedEnum<E>) ReflectEnum(r);
        return r.entries;
    }();
    return entries;
}
}  // namespace detail

// The name of an enum value, or its number as text.
template <class E>
std::string EnumName(E v) {
    for (const auto& e : detail::EnumEntries<E>())
        if (e.value == v) return e.name;
    return std::to_string(static_cast<int64_t>(v));
}

}  // namespace engine

// Names the values of an enum for data files, in the header at namespace scope next to it (every
// source that reads the enum must see it):
// ENGINE_ENUM(MathSystem, Additive, Multiply, Substract)
#define ENGINE_ENUM(E, ...)                                                   \
    [[maybe_unused]] inline void ReflectEnum(::engine::EnumReflector<E>& r) { \
        using enum E;                                                         \
        const E values[] = {__VA_ARGS__};                                     \
        r.FromList(#__VA_ARGS__, values, std::size(values));                  \
    }
