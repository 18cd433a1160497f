#include <logger/Parallel.h>

#include "UsableCores.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace logger {

namespace {

std::atomic<std::size_t> forcedPartCount{0}; // 0: not forced
std::atomic<ThreadStarts> threadStarts{ThreadStarts::Succeed};
std::atomic<std::size_t> threadStartCount{0};

} // namespace

std::size_t PartCount(std::size_t items)
{
    if (const std::size_t forced = forcedPartCount.load(); forced != 0)
        return std::clamp<std::size_t>(forced, 1, std::max<std::size_t>(items, 1));
    const std::size_t cores = std::clamp<std::size_t>(detail::UsableCores(), 1, MaxParts);
    return std::clamp<std::size_t>(items / MinItemsPerPart, 1, cores);
}

namespace detail {

void AllowThreadStart()
{
    const ThreadStarts starts = threadStarts.load();
    const std::size_t start = ++threadStartCount;
    if (starts == ThreadStarts::AllFail
        || (starts == ThreadStarts::EverySecondFails && start % 2 == 0))
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "thread start refused by a test");
}

} // namespace detail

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

ForcedPartCount::ForcedPartCount(std::size_t parts) : m_previous(forcedPartCount.exchange(parts))
{}

ForcedPartCount::~ForcedPartCount()
{
    forcedPartCount.store(m_previous);
}

FailingThreadStarts::FailingThreadStarts(ThreadStarts starts)
    : m_previous(threadStarts.exchange(starts))
{
    threadStartCount.store(0);
}

FailingThreadStarts::~FailingThreadStarts()
{
    threadStarts.store(m_previous);
}

} // namespace logger
