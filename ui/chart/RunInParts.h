#pragma once

#include <QThreadPool>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <latch>
#include <vector>

// Below this many rows, copying or reducing them takes less than starting a
// thread.
inline constexpr std::int64_t RowsPerThread = 100'000;
inline constexpr std::int64_t MaxThreads = 8;

// Calls work(part) for parts 0..parts-1, the first on this thread and the
// others on the threads of Qt's pool, which stay from call to call; returns
// when all have ended, throwing the first part's failure, if any.
template <typename Work>
void RunInParts(std::size_t parts, const Work &work)
{
    std::vector<std::exception_ptr> failures(parts);
    const auto run = [&](std::size_t part) {
        try {
            work(part);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::latch done(static_cast<std::ptrdiff_t>(parts) - 1);
    for (std::size_t part = 1; part < parts; ++part) {
        QThreadPool::globalInstance()->start([&run, &done, part] {
            run(part);
            done.count_down();
        });
    }
    run(0);
    done.wait();
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}
