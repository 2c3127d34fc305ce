#pragma once
// Bullet's heap, private to the physics module. Bullet allocates a broadphase proxy for every
// body added to a world, collision algorithms and manifolds past its pools, and child algorithms
// for every pair that meets a compound: a stream of coins entering, leaving and settling would
// hit the C heap at every step. Its allocations go instead to free lists by size, which keep
// what is freed for the next allocation of that size, so a steady world takes nothing from the
// heap.
#include <cstdint>

namespace engine::physics_detail {

// Points Bullet's allocator at the free lists, once per process; before any Bullet object is
// made by the module (what Bullet allocated earlier is still freed the way it was allocated).
void UseBulletMemory();

// Blocks taken from the C heap for Bullet so far, in the whole process.
uint64_t BulletHeapBlocks();

}  // namespace engine::physics_detail
