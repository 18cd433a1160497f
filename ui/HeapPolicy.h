#pragma once

#include <malloc.h>

// A load or toggle of a large file allocates and frees tens of megabytes.
// Served from the heap and kept there, the next evaluation reuses pages that
// are already mapped instead of faulting in freshly zeroed ones.
inline void KeepLargeBlocksInHeap()
{
    ::mallopt(M_MMAP_MAX, 0);
    ::mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}
