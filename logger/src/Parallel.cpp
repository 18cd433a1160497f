#include <logger/Parallel.h>

#include "UsableCores.h"

#include <algorithm>
#include <utility>

namespace logger {

std::size_t PartCount(std::size_t items)
{
    const std::size_t cores = std::clamp<std::size_t>(detail::UsableCores(), 1, MaxParts);
    return std::clamp<std::size_t>(items / MinItemsPerPart, 1, cores);
}

std::size_t PartCount(std::size_t items, const Parallelism &parallelism)
{
    if (parallelism.parts == 0)
        return PartCount(items);
    return std::clamp<std::size_t>(parallelism.parts, 1, std::max<std::size_t>(items, 1));
}

void TaskGroup::wait()
{
    m_threads.clear(); // joins them
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
}

void TaskGroup::fail(std::size_t index, std::exception_ptr failure) noexcept
{
    const std::lock_guard lock(m_mutex);
    if (!m_failure || index < m_failedIndex) {
        m_failure = std::move(failure);
        m_failedIndex = index;
    }
}

} // namespace logger
