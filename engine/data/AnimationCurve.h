#pragma once
// An authored easing curve: keyframes with time, value and in/out tangents (slopes), evaluated as
// cubic Hermite segments. Outside the keys it holds the first or last value; one key is a
// constant; no key gives 0. In files: {"keys": [{"time", "value", "inTangent", "outTangent"}]},
// a bare array of keys, or the path of a file holding either.
#include <vector>

#include "engine/data/FieldTraitsFwd.h"
#include "engine/data/ReflectFwd.h"

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    bool operator==(const Keyframe&) const = default;
    static void Reflect(RecordReflector<Keyframe>& r);
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) {}
    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);

    float Evaluate(float x) const;
    // Time of the last key (0 when empty).
    float duration() const { return keys.empty() ? 0.0f : keys.back().time; }
    bool operator==(const AnimationCurve&) const = default;

    std::vector<Keyframe> keys;  // sorted by time
    static void Reflect(RecordReflector<AnimationCurve>& r);
};

template <>
struct FieldTraits<AnimationCurve> {
    static Json Write(const AnimationCurve& v, const WriteContext& w);
    static void Read(AnimationCurve& v, const Json& j, ReadContext& c);
    static void Remap(AnimationCurve&, const Remapper&) {}
};

}  // namespace engine
