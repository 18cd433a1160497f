#pragma once

// Not <concepts> first: Qt's moc, which reads this header through the
// window's headers, fails on <concepts> as the first standard header.
#include <cstddef>

#include <concepts>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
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
// Starts a thread that runs `body` on another core than the calling thread's
// where the process may use more than one: some schedulers queue a new
// thread behind its creator after the machine was idle, so that it would
// only start once the creator waits for it. Once running, the thread may
// move to any core again. One source file per platform (posix/, windows/).
std::jthread StartThread(std::function<void()> body);
} // namespace detail

// Starts the thread of one part, or throws std::system_error or
// std::bad_alloc and starts none. Tests pass one that fails as a starved
// machine's would; the program passes none.
class ThreadStarter {
public:
    virtual ~ThreadStarter() = default;
    virtual std::jthread start(std::function<void()> body) const = 0;
};

// How work is split into parts and their threads started, passed down by
// its caller to every split of it; the default is the machine's own.
struct Parallelism {
    std::size_t parts = 0;                  // 0: PartCount(items) decides; else that many
    const ThreadStarter *starter = nullptr; // nullptr: detail::StartThread; must outlive the work
};

// The part count of `items` items: parallelism.parts, at most one per item,
// or PartCount(items) where that is 0.
std::size_t PartCount(std::size_t items, const Parallelism &parallelism);

// Tasks that run at once, each on a thread of its own: one the process keeps
// for its tasks, or one that parallelism.starter starts. A task
// for which no thread can be had runs on the calling thread instead, so no
// task is ever lost or waited for in vain. The destructor waits for the
// tasks as well. How many tasks there are is the caller's choice.
class TaskGroup {
public:
    explicit TaskGroup(const Parallelism &parallelism = {}) : m_starter(parallelism.starter) {}
    TaskGroup(const TaskGroup &) = delete;
    TaskGroup &operator=(const TaskGroup &) = delete;
    ~TaskGroup();

    // The thread gets a copy of the task, so that the task itself can still
    // run here when no thread can be had.
    template <std::invocable Task>
    requires std::copy_constructible<Task>
    void run(Task task)
    {
        const std::size_t index = m_started++;
        try {
            std::function<void()> body = [this, index, task]() mutable { invoke(index, task); };
            if (m_starter) {
                m_threads.reserve(m_threads.size() + 1); // a started thread is never dropped
                m_threads.push_back(m_starter->start(std::move(body)));
            } else {
                runOnKeptThread(std::move(body));
            }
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
    void runOnKeptThread(std::function<void()> body);
    // Until every task has ended.
    void join() noexcept;

    const ThreadStarter *m_starter;
    std::size_t m_started = 0;
    std::mutex m_mutex; // guards the first failure and the running count
    std::size_t m_failedIndex = 0;
    std::exception_ptr m_failure;
    std::size_t m_runningOnKeptThreads = 0;
    std::condition_variable m_keptThreadsDone;
    std::vector<std::jthread> m_threads; // last: joined before the rest goes
};

// Calls work(begin, end) for the parts of 0..items-1 (PartCount of them), the
// first on the calling thread and the others at once as tasks of a
// TaskGroup; returns when all have ended, throwing the first part's failure.
template <class Work>
void ForEachPart(std::size_t items, const Work &work, const Parallelism &parallelism = {})
{
    const std::size_t parts = PartCount(items, parallelism);
    TaskGroup group(parallelism);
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

} // namespace logger
