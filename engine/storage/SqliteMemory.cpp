/*
 * Serves SQLite's allocations from per-size free lists behind one mutex. A small request is
 * rounded up to a power of two, taken from its list or from malloc, and put back on that list when
 * released; class blocks are never returned to the system, so the pool stays at its peak size.
 * Large blocks bypass the lists. The header before each user pointer tells the other callbacks
 * which kind it is.
 */
#include "engine/storage/SqliteMemory.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine {
namespace {

// Every block starts with a header that keeps the 16-byte alignment SQLite may rely on.
constexpr size_t kHeader = 16;
constexpr int kMinShift = 4;   // 16 bytes
constexpr int kMaxShift = 17;  // 128 KiB; larger blocks come from and go back to the system
constexpr int kClasses = kMaxShift - kMinShift + 1;

struct Header {
    size_t size;  // the usable size: the class's, or the request's for a large block
    int cls;      // -1 for a large block
};
static_assert(sizeof(Header) <= kHeader);

// Overlays the start of a free block, header included, so a listed block has no valid size or
// class until Allocate writes them again.
struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex mutex;
    std::array<FreeBlock*, kClasses> free{};
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

// The smallest class that holds n, or -1 above 128 KiB: 100 stops at shift 7 (128 bytes), which is
// class 3, while 131073 gives -1.
int ClassOf(size_t n) {
    int shift = kMinShift;
    while (shift <= kMaxShift && (size_t{1} << shift) < n) ++shift;
    return shift > kMaxShift ? -1 : shift - kMinShift;
}

void* Block(void* user) {
    return static_cast<char*>(user) - kHeader;
}
Header& HeaderOf(void* user) {
    return *static_cast<Header*>(Block(user));
}

void* Allocate(int bytes) {
    if (bytes <= 0) return nullptr;
    const size_t n = static_cast<size_t>(bytes);
    const int cls = ClassOf(n);
    void* block = nullptr;
    if (cls >= 0) {
        Pool& pool = ThePool();
        std::lock_guard lock(pool.mutex);
        if (FreeBlock* f = pool.free[static_cast<size_t>(cls)]) {
            pool.free[static_cast<size_t>(cls)] = f->next;
            block = f;
        }
    }
    const size_t usable = cls >= 0 ? size_t{1} << (cls + kMinShift) : n;
    // Reached with an empty list or a large request; malloc runs after the lock is released.
    if (block == nullptr) block = std::malloc(kHeader + usable);
    if (block == nullptr) return nullptr;
    auto* h = static_cast<Header*>(block);
    h->size = usable;
    h->cls = cls;
    return static_cast<char*>(block) + kHeader;
}

void Release(void* user) {
    if (user == nullptr) return;
    // A copy, because storing the link below overwrites the header in place.
    const Header h = HeaderOf(user);
    if (h.cls < 0) {
        std::free(Block(user));
        return;
    }
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    auto* f = static_cast<FreeBlock*>(Block(user));
    f->next = pool.free[static_cast<size_t>(h.cls)];
    pool.free[static_cast<size_t>(h.cls)] = f;
}

int SizeOf(void* user) {
    return user == nullptr ? 0 : static_cast<int>(HeaderOf(user).size);
}

// On failure the old block stays valid and still belongs to the caller. A pooled block moves only
// when it outgrows its class: 100 to 120 bytes stays in its 128, 100 to 200 takes a 256 block and
// copies 128 bytes.
void* Reallocate(void* user, int bytes) {
    if (user == nullptr) return Allocate(bytes);
    if (bytes <= 0) {
        Release(user);
        return nullptr;
    }
    const size_t have = HeaderOf(user).size;
    if (static_cast<size_t>(bytes) <= have && ClassOf(static_cast<size_t>(bytes)) >= 0) return user;
    void* grown = Allocate(bytes);
    if (grown == nullptr) return nullptr;
    std::memcpy(grown, user, std::min(have, static_cast<size_t>(bytes)));
    Release(user);
    return grown;
}

// Must agree with the usable size Allocate gives, as SQLite plans with this figure: 100 gives 128.
int Roundup(int bytes) {
    if (bytes <= 0) return 0;
    const int cls = ClassOf(static_cast<size_t>(bytes));
    return cls >= 0 ? 1 << (cls + kMinShift) : bytes;
}

int Init(void*) {
    return SQLITE_OK;
}
void Shutdown(void*) {}

}  // namespace

bool UseSqliteMemoryPool() {
    // The static runs the configuration once, even with several threads calling; later calls
    // return that first result.
    static const bool installed = [] {
        static const sqlite3_mem_methods methods{&Allocate, &Release, &Reallocate, &SizeOf,
                                                 &Roundup,  &Init,    &Shutdown,   nullptr};
        return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
    }();
    return installed;
}

}  // namespace engine
