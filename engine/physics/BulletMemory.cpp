#include "engine/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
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
// Sizes up to 256 bytes in steps of 16, then powers of two: the arrays that double as a world
// grows keep their blocks too, for the next array to reach that size.
constexpr size_t kSmallStep = 16, kSmallMax = 256, kLargeMax = size_t(1) << 31;
constexpr int kSmallClasses = 16;
constexpr int kClasses = kSmallClasses + 23;  // 512 B to 2 GiB

size_t ClassSize(int c) {
    return c < kSmallClasses ? kSmallStep * size_t(c + 1) : size_t(512) << (c - kSmallClasses);
}

int ClassOf(size_t n) {
    if (n <= kSmallMax) return n == 0 ? 0 : int((n - 1) / kSmallStep);
    // The smallest power of two from 512 that holds n.
    const int bits = 64 - __builtin_clzll(uint64_t(n - 1));
    return kSmallClasses + std::max(bits, 9) - 9;
}

struct FreeLists {
    std::mutex lock;
    std::array<void*, kClasses> heads{};
    std::array<BulletClassUse, kClasses> use{};
    FreeLists() {
        for (int c = 0; c < kClasses; ++c) use[size_t(c)].size = ClassSize(c);
    }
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
    if (align > 16 || size > kLargeMax) {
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
        BulletClassUse& use = lists.use[size_t(c)];
        use.peak = std::max(use.peak, ++use.live);
        if (void* p = lists.heads[size_t(c)]) {
            FANUS_UNPOISON(static_cast<char*>(p) + sizeof(void*), ClassSize(c) - sizeof(void*));
            lists.heads[size_t(c)] = *static_cast<void**>(p);
            return p;
        }
        ++use.taken;
    }
    // malloc gives 16-byte alignment: so does a block right after its 16-byte header.
    char* raw = static_cast<char*>(std::malloc(sizeof(Header) + ClassSize(c)));
    if (raw == nullptr) {
        std::lock_guard<std::mutex> hold(lists.lock);
        --lists.use[size_t(c)].live;
        --lists.use[size_t(c)].taken;
        return nullptr;
    }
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
    const auto c = size_t(h.sizeClass);
    FreeLists& lists = Lists();
    std::lock_guard<std::mutex> hold(lists.lock);
    --lists.use[c].live;
    *static_cast<void**>(p) = lists.heads[c];
    lists.heads[c] = p;
    // The link stays readable: the leak checker follows it to the rest of the list.
    FANUS_POISON(static_cast<char*>(p) + sizeof(void*), ClassSize(h.sizeClass) - sizeof(void*));
}

// In place before main, so that nothing Bullet makes in the program predates it.
[[maybe_unused]] const bool gInstalled = (UseBulletMemory(), true);

}  // namespace

namespace {

// Blocks laid in each free list before the first world, by the most the heaviest level has
// needed at once (a margin added): its coins and paper money as bodies, broadphase proxies and
// tree nodes, the manifolds and algorithms of thousands of touching pairs past the configuration's
// pools, and one or a few blocks of each size that the growing arrays of pairs, contacts and
// islands pass through. Big blocks cost address space only until Bullet writes them.
struct Reserved {
    size_t size;
    int count;
};
constexpr Reserved kReserved[] = {
    {16, 320},    {32, 8192},  {48, 256},   {64, 1024},   {80, 512},    {96, 512},
    {112, 256},   {128, 256},  {144, 384},  {160, 256},   {176, 256},   {192, 256},
    {208, 384},   {224, 256},  {240, 256},  {256, 256},   {512, 384},   {1024, 8192},
    {2048, 32},   {4096, 32},  {8192, 32},  {16384, 16},  {32768, 12},  {65536, 12},
    {131072, 12}, {262144, 6}, {524288, 6}, {1 << 20, 4}, {2 << 20, 3}, {4 << 20, 4},
};

void Reserve() {
    std::vector<void*> blocks;
    for (const Reserved& r : kReserved) {
        blocks.resize(size_t(r.count));
        for (void*& b : blocks) b = Allocate(r.size, 16);
        for (void* b : blocks) Free(b);
    }
}

}  // namespace

void UseBulletMemory() {
    static std::once_flag once;
    std::call_once(once, [] { btAlignedAllocSetCustomAligned(Allocate, Free); });
}

void ReserveBulletMemory() {
    static std::once_flag once;
    std::call_once(once, [] {
        UseBulletMemory();
        Reserve();
        // The peaks tell what Bullet has needed, not what was laid up front.
        FreeLists& lists = Lists();
        std::lock_guard<std::mutex> hold(lists.lock);
        for (BulletClassUse& use : lists.use) use.peak = use.live;
    });
}

uint64_t BulletHeapBlocks() {
    return gHeapBlocks.load(std::memory_order_relaxed);
}

std::vector<BulletClassUse> BulletClasses() {
    FreeLists& lists = Lists();
    std::lock_guard<std::mutex> hold(lists.lock);
    return {lists.use.begin(), lists.use.end()};
}

}  // namespace engine::physics_detail
