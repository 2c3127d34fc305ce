#pragma once
// Vector and rotation types of the engine and the helpers that keep its conventions:
// left-handed, +x right, +y up, +z forward, angles in degrees, Euler order z, then x, then y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

// RGBA with each channel in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
};

Color Lerp(const Color& a, const Color& b, float t);

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kEpsilon = 1.401298464e-45f;  // smallest positive float

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kBack{0, 0, -1};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kLeft{-1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kDown{0, -1, 0};

inline Quat Identity() {
    return Quat(1, 0, 0, 0);
}

float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);
// Unclamped t is clamped to [0, 1].
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
// 0 when a == b.
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);
bool Approximately(float a, float b);
// Round half to even: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -1.5 -> -2. Saturates at the int range;
// NaN gives 0.
int RoundToInt(float v);
float Sign(float v);  // sign(0) = +1
float Repeat(float t, float length);
float DeltaAngle(float current, float target);

inline Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float Magnitude(const Vec3& v);
inline float SqrMagnitude(const Vec3& v) {
    return Dot(v, v);
}
// Vectors of length <= 1e-5 normalise to zero.
Vec3 Normalize(const Vec3& v);
float Distance(const Vec3& a, const Vec3& b);
// Degrees in [0, 180].
float Angle(const Vec3& from, const Vec3& to);
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
bool VecEqual(const Vec3& a, const Vec3& b);  // |a - b|^2 < 1e-10
inline Vec3 Scale(const Vec3& a, const Vec3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

// q = qY(y) * qX(x) * qZ(z), degrees.
Quat Euler(float x, float y, float z);
Quat Euler(const Vec3& degrees);
// Each angle wrapped into [0, 360).
Vec3 ToEuler(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
inline Quat Inverse(const Quat& q) {
    return glm::inverse(q);
}
// Degrees between two rotations.
float Angle(const Quat& a, const Quat& b);
// t clamped to [0, 1], short way.
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Quat FromToRotation(const Vec3& from, const Vec3& to);
Vec3 Rotate(const Quat& q, const Vec3& v);
Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale);

}  // namespace math
}  // namespace engine
