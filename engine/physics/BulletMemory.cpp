#include "engine/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define FANUS_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define FANUS_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define FANUS_POISON(p, n) ((void)(p), (void)(n))
#define FANUS_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine::physics_detail {
namespace {

// Before every block: a mark that tells it from what Bullet's default allocator made, its size
// class, and how far into its heap allocation it starts.
struct alignas(16) Header {
    uint64_t mark;
    int32_t sizeClass;  // kLarge: given back to the heap when freed
    uint32_t offset;
};
static_assert(sizeof(Header) == 16);

constexpr uint64_t kMark = 0x42756c6c65744d6dull;
constexpr int32_t kLarge = -1;
// Sizes up to 256 bytes in steps of 16, then powers of two up to 64 KiB; larger blocks are
// Bullet's growing arrays, which only grow.
constexpr size_t kSmallStep = 16, kSmallMax = 256, kLargeMin = 65536;
constexpr int kClasses = 16 + 8;

size_t ClassSize(int c) {
    return c < 16 ? kSmallStep * size_t(c + 1) : size_t(512) << (c - 16);
}

int ClassOf(size_t n) {
    if (n <= kSmallMax) return n == 0 ? 0 : int((n - 1) / kSmallStep);
    int c = 16;
    while (ClassSize(c) < n) ++c;
    return c;
}

struct FreeLists {
    std::mutex lock;
    std::array<void*, kClasses> heads{};
};

// Never destroyed: Bullet objects of static lifetime may be freed after everything else.
FreeLists& Lists() {
    static FreeLists* lists = new FreeLists;
    return *lists;
}

std::atomic<uint64_t> gHeapBlocks{0};

Header& HeaderOf(void* p) {
    return *reinterpret_cast<Header*>(static_cast<char*>(p) - sizeof(Header));
}

void* Allocate(size_t size, int alignment) {
    const size_t align = alignment > 16 ? size_t(alignment) : 16;
    if (align > 16 || size > kLargeMin) {
        char* raw = static_cast<char*>(std::malloc(size + sizeof(Header) + align));
        if (raw == nullptr) return nullptr;
        gHeapBlocks.fetch_add(1, std::memory_order_relaxed);
        const auto at =
            (reinterpret_cast<uintptr_t>(raw) + sizeof(Header) + align - 1) & ~(align - 1);
        void* p = reinterpret_cast<void*>(at);
        HeaderOf(p) = {kMark, kLarge, uint32_t(static_cast<char*>(p) - raw)};
        return p;
    }
    const int c = ClassOf(size);
    FreeLists& lists = Lists();
    {
        std::lock_guard<std::mutex> hold(lists.lock);
        if (void* p = lists.heads[c]) {
            FANUS_UNPOISON(static_cast<char*>(p) + sizeof(void*), ClassSize(c) - sizeof(void*));
            lists.heads[c] = *static_cast<void**>(p);
            return p;
        }
    }
    // malloc gives 16-byte alignment: so does a block right after its 16-byte header.
    char* raw = static_cast<char*>(std::malloc(sizeof(Header) + ClassSize(c)));
    if (raw == nullptr) return nullptr;
    gHeapBlocks.fetch_add(1, std::memory_order_relaxed);
    void* p = raw + sizeof(Header);
    HeaderOf(p) = {kMark, c, uint32_t(sizeof(Header))};
    return p;
}

void Free(void* p) {
    if (p == nullptr) return;
    const Header& h = HeaderOf(p);
    if (h.mark != kMark) {
        // Made before the free lists were in place, by Bullet's default: its heap pointer sits
        // just before the block.
        std::free(*reinterpret_cast<void**>(static_cast<char*>(p) - sizeof(void*)));
        return;
    }
    if (h.sizeClass == kLarge) {
        std::free(static_cast<char*>(p) - h.offset);
        return;
    }
    FreeLists& lists = Lists();
    std::lock_guard<std::mutex> hold(lists.lock);
    *static_cast<void**>(p) = lists.heads[h.sizeClass];
    lists.heads[h.sizeClass] = p;
    // The link stays readable: the leak checker follows it to the rest of the list.
    FANUS_POISON(static_cast<char*>(p) + sizeof(void*), ClassSize(h.sizeClass) - sizeof(void*));
}

// In place before main, so that nothing Bullet makes in the program predates it.
[[maybe_unused]] const bool gInstalled = (UseBulletMemory(), true);

}  // namespace

namespace {

// Blocks laid in each free list up front: a stream of coins meeting a compound glass makes a
// child-algorithm array per new pair, and a new high of pairs would otherwise reach the heap in
// the middle of play. About 1 MiB in all.
constexpr int kReservedSmall = 256;  // per class up to 256 bytes
constexpr int kReservedMid = 32;     // per class from 512 bytes to 8 KiB
constexpr int kReservedMidClasses = 5;

void Reserve() {
    std::array<void*, kReservedSmall> blocks{};
    for (int c = 0; c < 16 + kReservedMidClasses; ++c) {
        const int n = c < 16 ? kReservedSmall : kReservedMid;
        for (int i = 0; i < n; ++i) blocks[size_t(i)] = Allocate(ClassSize(c), 16);
        for (int i = 0; i < n; ++i) Free(blocks[size_t(i)]);
    }
}

}  // namespace

void UseBulletMemory() {
    static std::once_flag once;
    std::call_once(once, [] {
        btAlignedAllocSetCustomAligned(Allocate, Free);
        Reserve();
    });
}

uint64_t BulletHeapBlocks() {
    return gHeapBlocks.load(std::memory_order_relaxed);
}

}  // namespace engine::physics_detail
