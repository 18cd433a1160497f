#pragma once

#include <logger/Parallel.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

namespace logger::test {

enum class ThreadStarts {
    Succeed,
    AllFail,
    EverySecondFails, // the second, fourth, ... start of the starter
};

// Thread starts that fail as a starved machine's would, as `starts` says; the
// others are the program's own (detail::StartThread). Pass it to the work
// under test by parallelism().
class StarvedThreadStarter final : public ThreadStarter {
public:
    explicit StarvedThreadStarter(ThreadStarts starts) : m_starts(starts) {}
    StarvedThreadStarter(const StarvedThreadStarter &) = delete;
    StarvedThreadStarter &operator=(const StarvedThreadStarter &) = delete;

    std::jthread start(std::function<void()> body) const override;
    // How often start was called, refused or not: a test that passes the
    // starter on sees whether it reached the work.
    std::size_t startsAsked() const { return m_startCount.load(); }

    // `parts` parts (0: as PartCount decides) started by this starter; with
    // Succeed by none, so that the program's own way is the one tested.
    Parallelism parallelism(std::size_t parts = 0) const
    {
        return {parts, m_starts == ThreadStarts::Succeed ? nullptr : this};
    }

private:
    ThreadStarts m_starts;
    mutable std::atomic<std::size_t> m_startCount{0};
};

} // namespace logger::test
