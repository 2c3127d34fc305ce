#pragma once
// Bullet's heap, private to the physics module. Bullet allocates a broadphase proxy for every
// body added to a world, collision algorithms and manifolds past its pools, child algorithms for
// every pair that meets a compound, and arrays that double as a world's pairs and contacts grow: a
// stream of coins entering, leaving and settling would hit the C heap at every step. Its
// allocations go instead to free lists by size, which keep what is freed for the next allocation
// of that size, so a steady world takes nothing from the heap.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::physics_detail {

// Points Bullet's allocator at the free lists, once per process; before any Bullet object is
// made by the module (what Bullet allocated earlier is still freed the way it was allocated).
void UseBulletMemory();

// Lays the blocks a heavy level needs in the free lists, once per process: the first world does,
// so that the first play of a level finds its blocks instead of taking them from the heap.
void ReserveBulletMemory();

// Blocks taken from the C heap for Bullet so far, in the whole process.
uint64_t BulletHeapBlocks();

// One size class of the free lists: blocks of up to `size` bytes.
struct BulletClassUse {
    size_t size = 0;
    uint64_t taken = 0;  // from the C heap, in the whole process
    uint64_t live = 0;   // handed to Bullet now
    uint64_t peak = 0;   // most handed out at once
};
// A copy of the classes' use, in order of size. Over-aligned requests are in none of them.
std::vector<BulletClassUse> BulletClasses();

}  // namespace engine::physics_detail
