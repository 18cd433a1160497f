#pragma once

#include <memory>
#include <new>
#include <utility>

// An allocator for the grid's columns and labels that leaves new elements
// unwritten, so that resize() costs nothing and a large grid's new rows are
// written once, in parts on several threads, instead of being zeroed first
// on one. Fresh memory faults its pages in at the first write: that is most
// of what the first load of a large file in a new process spends on the grid
// (benchmark loggerview_process_bench, "first load").
template <class T>
class UnwrittenAllocator : public std::allocator<T> {
public:
    UnwrittenAllocator() = default;
    template <class U>
    UnwrittenAllocator(const UnwrittenAllocator<U> &) noexcept
    {}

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
