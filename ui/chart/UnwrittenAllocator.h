#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <utility>

// An allocator for the grid's columns and labels that leaves new elements
// unwritten, so that resize() costs nothing and a large grid's new rows are
// written once, in parts on several threads, instead of being zeroed first
// on one. Fresh memory faults its pages in at the first write: that is most
// of what the first load of a large file in a new process spends on the grid
// (benchmark loggerview_process_bench, "first load").
// The memory starts on a cache line, so that a block of rows filled whole
// covers whole lines, which the grid's fill writes past the cache.
template <class T>
class UnwrittenAllocator : public std::allocator<T> {
public:
    static constexpr std::size_t Alignment = 64;

    UnwrittenAllocator() = default;
    template <class U>
    UnwrittenAllocator(const UnwrittenAllocator<U> &) noexcept
    {}

    T *allocate(std::size_t count)
    {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T *>(::operator new (count * sizeof(T), std::align_val_t{Alignment}));
    }
    void deallocate(T *place, std::size_t count) noexcept
    {
        ::operator delete (place, count * sizeof(T), std::align_val_t{Alignment});
    }

    // Default-initialised: for the grid's plain element types, not written.
    template <class U>
    void construct(U *place) noexcept
    {
        ::new (static_cast<void *>(place)) U;
    }
    template <class U, class... Arguments>
    void construct(U *place, Arguments &&...arguments)
    {
        ::new (static_cast<void *>(place)) U(std::forward<Arguments>(arguments)...);
    }
};
