#pragma once
// A hash index from non-zero 64-bit keys to 64-bit values in one open-addressed table, private to
// the physics module: bodies and colliders come and go with every coin that enters or leaves the
// simulation, and a node-based map would allocate for each. The table only grows, to twice the
// most entries it has held.
#include <cstdint>
#include <vector>

namespace engine::physics_detail {

class FlatIndex {
public:
    // The value stored for key, or fallback.
    uint64_t Find(uint64_t key, uint64_t fallback = 0) const {
        if (slots_.empty()) return fallback;
        for (size_t i = Home(key);; i = Next(i)) {
            if (slots_[i].key == key) return slots_[i].value;
            if (slots_[i].key == 0) return fallback;
        }
    }
    bool Contains(uint64_t key) const {
        if (slots_.empty()) return false;
        for (size_t i = Home(key);; i = Next(i)) {
            if (slots_[i].key == key) return true;
            if (slots_[i].key == 0) return false;
        }
    }
    // Adds key or overwrites its value; key must not be 0.
    void Set(uint64_t key, uint64_t value) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        size_t i = Home(key);
        for (; slots_[i].key != 0; i = Next(i)) {
            if (slots_[i].key == key) {
                slots_[i].value = value;
                return;
            }
        }
        slots_[i] = {key, value};
        ++count_;
    }
    void Erase(uint64_t key) {
        if (slots_.empty()) return;
        size_t i = Home(key);
        for (; slots_[i].key != key; i = Next(i))
            if (slots_[i].key == 0) return;
        // Shift later entries of the run back, so that no look-up stops early at the hole.
        for (size_t j = Next(i);; j = Next(j)) {
            if (slots_[j].key == 0) break;
            const size_t home = Home(slots_[j].key);
            // j's entry may fill the hole at i unless its home lies cyclically in (i, j].
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (stays) continue;
            slots_[i] = slots_[j];
            i = j;
        }
        slots_[i] = {};
        --count_;
    }
    size_t size() const { return count_; }
    // Room for n keys without growing.
    void Reserve(size_t n) {
        while ((n + 1) * 2 > slots_.size()) Grow();
    }

private:
    struct Slot {
        uint64_t key = 0;  // 0: empty
        uint64_t value = 0;
    };
    size_t Home(uint64_t key) const {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdull;
        key ^= key >> 33;
        return size_t(key) & (slots_.size() - 1);
    }
    size_t Next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
    void Grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        count_ = 0;
        for (const Slot& s : old)
            if (s.key != 0) Set(s.key, s.value);
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
};

}  // namespace engine::physics_detail
