/*
 * Converts numbers, vectors, rotations, colors and component names between JSON and engine values.
 * Number reading is layered: ReadFloats calls ReadFloat for each element, which calls ReadNumber,
 * and the vector, rotation and color readers sit on top. Failures go into the ReadContext as
 * messages, and the target value is left untouched. Writing mirrors this through WriteFloat and
 * WriteFloats.
 */
#include "engine/data/FieldTraits.h"

#include "engine/data/TypeRegistry.h"

#include <fmt/format.h>

#include <cstdlib>

namespace engine {

const char* JsonKindName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a flag";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        // The JSON library keeps signed and unsigned integers apart; messages do not. A fraction
        // is "a number", so 1.5 in an integer field gives "expected an integer, got a number".
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number";
        default:
            return "an unsupported value";
    }
}

void ExpectedError(ReadContext& c, std::string_view what, const Json& v) {
    c.Error(fmt::format("expected {}, got {}", what, JsonKindName(v)));
}

// JSON has no literal for NaN or the infinities, so they become the strings that ReadNumber
// recognises.
Json WriteFloat(double v, bool isFloat) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (!isFloat) return v;
    // The shortest text of the float, as a double: it prints short and reads back exactly.
    std::string s = fmt::format("{}", static_cast<float>(v));
    // 0.1f widened directly would print as 0.10000000149011612; going through the text "0.1" gives
    // the double 0.1, which narrows to the same float.
    return std::strtod(s.c_str(), nullptr);
}

bool ReadNumber(const Json& v, ReadContext& c, double& out) {
    // A literal too large for a double does not parse; every number here is finite.
    if (v.is_number()) {
        out = v.get<double>();
        return true;
    }
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // Zero marks "none of the three names". NaN compares unequal to everything, so it passes
        // the test below as well.
        const double special = s == "Infinity"    ? inf
                               : s == "-Infinity" ? -inf
                               : s == "NaN"       ? nan
                                                  : 0;
        if (special != 0) {  // NaN too
            if (c.finiteOnly) {
                c.Error("expected a finite number, got " + v.dump());
                return false;
            }
            out = special;
            return true;
        }
    }
    ExpectedError(c, "a number", v);
    return false;
}

bool ReadFloat(const Json& v, ReadContext& c, float& out) {
    double d = 0;
    if (!ReadNumber(v, c, d)) return false;
    // Half a unit past FLT_MAX is where rounding to a float gives infinity.
    constexpr double kFloatLimit = 0x1.ffffffp+127;
    // An infinity that ReadNumber let through is kept; only finite values are checked. 3.5e38 is
    // refused here instead of silently becoming infinity.
    if (std::isfinite(d) && std::fabs(d) >= kFloatLimit) {
        c.Error("number " + v.dump() + " is out of range");
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// Reads up to four floats, from an array of minCount to n elements or from an object keyed by
// names. out changes only if everything was read without errors.
bool ReadFloats(const Json& j, ReadContext& c, float* out, int n, const char* const* names,
                int minCount) {
    // Starts from the current values, so keys missing from an object keep theirs: {"y": 5} read
    // over (1, 2, 3) gives (1, 5, 3).
    float tmp[4] = {out[0], n > 1 ? out[1] : 0, n > 2 ? out[2] : 0, n > 3 ? out[3] : 0};
    size_t before = c.errors.size();
    if (j.is_array()) {
        if (int(j.size()) < minCount || int(j.size()) > n) {
            std::string what = minCount == n
                                   ? fmt::format("an array of {} numbers", n)
                                   : fmt::format("an array of {} to {} numbers", minCount, n);
            ExpectedError(c, what, j);
            // Adds the length, since the kind alone would not explain the error: "expected an
            // array of 3 numbers, got an array of 2".
            if (j.is_array()) c.errors.back().message += fmt::format(" of {}", j.size());
            return false;
        }
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Step s(c, i);
            ReadFloat(j[i], c, tmp[i]);
        }
    } else if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            ReadContext::Step s(c, it.key());
            int k = 0;
            while (k < n && it.key() != names[k]) ++k;
            if (k == n) {
                // Outside strict mode an unknown key is ignored.
                if (c.strict) c.Error("unknown key '" + it.key() + "'");
                continue;
            }
            ReadFloat(it.value(), c, tmp[k]);
        }
    } else {
        ExpectedError(c, fmt::format("an array of {} numbers", n), j);
        return false;
    }
    // Checked after the loops rather than inside them, so every bad element is reported with its
    // own path.
    if (c.errors.size() != before) return false;
    for (int i = 0; i < n; ++i) out[i] = tmp[i];
    return true;
}

