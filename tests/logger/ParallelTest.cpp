#include <logger/Parallel.h>

#include "LoggerFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace logger {
namespace {

using test::StarvedThreadStarter;
using test::ThreadStarts;

TEST(PartCount, KeepsItsLimitsOnAnyMachine)
{
    for (const std::size_t items :
         {std::size_t{0}, std::size_t{1}, MinItemsPerPart - 1, 2 * MinItemsPerPart - 1,
          2 * MinItemsPerPart, std::size_t{1'000'000}, std::size_t{100'000'000}}) {
        const std::size_t parts = PartCount(items);
        EXPECT_GE(parts, 1u) << items;
        EXPECT_LE(parts, MaxParts) << items;
        if (parts > 1) {
            EXPECT_GE(items / parts, MinItemsPerPart) << items;
        }
    }
    EXPECT_EQ(PartCount(2 * MinItemsPerPart - 1), 1u);
}

TEST(PartCount, IsForcedAtMostOnePerItem)
{
    const Parallelism seven{7};
    EXPECT_EQ(PartCount(1'000'000, seven), 7u);
    EXPECT_EQ(PartCount(100, seven), 7u);
    EXPECT_EQ(PartCount(3, seven), 3u);
    EXPECT_EQ(PartCount(0, seven), 1u);
    // Unforced, the machine decides.
    for (const std::size_t items : {std::size_t{0}, std::size_t{100}, std::size_t{1'000'000}})
        EXPECT_EQ(PartCount(items, Parallelism{}), PartCount(items)) << items;
}

class ForEachPartRuns : public testing::TestWithParam<std::tuple<std::size_t, ThreadStarts>> {};

// Every item is worked on exactly once, also when threads cannot be had; a
// part whose thread fails to start runs on the calling thread.
TEST_P(ForEachPartRuns, EveryItemOnce)
{
    const auto [partCount, starts] = GetParam();
    const StarvedThreadStarter starter(starts);
    constexpr std::size_t items = 1000;
    const auto visits = std::make_unique<std::atomic<int>[]>(items);
    std::atomic<std::size_t> partsHere{0};
    std::atomic<std::size_t> parts{0};
    const std::thread::id caller = std::this_thread::get_id();
    ForEachPart(
        items,
        [&](std::size_t begin, std::size_t end) {
            ++parts;
            if (std::this_thread::get_id() == caller)
                ++partsHere;
            for (std::size_t i = begin; i < end; ++i)
                ++visits[i];
        },
        starter.parallelism(partCount));
    for (std::size_t i = 0; i < items; ++i)
        ASSERT_EQ(visits[i], 1) << "item " << i;
    EXPECT_EQ(parts, partCount);
    // The first part always runs here; with every second start refused, every
    // other one of the rest does too.
    const std::size_t started = partCount - 1;
    const std::size_t expectedHere = starts == ThreadStarts::AllFail            ? partCount
                                     : starts == ThreadStarts::EverySecondFails ? 1 + started / 2
                                                                                : 1;
    EXPECT_EQ(partsHere, expectedHere);
}

INSTANTIATE_TEST_SUITE_P(, ForEachPartRuns,
                         testing::Combine(testing::Values(1, 2, 7),
                                          testing::Values(ThreadStarts::Succeed,
                                                          ThreadStarts::AllFail,
                                                          ThreadStarts::EverySecondFails)));

#ifdef __linux__
// A part's thread starts away from the caller's core, but then may use every
// core the process may again, so that it can still move to a free one.
TEST(ForEachPart, PartThreadsMayUseEveryUsableCore)
{
    cpu_set_t usable;
    ASSERT_EQ(::sched_getaffinity(0, sizeof usable, &usable), 0);
    std::atomic<int> narrowed{0};
    ForEachPart(
        3,
        [&](std::size_t, std::size_t) {
            cpu_set_t mine;
            if (::sched_getaffinity(0, sizeof mine, &mine) != 0 || !CPU_EQUAL(&mine, &usable))
                ++narrowed;
        },
        Parallelism{3});
    EXPECT_EQ(narrowed, 0);
}
#endif

class TaskGroupFailure : public testing::TestWithParam<ThreadStarts> {};

// Of several failures, that of the task started first is thrown, wherever the
// tasks ran; the others still run to their end.
TEST_P(TaskGroupFailure, ThrowsThatOfTheFirstTaskStarted)
{
    const StarvedThreadStarter starter(GetParam());
    std::atomic<int> ended{0};
    TaskGroup group(starter.parallelism());
    for (int task = 0; task < 6; ++task) {
        group.run([task, &ended] {
            ++ended;
            if (task >= 2)
                throw std::runtime_error("task " + std::to_string(task));
        });
    }
    try {
        group.wait();
        ADD_FAILURE() << "no failure thrown";
    } catch (const std::runtime_error &failure) {
        EXPECT_STREQ(failure.what(), "task 2");
    }
    EXPECT_EQ(ended, 6);
    group.wait(); // the failure is thrown once
}

INSTANTIATE_TEST_SUITE_P(, TaskGroupFailure,
                         testing::Values(ThreadStarts::Succeed, ThreadStarts::AllFail,
                                         ThreadStarts::EverySecondFails));

} // namespace
} // namespace logger
