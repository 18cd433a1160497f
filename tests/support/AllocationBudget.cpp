#include "AllocationBudget.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

#if LOGGERVIEW_REPLACE_MALLOC
#include <malloc.h>

extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void *block);
}
#endif

namespace {

std::atomic<bool> budgeted{false};
std::atomic<std::int64_t> taken{0}; // since the budget was set; less what was freed
std::atomic<std::int64_t> limit{0};
std::atomic<std::int64_t> peakTaken{0};
std::atomic<std::size_t> refused{0};
std::atomic<std::size_t> smallest{0};
std::atomic<std::size_t> counted_allocations{0};
std::atomic<std::size_t> failing{0}; // the counted allocation that fails, from 1; 0: none

std::int64_t counted(std::size_t usable)
{
    return usable >= smallest.load(std::memory_order_relaxed) ? static_cast<std::int64_t>(usable)
                                                              : 0;
}

#if LOGGERVIEW_REPLACE_MALLOC
bool take(std::int64_t size)
{
    if (!budgeted.load(std::memory_order_relaxed) || size <= 0)
        return true;
    if (counted_allocations.fetch_add(1) + 1 == failing.load()) {
        refused.fetch_add(1);
        return false;
    }
    const std::int64_t now = taken.fetch_add(size) + size;
    if (now > limit.load()) {
        taken.fetch_sub(size);
        refused.fetch_add(1);
        return false;
    }
    std::int64_t peak = peakTaken.load();
    while (now > peak && !peakTaken.compare_exchange_weak(peak, now)) {
    }
    return true;
}

void giveBack(void *block)
{
    if (block && budgeted.load(std::memory_order_relaxed))
        taken.fetch_sub(counted(malloc_usable_size(block)));
}

void *taken_or_null(void *block)
{
    if (block && !take(counted(malloc_usable_size(block)))) {
        __libc_free(block);
        errno = ENOMEM;
        return nullptr;
    }
    return block;
}
#endif

} // namespace

#if LOGGERVIEW_REPLACE_MALLOC
extern "C" {
void *malloc(std::size_t size)
{
    return taken_or_null(__libc_malloc(size));
}
void *calloc(std::size_t count, std::size_t size)
{
    return taken_or_null(__libc_calloc(count, size));
}
void *memalign(std::size_t alignment, std::size_t size)
{
    return taken_or_null(__libc_memalign(alignment, size));
}
void *aligned_alloc(std::size_t alignment, std::size_t size)
{
    return memalign(alignment, size);
}
int posix_memalign(void **result, std::size_t alignment, std::size_t size)
{
    void *block = memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *result = block;
    return 0;
}
void *realloc(void *block, std::size_t size)
{
    if (!block)
        return malloc(size);
    const std::int64_t before = counted(malloc_usable_size(block));
    const std::int64_t growth = counted(size) - before;
    if (!take(growth)) {
        errno = ENOMEM;
        return nullptr;
    }
    void *moved = __libc_realloc(block, size);
    if (budgeted.load()) {
        // Settled to what the block really holds now.
        const std::int64_t now = moved ? counted(malloc_usable_size(moved)) : before;
        taken.fetch_add(now - before - std::max<std::int64_t>(growth, 0));
    }
    return moved;
}
void free(void *block)
{
    giveBack(block);
    __libc_free(block);
}
}
#endif

namespace logger::test {

bool AllocationBudgetAvailable()
{
    return LOGGERVIEW_REPLACE_MALLOC != 0;
}

AllocationBudget::AllocationBudget(std::int64_t bytes, std::size_t smallestCounted)
    : AllocationBudget(bytes, 0, smallestCounted)
{}

AllocationBudget AllocationBudget::failingOnly(std::size_t nth, std::size_t smallestCounted)
{
    return AllocationBudget(std::int64_t{1} << 50, nth, smallestCounted);
}

AllocationBudget::AllocationBudget(std::int64_t bytes, std::size_t nth, std::size_t smallestCounted)
{
    smallest = smallestCounted;
    counted_allocations = 0;
    failing = nth;
    taken = 0;
    peakTaken = 0;
    refused = 0;
    limit = bytes;
    budgeted = true;
}

AllocationBudget::~AllocationBudget()
{
    budgeted = false;
}

std::size_t AllocationBudget::refusals() const
{
    return refused.load();
}

std::size_t AllocationBudget::allocations() const
{
    return counted_allocations.load();
}

std::int64_t AllocationBudget::peak() const
{
    return peakTaken.load();
}

} // namespace logger::test
