#pragma once
// Registration lists of services: each item once, in the order it was added, with room kept ahead.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

template <class T>
void AddUnique(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

// Gives a list room for at least `count` items ahead of need, at least doubling when it grows, so
// that filling it up to `count` later allocates nothing.
template <class T>
void KeepRoom(std::vector<T>& list, size_t count) {
    if (list.capacity() < count) list.reserve(std::max(count, 2 * list.capacity()));
}

template <class T>
void RemoveItem(std::vector<T*>& list, T& item) {
    list.erase(std::remove(list.begin(), list.end(), &item), list.end());
}

}  // namespace engine
