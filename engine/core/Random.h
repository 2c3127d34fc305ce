#pragma once
// Seedable random numbers (xoshiro128**), repeatable to the bit for one seed.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 0x5eed);
    void Seed(uint64_t seed);

    uint32_t NextU32();
    // [0, 1], both ends included.
    float Value();
    // Both ends included.
    float Range(float a, float b);
    // Upper end excluded; a == b gives a; swapped when a > b.
    int Range(int a, int b);
    // Uniform over the unit disc.
    Vec2 InsideUnitCircle();
    Vec3 InsideUnitSphere();
    Vec3 OnUnitSphere();
    // Uniform over all rotations.
    Quat Rotation();

private:
    uint32_t s_[4];
};

}  // namespace engine
