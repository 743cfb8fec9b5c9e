#pragma once
// A list whose elements outlive a Clear: the next use overwrites them in place and keeps the
// room their strings took, so that rendering programme after programme allocates little.

#include <cstddef>
#include <vector>

template <typename T>
class ReusedList {
public:
    // Empty, the elements kept for reuse.
    void Clear() { count = 0; }
    // One more element: a kept one as it was left (the caller overwrites every field), or a
    // new one.
    T& Add() {
        if (count == items.size())
            items.emplace_back();
        return items[count++];
    }

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    T& operator[](size_t i) { return items[i]; }
    const T& operator[](size_t i) const { return items[i]; }
    T& back() { return items[count - 1]; }
    auto begin() { return items.begin(); }
    auto end() { return items.begin() + static_cast<std::ptrdiff_t>(count); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.begin() + static_cast<std::ptrdiff_t>(count); }

private:
    std::vector<T> items;
    size_t count = 0;
};
