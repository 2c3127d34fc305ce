#pragma once
// A list of plain values (pointers) that holds its first N in place and takes heap room only past
// them: what the component look-ups hand back for a loop, so that a loop over an object's few
// colliders or labels allocates nothing.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

template <class T, size_t N>
class InlineList {
    static_assert(std::is_trivially_copyable_v<T>, "an inline list holds plain values");

public:
    InlineList() = default;
    InlineList(const InlineList& o) { Append(o.begin(), o.end()); }
    InlineList& operator=(const InlineList& o) {
        if (this != &o) {
            clear();
            Append(o.begin(), o.end());
        }
        return *this;
    }
    InlineList(InlineList&& o) noexcept { Take(o); }
    InlineList& operator=(InlineList&& o) noexcept {
        if (this != &o) {
            heap_.reset();
            data_ = inline_;
            cap_ = N;
            Take(o);
        }
        return *this;
    }
    ~InlineList() = default;

    void push_back(T v) {
        if (size_ == cap_) Grow(2 * cap_);
        data_[size_++] = v;
    }
    void clear() { size_ = 0; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T& front() { return data_[0]; }
    T& back() { return data_[size_ - 1]; }
    const T& front() const { return data_[0]; }
    const T& back() const { return data_[size_ - 1]; }
    // A copy for code that keeps the list: that copy allocates.
    std::vector<T> ToVector() const { return {begin(), end()}; }
    bool operator==(const InlineList& o) const {
        return std::equal(begin(), end(), o.begin(), o.end());
    }

private:
    void Append(const T* first, const T* last) {
        for (; first != last; ++first) push_back(*first);
    }
    void Grow(size_t cap) {
        auto next = std::make_unique<T[]>(cap);
        std::copy(begin(), end(), next.get());
        heap_ = std::move(next);
        data_ = heap_.get();
        cap_ = cap;
    }
    void Take(InlineList& o) {
        if (o.data_ == o.inline_) {
            std::copy(o.begin(), o.end(), inline_);
        } else {
            heap_ = std::move(o.heap_);
            data_ = heap_.get();
            cap_ = o.cap_;
        }
        size_ = o.size_;
        o.data_ = o.inline_;
        o.cap_ = N;
        o.size_ = 0;
    }

    T inline_[N];
    T* data_ = inline_;
    size_t size_ = 0;
    size_t cap_ = N;
    std::unique_ptr<T[]> heap_;
};

}  // namespace engine
