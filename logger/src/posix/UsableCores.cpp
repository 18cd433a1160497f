#include "UsableCores.h"

#include <thread>

#if __has_include(<sched.h>)
#include <sched.h>
#endif

namespace logger::detail {

std::size_t UsableCores()
{
    // Not every POSIX system has affinity masks.
#ifdef CPU_COUNT
    cpu_set_t cores;
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0)
        return static_cast<std::size_t>(CPU_COUNT(&cores));
#endif
    return std::thread::hardware_concurrency();
}

} // namespace logger::detail
