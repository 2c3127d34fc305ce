/*
 * Expands a 64-bit seed into four state words and draws numbers, directions and rotations from
 * that one stream. Draws advance the shared state, so the order of calls decides later results; an
 * integer Range with equal bounds draws nothing.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {

static uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// k must lie within 1 to 31, as a shift by 32 is undefined.
static uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

Random::Random(uint64_t seed) {
    Seed(seed);
}

void Random::Seed(uint64_t seed) {
    uint64_t x = seed;
    uint64_t a = SplitMix(x), b = SplitMix(x);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
}

uint32_t Random::NextU32() {
    uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

float Random::Value() {
    // 24 random bits mapped onto [0, 1] with both ends reachable.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float a, float b) {
    return a + (b - a) * Value();
}

int Random::Range(int a, int b) {
    if (a == b) return a;
    if (a > b) std::swap(a, b);
    // Widened first, since b - a can overflow an int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Scales the draw to 0 up to span - 1: for Range(10, 16), a draw of 0x80000000 gives 3, hence
    // 13.
    uint64_t r = (static_cast<uint64_t>(NextU32()) * span) >> 32;
    return static_cast<int>(a + static_cast<int64_t>(r));
}

Vec2 Random::InsideUnitCircle() {
    // Area grows with the radius squared, so the root keeps points from crowding the centre: 0.25
    // gives radius 0.5.
    float r = std::sqrt(Value());
    float th = Value() * 2.0f * math::kPi;
    return {r * std::cos(th), r * std::sin(th)};
}

Vec3 Random::OnUnitSphere() {
    float z = Range(-1.0f, 1.0f);
    float th = Value() * 2.0f * math::kPi;
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(th), r * std::sin(th), z};
}

Vec3 Random::InsideUnitSphere() {
    // Volume grows with the cube, hence the cube root: 0.125 gives 0.5.
    return OnUnitSphere() * std::cbrt(Value());
}

Quat Random::Rotation() {
    // Shoemake's uniform quaternion.
    float u1 = Value(), u2 = Value() * 2.0f * math::kPi, u3 = Value() * 2.0f * math::kPi;
    // The squares of a and b add up to 1, so normalizing only trims rounding.
    float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return glm::normalize(
        Quat(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

}  // namespace engine
