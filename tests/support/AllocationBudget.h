#pragma once

#include <cstddef>
#include <cstdint>

// A process whose heap is short of memory, as under an address-space limit:
// while a budget is set, every malloc, calloc, realloc and aligned
// allocation (and with them operator new and Qt's containers) of at least
// `smallestCounted` bytes fails with ENOMEM once it would take more than the
// budget's bytes beyond what was in use when it was set; memory freed
// meanwhile, also of older blocks, is room again. Smaller blocks always come,
// as the heap's free lists still hold them when large ones fail; much of Qt
// would crash without them rather than throw. Linked into a test, it takes the place of the C
// library's allocation functions for the whole process.
namespace logger::test {

// False where the allocation functions are not replaced (sanitizer builds,
// whose own replacements they would fight).
bool AllocationBudgetAvailable();

class AllocationBudget {
public:
    explicit AllocationBudget(std::int64_t bytes, std::size_t smallestCounted = 16 * 1024);
    // No limit, but the nth counted allocation (from 1) fails.
    static AllocationBudget failingOnly(std::size_t nth, std::size_t smallestCounted = 16 * 1024);
    ~AllocationBudget();
    AllocationBudget(const AllocationBudget &) = delete;
    AllocationBudget &operator=(const AllocationBudget &) = delete;

    // Allocations refused so far.
    std::size_t refusals() const;
    // Counted allocations asked for so far.
    std::size_t allocations() const;
    // The most taken at once beyond the start (up to the budget).
    std::int64_t peak() const;

private:
    AllocationBudget(std::int64_t bytes, std::size_t nth, std::size_t smallestCounted);
};

} // namespace logger::test
