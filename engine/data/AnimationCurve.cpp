/*
 * Stores keyframed curves, evaluates them and reads or writes them as JSON. The Reflect functions
 * name the fields that the generic record reader and writer use. Read refuses keys that run
 * backwards in time, and Evaluate's binary search relies on that order.
 */
#include "engine/data/AnimationCurve.h"

#include <algorithm>

#include "engine/data/AssetFields.h"
#include "engine/data/Reflect.h"

namespace engine {

void Keyframe::Reflect(RecordReflector<Keyframe>& r) {
    r.Field("time", &Keyframe::time);
    r.Field("value", &Keyframe::value);
    r.Field("inTangent", &Keyframe::inTangent);
    r.Field("outTangent", &Keyframe::outTangent);
}

void AnimationCurve::Reflect(RecordReflector<AnimationCurve>& r) {
    r.Field("keys", &AnimationCurve::keys);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Two keys at the same time have no slope, so 0 avoids a division by zero. Linear(0, 0, 2, 1)
    // gives 0.5.
    float slope = t1 == t0 ? 0.0f : (v1 - v0) / (t1 - t0);
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

float AnimationCurve::Evaluate(float x) const {
    if (keys.empty()) return 0.0f;
    if (keys.size() == 1 || x <= keys.front().time) return keys.front().value;
    if (x >= keys.back().time) return keys.back().value;
    // Finds the first key later than x. The returns above leave x between the first and last
    // times, so next is neither begin nor end and next - 1 exists. On a time shared by two keys
    // the later key wins.
    auto next = std::upper_bound(keys.begin(), keys.end(), x,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    float d = b.time - a.time;
    if (d <= 0.0f) return b.value;
    float u = (x - a.time) / d;
    float u2 = u * u;
    float u3 = u2 * u;
    // Tangents are slopes per unit of time, so h10 and h11 are scaled by d to fit u in 0..1. For
    // Linear(0, 0, 2, 1) at x = 1, u is 0.5 and the sum is 0.125 + 0.5 - 0.125 = 0.5.
    float h00 = 2 * u3 - 3 * u2 + 1;
    float h10 = u3 - 2 * u2 + u;
    float h01 = -2 * u3 + 3 * u2;
    float h11 = u3 - u2;
    return h00 * a.value + h10 * d * a.outTangent + h01 * b.value + h11 * d * b.inTangent;
}

Json FieldTraits<AnimationCurve>::Write(const AnimationCurve& v, const WriteContext& w) {
    return detail::WriteFields(detail::RecordFields<AnimationCurve>(), &v, w);
}

void FieldTraits<AnimationCurve>::Read(AnimationCurve& v, const Json& j, ReadContext& c) {
    ReadAssetRecord(j, c, [&v](const Json& value, ReadContext& ctx) {
        // The context may already hold errors, so only a growth in their number counts as failure.
        // The work is done on a copy, which leaves v untouched when a field or the order is bad.
        size_t before = ctx.errors.size();
        AnimationCurve next = v;
        if (value.is_array()) {
            FieldTraits<std::vector<Keyframe>>::Read(next.keys, value, ctx);
        } else {
            detail::ReadFields(detail::RecordFields<AnimationCurve>(), &next, value, ctx,
                               "AnimationCurve");
        }
        if (ctx.errors.size() != before) return;
        // Equal times pass, which allows a jump in value at one moment.
        for (size_t i = 1; i < next.keys.size(); ++i) {
            if (next.keys[i].time < next.keys[i - 1].time) {
                ReadContext::Step s(ctx, "keys");
                ReadContext::Step k(ctx, i);
                ctx.Error("keys must be sorted by time");
                return;
            }
        }
        v = std::move(next);
    });
}

}  // namespace engine
