#include <logger/Parallel.h>

#include "UsableCores.h"

#include <algorithm>
#include <deque>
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

namespace detail {

namespace {

// Threads kept for the tasks of the process, each waiting for the next body
// when it has none: a start costs tens of microseconds, and a split into
// eight parts would pay it seven times (benchmark Show). Never destroyed: at
// the end of the process they wait, and it ends them with it.
class KeptThreads {
public:
    static KeptThreads &instance()
    {
        static KeptThreads *const threads = new KeptThreads;
        return *threads;
    }

    // Runs `body` on an idle thread, or on one started for it (StartThread)
    // and kept afterwards. Throws std::system_error or std::bad_alloc, and
    // runs nothing, where none is idle and none can be started. `body` must
    // not throw.
    void run(std::function<void()> body)
    {
        const std::lock_guard lock(m_mutex);
        m_bodies.push_back(std::move(body));
        // One waiting thread for each body not yet taken, this one included.
        if (m_waiting >= m_bodies.size()) {
            m_bodyQueued.notify_one();
            return;
        }
        try {
            StartThread([this] { work(); }).detach();
        } catch (...) {
            m_bodies.pop_back(); // still the last: no thread took a body meanwhile
            throw;
        }
    }

private:
    KeptThreads() = default;

    [[noreturn]] void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_waiting;
            m_bodyQueued.wait(lock, [this] { return !m_bodies.empty(); });
            --m_waiting;
            std::function<void()> body = std::move(m_bodies.front());
            m_bodies.pop_front();
            lock.unlock();
            body();
            body = nullptr;
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_bodyQueued;
    std::deque<std::function<void()>> m_bodies;
    std::size_t m_waiting = 0;
};

} // namespace

} // namespace detail

TaskGroup::~TaskGroup()
{
    join();
}

void TaskGroup::runOnKeptThread(std::function<void()> body)
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_runningOnKeptThreads;
    }
    try {
        detail::KeptThreads::instance().run([this, body = std::move(body)]() mutable {
            body();
            // The task's copy goes while the group still waits for it.
            body = nullptr;
            const std::lock_guard lock(m_mutex);
            if (--m_runningOnKeptThreads == 0)
                m_keptThreadsDone.notify_all();
        });
    } catch (...) {
        const std::lock_guard lock(m_mutex);
        --m_runningOnKeptThreads;
        throw;
    }
}

void TaskGroup::join() noexcept
{
    m_threads.clear(); // joins the starter's threads
    std::unique_lock lock(m_mutex);
    m_keptThreadsDone.wait(lock, [this] { return m_runningOnKeptThreads == 0; });
}

void TaskGroup::wait()
{
    join();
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
