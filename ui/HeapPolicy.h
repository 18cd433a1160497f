#pragma once

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

// The program's one heap policy. A load or toggle of a large file allocates
// and frees tens of megabytes. Served from the heap and kept there, the next
// load reuses pages that are already mapped instead of faulting in freshly
// zeroed ones: the benchmark NewProcessLoad shows it in again_ms, with the
// policy (argument 1) against without (0). A C library without these knobs
// (Windows', musl) keeps its own policy.
inline void KeepLargeBlocksInHeap()
{
#if defined(M_MMAP_MAX) && defined(M_TRIM_THRESHOLD)
    ::mallopt(M_MMAP_MAX, 0);
    ::mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}
