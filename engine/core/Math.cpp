/*
 * Implements the scalar, vector and rotation helpers. Scalar clamping and Sign sit at the bottom,
 * vector lengths and angles build on them, and the quaternion functions use both. Degenerate input
 * mostly yields a neutral result instead of NaN: zero-length directions give the identity
 * rotation, and zero vectors give an angle of 0.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Color Lerp(const Color& a, const Color& b, float t) {
    t = math::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

namespace math {

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}

// Also works on a falling range: a = 10, b = 0, v = 2.5 gives -7.5 / -10 = 0.75.
float InverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

float Sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}

// A negative maxDelta steps away from the target.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
    Vec3 d = target - current;
    float sq = SqrMagnitude(d);
    // The zero test stands apart because a negative maxDistance skips the second one, and the
    // division below needs a nonzero length.
    if (sq == 0.0f || (maxDistance >= 0.0f && sq <= maxDistance * maxDistance)) return target;
    return current + d / std::sqrt(sq) * maxDistance;
}

bool Approximately(float a, float b) {
    // The tolerance scales with the larger magnitude, about 0.001 at 1000; the tiny floor lets 0
    // equal 0 under the strict comparison.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kEpsilon * 8);
}

int RoundToInt(float v) {
    // Beyond the int range the nearest int is its end; NaN has none and gives 0.
    if (std::isnan(v)) return 0;
    // 2^31 is exact as a float while the largest int is not, so >= stops every value whose cast
    // would overflow.
    if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
    double f = std::floor(static_cast<double>(v));
    double diff = static_cast<double>(v) - f;
    if (diff > 0.5) return static_cast<int>(f + 1);
    if (diff < 0.5) return static_cast<int>(f);
    // Exactly halfway, the even neighbour wins: 3.5 has floor 3, which is odd, so it gives 4.
    long long fi = static_cast<long long>(f);
    return static_cast<int>((fi % 2 == 0) ? f : f + 1);
}

float Repeat(float t, float length) {
    // Floor makes negative input wrap upwards: -90 with length 360 gives 270. The clamp absorbs
    // rounding error, so the result can equal length itself.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float DeltaAngle(float current, float target) {
    // Takes the short way round: from 350 to 10 the difference -340 wraps to 20. The result lies
    // in (-180, 180].
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Magnitude(const Vec3& v) {
    return std::sqrt(SqrMagnitude(v));
}
Vec3 Normalize(const Vec3& v) {
    float m = Magnitude(v);
    return m > 1e-5f ? v / m : Vec3(0.0f);
}
float Distance(const Vec3& a, const Vec3& b) {
    return Magnitude(a - b);
}

float Angle(const Vec3& from, const Vec3& to) {
    double denom = std::sqrt(static_cast<double>(SqrMagnitude(from)) * SqrMagnitude(to));
    if (denom < 1e-15) return 0.0f;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    double d = std::clamp(static_cast<double>(Dot(from, to)) / denom, -1.0, 1.0);
    return static_cast<float>(std::acos(d) * 180.0 / 3.14159265358979323846);
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    // Parallel vectors have a zero cross product, which Sign counts as positive, so opposite ones
    // give +180.
    return Angle(from, to) * Sign(Dot(axis, Cross(from, to)));
}

bool VecEqual(const Vec3& a, const Vec3& b) {
    return SqrMagnitude(a - b) < 1e-10f;
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    Vec3 n = Normalize(axis);
    if (SqrMagnitude(n) == 0.0f) return Identity();
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat Euler(float x, float y, float z) {
    return AngleAxis(y, kUp) * AngleAxis(x, kRight) * AngleAxis(z, kForward);
}
Quat Euler(const Vec3& d) {
    return Euler(d.x, d.y, d.z);
}

static float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0.0f) a += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vec3 ToEuler(const Quat& qIn) {
    Quat q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
    auto R = [&](int row, int col) { return m[col][row]; };
    float s = Clamp(-R(1, 2), -1.0f, 1.0f);
    float x = std::asin(s);
    float y, z;
    // The other two angles are read from terms scaled by cos x. Near x = ±90 degrees those terms
    // vanish and atan2 would see only noise.
    if (std::fabs(s) < 0.9999999f) {
        y = std::atan2(R(0, 2), R(2, 2));
        z = std::atan2(R(1, 0), R(1, 1));
    } else {
        // Gimbal lock: fold the whole turn into y.
        y = std::atan2(-R(2, 0), R(0, 0));
        z = 0.0f;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 z = Normalize(forward);
    if (SqrMagnitude(z) == 0.0f) return Identity();
    Vec3 x = Normalize(Cross(up, z));
    // With up parallel to forward there is no sideways axis, so the shortest turn from +z is used
    // and up is ignored.
    if (SqrMagnitude(x) == 0.0f) return FromToRotation(kForward, z);
    Vec3 y = Cross(z, x);
    glm::mat3 m(x, y, z);  // columns
    return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the absolute value. The cutoff below reports angles
    // under roughly 0.16 degrees as 0.
    float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    if (d > 1.0f - 1e-6f) return 0.0f;
    return 2.0f * std::acos(d) * kRad2Deg;
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    Quat bb = b;
    if (glm::dot(a, b) < 0.0f) bb = -b;
    return glm::normalize(glm::slerp(a, bb, t));
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float a = Angle(from, to);
    // Avoids dividing by zero and snaps onto the target once Angle can no longer tell the two
    // apart.
    if (a == 0.0f) return to;
    return Slerp(from, to, std::min(1.0f, maxDegrees / a));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 f = Normalize(from), t = Normalize(to);
    if (SqrMagnitude(f) == 0.0f || SqrMagnitude(t) == 0.0f) return Identity();
    float d = Dot(f, t);
    // For opposite vectors the formula below shrinks to zero, so this makes a half turn about a
    // perpendicular axis, taken from kUp when f lies along kRight.
    if (d < -0.999999f) {
        Vec3 axis = Cross(kRight, f);
        if (SqrMagnitude(axis) < 1e-6f) axis = Cross(kUp, f);
        return AngleAxis(180.0f, axis);
    }
    Vec3 axis = Cross(f, t);
    // (1 + cos, sin * axis) is the half-angle quaternion times a common factor, which normalizing
    // removes, so no trigonometry is needed.
    return glm::normalize(Quat(1.0f + d, axis.x, axis.y, axis.z));
}

Vec3 Rotate(const Quat& q, const Vec3& v) {
    return q * v;
}

Mat4 TRS(const Vec3& p, const Quat& r, const Vec3& s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the columns applies scale before rotation; translation comes last.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(p, 1.0f);
    return m;
}

}  // namespace math
}  // namespace engine
