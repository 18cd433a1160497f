#pragma once

#include <concepts>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace logger {

// How work over many items is split into parts that run at once: one part
// per core this process may use, at most MaxParts, each of at least
// MinItemsPerPart items; 1 for fewer items. The benchmark EvaluateInParts
// shows the limits: parts of 8Ki records are slower than one part, parts of
// 64Ki clearly faster, and past 8 parts a million records gain no more.
inline constexpr std::size_t MinItemsPerPart = 64 * 1024;
inline constexpr std::size_t MaxParts = 8;
std::size_t PartCount(std::size_t items);

// Items begin..end-1 of part `part` (from 0) of 0..items-1 split into `parts`
// parts of equal size.
struct PartBounds {
    std::size_t begin;
    std::size_t end;
};
constexpr PartBounds BoundsOfPart(std::size_t items, std::size_t parts, std::size_t part) noexcept
{
    return {part * items / parts, (part + 1) * items / parts};
}

namespace detail {
// Throws std::system_error where a test refuses this thread start.
void AllowThreadStart();

// Starts a thread that runs `body` on another core than the calling thread's
// where the process may use more than one: some schedulers queue a new
// thread behind its creator after the machine was idle, so that it would
// only start once the creator waits for it. Once running, the thread may
// move to any core again. One source file per platform (posix/, windows/).
std::jthread StartThread(std::function<void()> body);
} // namespace detail

// Tasks that run at once, each on a thread of its own. A task whose thread
// cannot be started runs on the calling thread instead, so no task is ever
// lost or waited for in vain. The destructor waits for the tasks as well.
class TaskGroup {
public:
    TaskGroup() = default;
    TaskGroup(const TaskGroup &) = delete;
    TaskGroup &operator=(const TaskGroup &) = delete;
    ~TaskGroup() = default;

    // The thread gets a copy of the task, so that the task itself can still
    // run here when the thread cannot be started.
    template <std::invocable Task>
    requires std::copy_constructible<Task>
    void run(Task task)
    {
        const std::size_t index = m_started++;
        try {
            detail::AllowThreadStart();
            m_threads.reserve(m_threads.size() + 1); // a started thread is never dropped
            m_threads.push_back(
                detail::StartThread([this, index, task]() mutable { invoke(index, task); }));
            return;
        } catch (const std::system_error &) {
        } catch (const std::bad_alloc &) {
        }
        invoke(index, task);
    }

    // Returns when every task has ended; throws the failure of the first
    // task started that failed, if any.
    void wait();

private:
    template <class Task>
    void invoke(std::size_t index, Task &task) noexcept
    {
        try {
            task();
        } catch (...) {
            fail(index, std::current_exception());
        }
    }
    void fail(std::size_t index, std::exception_ptr failure) noexcept;

    std::size_t m_started = 0;
    std::mutex m_mutex; // guards the first failure
    std::size_t m_failedIndex = 0;
    std::exception_ptr m_failure;
    std::vector<std::jthread> m_threads; // last: joined before the rest goes
};

// Calls work(begin, end) for the parts of 0..items-1 (PartCount of them), the
// first on the calling thread and the others at once on threads of their
// own; returns when all have ended, throwing the first part's failure.
template <class Work>
void ForEachPart(std::size_t items, const Work &work)
{
    const std::size_t parts = PartCount(items);
    TaskGroup group;
    for (std::size_t part = 1; part < parts; ++part) {
        group.run([&work, items, parts, part] {
            const PartBounds bounds = BoundsOfPart(items, parts, part);
            work(bounds.begin, bounds.end);
        });
    }
    const PartBounds first = BoundsOfPart(items, parts, 0);
    work(first.begin, first.end);
    group.wait();
}

// Seams for tests and benchmarks; process-wide, each for the lifetime of the
// object that sets it. Set them while no parallel work runs.

// PartCount gives `parts` (at most one per item) whatever the machine has.
class ForcedPartCount {
public:
    explicit ForcedPartCount(std::size_t parts);
    ForcedPartCount(const ForcedPartCount &) = delete;
    ForcedPartCount &operator=(const ForcedPartCount &) = delete;
    ~ForcedPartCount();

private:
    std::size_t m_previous;
};

enum class ThreadStarts {
    Succeed,
    AllFail,
    EverySecondFails, // the second, fourth, ... start from the seam's creation on
};

// Thread starts of TaskGroup fail as a starved machine's would.
class FailingThreadStarts {
public:
    explicit FailingThreadStarts(ThreadStarts starts);
    FailingThreadStarts(const FailingThreadStarts &) = delete;
    FailingThreadStarts &operator=(const FailingThreadStarts &) = delete;
    ~FailingThreadStarts();

private:
    ThreadStarts m_previous;
};

} // namespace logger
