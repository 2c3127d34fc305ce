/*
 * Turns a Json tree into text by recursion. Write tries each value on the current line through
 * Inline and otherwise opens a bracket, puts one member on each line and calls itself for the
 * members.
 */
#include "engine/data/JsonFormat.h"

namespace engine {

namespace {

constexpr size_t kLineWidth = 100;

bool Plain(const Json& v) {
    return !v.is_object() && !v.is_array();
}

bool PlainArray(const Json& v) {
    if (!v.is_array()) return false;
    for (const Json& e : v)
        if (!Plain(e)) return false;
    return true;
}

// Arrays of plain values, and objects of plain values or such arrays.
bool Flat(const Json& v) {
    if (PlainArray(v)) return true;
    if (!v.is_object()) return false;
    for (const auto& [k, e] : v.items())
        if (!Plain(e) && !PlainArray(e)) return false;
    return true;
}

std::string Inline(const Json& v) {
    if (Plain(v)) return v.dump();
    std::string out;
    if (v.is_array()) {
        out = "[";
        for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + Inline(v[i]);
        return out + "]";
    }
    if (v.empty()) return "{}";
    out = "{";
    bool first = true;
    for (const auto& [k, e] : v.items()) {
        out += (first ? "" : ", ") + Json(k).dump() + ": " + Inline(e);
        first = false;
    }
    return out + "}";
}

void Write(const Json& v, size_t indent, size_t used, std::string& out) {
    // The width test counts what the line already holds. Under a root key "size" that is 2 spaces
    // and 8 characters of key, so a flat value may take 90 more. Empty containers stay inline at
    // any width.
    if (Plain(v) || v.empty() || (Flat(v) && used + Inline(v).size() <= kLineWidth)) {
        out += Inline(v);
        return;
    }
    const std::string pad(indent + 2, ' ');
    const bool array = v.is_array();
    out += array ? "[\n" : "{\n";
    size_t i = 0;
    for (const auto& [k, e] : v.items()) {
        out += pad;
        std::string key;
        // Dumping the key as a Json string adds the quotes and escapes.
        if (!array) key = Json(k).dump() + ": ";
        out += key;
        Write(e, indent + 2, pad.size() + key.size(), out);
        out += ++i < v.size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ') + (array ? "]" : "}");
}

}  // namespace

std::string FormatJson(const Json& value) {
    std::string out;
    Write(value, 0, 0, out);
    out += "\n";
    return out;
}

}  // namespace engine
