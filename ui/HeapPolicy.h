#pragma once

#include <malloc.h>

// The program's one heap policy. A load or toggle of a large file allocates
// and frees tens of megabytes. Served from the heap and kept there, the next
// load reuses pages that are already mapped instead of faulting in freshly
// zeroed ones: the benchmark NewProcessLoad shows it in again_ms, with the
// policy (argument 1) against without (0).
inline void KeepLargeBlocksInHeap()
{
    ::mallopt(M_MMAP_MAX, 0);
    ::mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}