Json WriteFloats(const float* v, int n) {
    Json out = Json::array();
    for (int i = 0; i < n; ++i) out.push_back(WriteFloat(v[i], true));
    return out;
}

namespace {
// The position of a name is the index of its float, for reading and writing alike.
const char* const kXyzw[] = {"x", "y", "z", "w"};
const char* const kRgba[] = {"r", "g", "b", "a"};
}  // namespace

Json WriteVector(const float* v, int n, const WriteContext& w) {
    if (!w.vectorsAsObjects) return WriteFloats(v, n);
    Json out = Json::object();
    for (int i = 0; i < n; ++i) out[kXyzw[i]] = WriteFloat(v[i], true);
    return out;
}

// The vector readers pass the address of x and rely on the components lying next to each other as
// floats.
void FieldTraits<Vec2>::Read(Vec2& v, const Json& j, ReadContext& c) {
    ReadFloats(j, c, &v.x, 2, kXyzw, 2);
}
void FieldTraits<Vec3>::Read(Vec3& v, const Json& j, ReadContext& c) {
    ReadFloats(j, c, &v.x, 3, kXyzw, 3);
}
void FieldTraits<Vec4>::Read(Vec4& v, const Json& j, ReadContext& c) {
    ReadFloats(j, c, &v.x, 4, kXyzw, 4);
}

// Always an array of three angles; the vectorsAsObjects setting does not apply to rotations.
Json FieldTraits<Quat>::Write(const Quat& v, const WriteContext&) {
    Vec3 e = math::ToEuler(v);
    return WriteFloats(&e.x, 3);
}
void FieldTraits<Quat>::Read(Quat& v, const Json& j, ReadContext& c) {
    // The current angles are the starting point, so {"y": 90} turns one axis and keeps the other
    // two. On failure v is not rebuilt from the angles, so it stays exactly as it was.
    Vec3 e = math::ToEuler(v);
    if (ReadFloats(j, c, &e.x, 3, kXyzw, 3)) v = math::Euler(e);
}

Json FieldTraits<Color>::Write(const Color& v, const WriteContext&) {
    return WriteFloats(&v.r, 4);
}
void FieldTraits<Color>::Read(Color& v, const Json& j, ReadContext& c) {
    // An array of three leaves the alpha at 1, while an object without "a" keeps the alpha the
    // color already has.
    float f[4] = {v.r, v.g, v.b, j.is_array() ? 1.0f : v.a};
    if (ReadFloats(j, c, f, 4, kRgba, 3)) v = Color(f[0], f[1], f[2], f[3]);
}

namespace detail {

// Points at the name held by the registered type, not at a copy.
const std::string* ReflectedName(const Component& c) {
    const ComponentType* t = TypeRegistry::Instance().Of(c);
    return t == nullptr ? nullptr : &t->name;
}

// Each way to fail adds its own error: the name is not a string, the type is not registered, or
// the object has no such component. Callers need only return on null.
Component* NamedComponent(SceneObject& o, const Json& name, ReadContext& c) {
    if (!name.is_string()) {
        ExpectedError(c, "a component type name", name);
        return nullptr;
    }
    const std::string& n = name.get_ref<const std::string&>();
    const ComponentType* t = TypeRegistry::Instance().Find(n);
    if (t == nullptr) {
        c.Error(TypeRegistry::Instance().NotFound(n));
        return nullptr;
    }
    Component* found = t->FindOn(o);
    if (found == nullptr) c.Error("object '" + o.name + "' has no " + n + " component");
    return found;
}

}  // namespace detail

}  // namespace engine
