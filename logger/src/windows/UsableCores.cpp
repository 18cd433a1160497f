#include "UsableCores.h"

#include <bit>
#include <thread>

#include <windows.h>

namespace logger::detail {

std::size_t UsableCores()
{
    // The mask covers the process's processor group; a process whose
    // threads span several groups gets no mask and counts the machine's.
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<std::size_t>(std::popcount(process));
    return std::thread::hardware_concurrency();
}

} // namespace logger::detail
