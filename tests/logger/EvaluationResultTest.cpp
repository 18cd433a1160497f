#include <logger/EvaluationResult.h>
#include <logger/LoggerError.h>
#include <logger/NumberFormat.h>
#include <logger/Parallel.h>

#include "LoggerFixtures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>

namespace logger {
namespace {

using test::Converted;
using test::LoggerBytes;
using test::RawRecord;
using test::TempFolder;

EvaluationResult Evaluate(const std::vector<std::uint8_t> &bytes, bool showSpeed = true,
                          bool showHeight = true, std::string_view separator = ".")
{
    const TempFolder folder;
    return EvaluateLoggerFile(folder.write("f.bin", bytes), showSpeed, showHeight, separator);
}

struct IntervalCase {
    std::uint8_t code;
    const char *interval;
    const char *measuringTime;
    std::vector<std::pair<std::size_t, const char *>> labels; // row, label
};

void PrintTo(const IntervalCase &c, std::ostream *out)
{
    *out << "code " << int{c.code};
}

class Interval : public testing::TestWithParam<IntervalCase> {};

TEST_P(Interval, GivesTextsAndRowLabels)
{
    const IntervalCase &c = GetParam();
    const EvaluationResult result = Evaluate(LoggerBytes(c.code, std::vector<RawRecord>(512)));
    ASSERT_EQ(result.rowCount, 512u);
    ASSERT_EQ(result.rows.size(), 512u);
    EXPECT_EQ(result.statusTexts[0], c.interval);
    EXPECT_EQ(result.statusTexts[1], c.measuringTime);
    for (const auto &[row, label] : c.labels)
        EXPECT_EQ(result.rows[row - 1].label, label) << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(
    , Interval,
    testing::Values(
        IntervalCase{10,
                     "Interval=10.24ms ",
                     "Messzeit=5.24s ",
                     {{1, "0.01s"}, {19, "0.19s"}, {20, "0.20s"}, {100, "1.02s"}, {512, "5.24s"}}},
        IntervalCase{1,
                     "Interval=1.02ms ",
                     "Messzeit=.52s ",
                     {{1, "0.00s"}, {100, "0.10s"}, {512, "0.52s"}}},
        IntervalCase{0, "Interval=.00ms ", "Messzeit=.00s ", {{1, "0.00s"}, {512, "0.00s"}}},
        IntervalCase{
            255, "Interval=261.12ms ", "Messzeit=133.69s ", {{1, "0.26s"}, {512, "133.69s"}}}));

TEST(StatusTexts, OfAFileWithoutRecords)
{
    const EvaluationResult result = Evaluate({9, 10, 9, 9, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(result.rowCount, 0u);
    EXPECT_TRUE(result.rows.empty());
    const std::array<std::string, 5> expected{"Interval=10.24ms ", "Messzeit=5.24s ", "Höhe=.00m ",
                                              "Geschwindigkeit=.00m/s ",
                                              "max_zg=.00g max_vz=.00m/s max_h=.00m "};
    EXPECT_EQ(result.statusTexts, expected);
}

TEST(StatusTexts, ShowSignedSummaryValues)
{
    MotionEvaluation e;
    e.sampleInterval = 10 * 0.001024;
    e.measuringTime = 512 * e.sampleInterval;
    e.finalHeight = -0.25;
    e.finalSpeed = -0.004; // rounds to zero: no minus sign
    e.maxZAccel = Converted(0);
    e.maxSpeed = -1.005;
    e.maxHeight = 2.675;
    const EvaluationResult result = BuildEvaluationResult(e, false, false, ".");
    EXPECT_EQ(result.statusTexts[2], "Höhe=-.25m ");
    EXPECT_EQ(result.statusTexts[3], "Geschwindigkeit=.00m/s ");
    EXPECT_EQ(result.statusTexts[4], "max_zg=-66.56g max_vz=-1.01m/s max_h=2.68m ");
}

TEST(StatusTexts, UseTheGivenSeparator)
{
    const std::vector<std::uint8_t> bytes = LoggerBytes(10, {{612, 512}});
    const EvaluationResult comma = Evaluate(bytes, true, true, ",");
    EXPECT_EQ(comma.statusTexts[0], "Interval=10,24ms ");
    EXPECT_EQ(comma.statusTexts[1], "Messzeit=5,24s ");
    EXPECT_EQ(comma.statusTexts[4], "max_zg=13,00g max_vz=,00m/s max_h=,00m ");
    EXPECT_EQ(comma.rows[0].label, "0,01s");

    const EvaluationResult arabic = Evaluate(bytes, true, true, "\u066B");
    EXPECT_EQ(arabic.statusTexts[0], "Interval=10\u066B24ms ");
    EXPECT_EQ(arabic.statusTexts[2], "Höhe=\u066B00m ");
    EXPECT_EQ(arabic.rows[0].label, "0\u066B01s");
}

// Rest, then a push up and a coast: speed and height move from record 20 on.
std::vector<RawRecord> Ride(std::size_t n)
{
    std::vector<RawRecord> records(n, RawRecord{512, 520});
    for (std::size_t r = 20; r <= n && r <= 40; ++r)
        records[r - 1].z = 560;
    return records;
}

class DisplayFlags : public testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(DisplayFlags, OnlyBlankColumns3And4)
{
    const auto [showSpeed, showHeight] = GetParam();
    const std::vector<std::uint8_t> bytes = LoggerBytes(10, Ride(100));
    const EvaluationResult all = Evaluate(bytes);
    const EvaluationResult shown = Evaluate(bytes, showSpeed, showHeight);
    const MotionEvaluation motion = EvaluateMotion(LoggerFile(bytes));

    EXPECT_EQ(shown.statusTexts, all.statusTexts);
    ASSERT_EQ(shown.rowCount, 100u);
    for (std::size_t r = 1; r <= 100; ++r) {
        const ChartRow &row = shown.rows[r - 1];
        const MotionSample &sample = motion.samples[r - 1];
        EXPECT_EQ(row.label, all.rows[r - 1].label);
        EXPECT_EQ(row.cells[0], sample.zAccel);
        EXPECT_EQ(row.cells[1], sample.xAccel);
        EXPECT_EQ(row.cells[2], showSpeed ? sample.speed : 0.0) << r;
        EXPECT_EQ(row.cells[3], showHeight ? sample.height : 0.0) << r;
    }
    EXPECT_GT(all.rows[99].cells[2], 0.0);
    EXPECT_GT(all.rows[99].cells[3], 0.0);
}

INSTANTIATE_TEST_SUITE_P(, DisplayFlags, testing::Combine(testing::Bool(), testing::Bool()));

TEST(Rows, FewerThan20RecordsShowNoSpeedOrHeight)
{
    const EvaluationResult result = Evaluate(LoggerBytes(10, Ride(19)));
    for (const ChartRow &row : result.rows) {
        EXPECT_EQ(row.cells[2], 0.0);
        EXPECT_EQ(row.cells[3], 0.0);
    }
    EXPECT_EQ(result.statusTexts[2], "Höhe=.00m ");
    EXPECT_EQ(result.statusTexts[3], "Geschwindigkeit=.00m/s ");
}

TEST(Rows, MissingCountShowsZeroInItsOwnColumnOnly)
{
    std::vector<RawRecord> records = Ride(60);
    records[29] = {0xFFFF, 512};
    records[30] = {512, 0x0400};
    const EvaluationResult result = Evaluate(LoggerBytes(10, records));
    EXPECT_EQ(result.rows[29].cells[0], 0.0);
    EXPECT_EQ(result.rows[29].cells[1], 0.0);
    EXPECT_EQ(result.rows[30].cells[1], 0.0);
    // The result tells the missing zeros from real ones (x of record 30).
    for (std::size_t r = 1; r <= 60; ++r) {
        EXPECT_EQ(result.missing.z.contains(r), r == 30) << r;
        EXPECT_EQ(result.missing.x.contains(r), r == 31) << r;
    }
    // Record 30 still integrates the held 560: the speed keeps rising.
    EXPECT_GT(result.rows[29].cells[2], result.rows[28].cells[2]);
    EXPECT_GT(result.rows[30].cells[3], result.rows[29].cells[3]);
}

TEST(Rows, IgnoredBytesChangeNothing)
{
    std::vector<std::uint8_t> bytes = LoggerBytes(10, Ride(50));
    const EvaluationResult plain = Evaluate(bytes);
    bytes[0] = 0xAA;
    bytes[2] = 0x55;
    bytes[3] = 0xFF;
    bytes.insert(bytes.end(), {0x01, 0x02, 0x03});
    const EvaluationResult changed = Evaluate(bytes);
    EXPECT_EQ(changed.statusTexts, plain.statusTexts);
    ASSERT_EQ(changed.rowCount, plain.rowCount);
    for (std::size_t i = 0; i < plain.rows.size(); ++i) {
        EXPECT_EQ(changed.rows[i].label, plain.rows[i].label);
        EXPECT_EQ(changed.rows[i].cells, plain.rows[i].cells);
    }
}

// Past 32767 bytes the file is evaluated in full; its first records are the
// same as those of the 32767-byte file.
TEST(Rows, LongFileIsEvaluatedInFull)
{
    const std::vector<std::uint8_t> bytes = LoggerBytes(10, Ride(20000));
    const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + 32767);
    const EvaluationResult full = Evaluate(bytes);
    const EvaluationResult limited = Evaluate(prefix);
    ASSERT_EQ(full.rowCount, 20000u);
    ASSERT_EQ(limited.rowCount, 8190u);
    for (std::size_t i = 0; i < limited.rows.size(); ++i)
        ASSERT_EQ(full.rows[i].cells, limited.rows[i].cells) << i;
    EXPECT_EQ(full.rows[19999].label, "204.80s");
}

// Noisy counts, some of them missing, so that every step of the evaluation shows.
std::vector<RawRecord> NoisyRide(std::size_t n)
{
    std::mt19937 random(7);
    std::vector<RawRecord> records(n);
    for (RawRecord &record : records) {
        record.z = static_cast<std::uint16_t>(470 + random() % 90);
        record.x = static_cast<std::uint16_t>(500 + random() % 30);
        if (random() % 997 == 0)
            record.z = 0xFFFF;
        if (random() % 991 == 0)
            record.x = 0x0400;
    }
    return records;
}

// Still, but for two Z values of equal magnitude and opposite sign, far apart.
std::vector<RawRecord> TiedExtremes(std::uint16_t first, std::uint16_t second)
{
    std::vector<RawRecord> records(300'000);
    records[49].z = first;
    records[298'999].z = second;
    return records;
}

struct StepsCase {
    const char *name;
    std::uint8_t intervalCode;
    std::vector<RawRecord> records;
};

void PrintTo(const StepsCase &c, std::ostream *out)
{
    *out << c.name;
}

void ExpectSameResult(const EvaluationResult &direct, const EvaluationResult &stepwise)
{
    EXPECT_EQ(direct.statusTexts, stepwise.statusTexts);
    EXPECT_EQ(direct.sampleInterval, stepwise.sampleInterval);
    EXPECT_TRUE(direct.missing == stepwise.missing);
    ASSERT_EQ(direct.rowCount, stepwise.rowCount);
    ASSERT_EQ(direct.rows.size(), stepwise.rows.size());
    for (std::size_t i = 0; i < direct.rows.size(); ++i) {
        ASSERT_EQ(direct.rows[i].label, stepwise.rows[i].label) << "row " << i + 1;
        ASSERT_EQ(direct.rows[i].cells, stepwise.rows[i].cells) << "row " << i + 1;
    }
}

// Part counts that the merge of parts must survive whatever the machine has:
// none, one boundary, and more parts than most machines have cores.
const auto PartCounts = testing::Values(1, 2, 7);

class EvaluateLoggerFileSteps : public testing::TestWithParam<std::tuple<StepsCase, std::size_t>> {
};

// EvaluateLoggerFile makes its rows while evaluating, and a large file in parts
// on several threads; the result must not differ from the steps one after
// another.
TEST_P(EvaluateLoggerFileSteps, EqualTheStepsOneAfterAnother)
{
    const auto &[steps, partCount] = GetParam();
    const TempFolder folder;
    const std::filesystem::path path =
        folder.write("f.bin", LoggerBytes(steps.intervalCode, steps.records));
    for (const bool flag : {true, false}) {
        ExpectSameResult(
            EvaluateLoggerFile(path, flag, !flag, ",", {}, Parallelism{partCount}),
            BuildEvaluationResult(EvaluateMotion(ReadLoggerFile(path)), flag, !flag, ","));
    }
}

std::vector<RawRecord> SmallRide()
{
    std::vector<RawRecord> records = Ride(300);
    records[0].z = 0xFFFF;
    records[120] = {0x0400, 0xFFFF};
    records[200].z = 300;
    return records;
}

// Every x and every third Z count missing: parts that share a word of the
// missing rows both add to it, so that a merge without an atomic operation
// loses rows or shows as a race under ThreadSanitizer.
std::vector<RawRecord> GapsEverywhere()
{
    std::vector<RawRecord> records = Ride(20'000);
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].x = 0xFFFF;
        if (i % 3 == 0)
            records[i].z = 0x0400;
    }
    return records;
}

INSTANTIATE_TEST_SUITE_P(
    , EvaluateLoggerFileSteps,
    testing::Combine(testing::Values(StepsCase{"small", 37, SmallRide()},
                                     StepsCase{"large", 10, NoisyRide(700'000)},
                                     StepsCase{"gaps everywhere", 10, GapsEverywhere()},
                                     StepsCase{"tie, rise first", 10, TiedExtremes(624, 400)},
                                     StepsCase{"tie, fall first", 255, TiedExtremes(400, 624)}),
                     PartCounts),
    [](const testing::TestParamInfo<std::tuple<StepsCase, std::size_t>> &c) {
        std::string name = std::get<0>(c.param).name;
        std::erase_if(name, [](char letter) { return !std::isalnum(letter); });
        return name + "In" + std::to_string(std::get<1>(c.param)) + "Parts";
    });

// Rows of an earlier result are made again in place where they are as many,
// whatever they held, and give way to new ones where not (freed first, so
// their room may be reused): the result is the same as ever.
TEST(EvaluateLoggerFile, ReusesRowsOfAsManyRecords)
{
    const TempFolder folder;
    constexpr std::size_t records = 20'000;
    const std::filesystem::path path = folder.write("f.bin", LoggerBytes(10, NoisyRide(records)));
    const EvaluationResult fresh = EvaluateLoggerFile(path, true, false, ",");
    for (const std::size_t rows : {records, records - 1, records + 1}) {
        ChartRows earlier(rows);
        for (ChartRow &row : earlier)
            row = ChartRow{TimeLabel("stale"), {1e300, -1.0, 2.5, 7.0}};
        const ChartRow *storage = earlier.data();
        const EvaluationResult again =
            EvaluateLoggerFile(path, true, false, ",", std::move(earlier));
        ExpectSameResult(again, fresh);
        if (rows == records) {
            EXPECT_EQ(again.rows.data(), storage);
        }
    }
}

// A part whose thread cannot be started runs on the calling thread: the
// result is the same as ever.
class StarvedThreads : public testing::TestWithParam<test::ThreadStarts> {};

TEST_P(StarvedThreads, LeaveTheResultAsItIs)
{
    const TempFolder folder;
    const std::filesystem::path path = folder.write("f.bin", LoggerBytes(10, NoisyRide(20'000)));
    const EvaluationResult stepwise =
        BuildEvaluationResult(EvaluateMotion(ReadLoggerFile(path)), true, true, ".");
    const test::StarvedThreadStarter starter(GetParam());
    ExpectSameResult(EvaluateLoggerFile(path, true, true, ".", {}, starter.parallelism(7)),
                     stepwise);
    EXPECT_GT(starter.startsAsked(), 0u);
}

INSTANTIATE_TEST_SUITE_P(, StarvedThreads,
                         testing::Values(test::ThreadStarts::AllFail,
                                         test::ThreadStarts::EverySecondFails));

class TiedLargest : public testing::TestWithParam<std::size_t> {};

// Of two largest values of equal magnitude the first counts, whichever part
// of a large file each lies in.
TEST_P(TiedLargest, FirstAccelerationCounts)
{
    const Parallelism parallelism{GetParam()};
    const TempFolder folder;
    const auto maxima = [&](std::uint16_t first, std::uint16_t second) {
        const std::vector<std::uint8_t> bytes = LoggerBytes(10, TiedExtremes(first, second));
        return EvaluateLoggerFile(folder.write("f.bin", bytes), true, true, ".", {}, parallelism)
            .statusTexts[4];
    };
    EXPECT_TRUE(maxima(624, 400).starts_with("max_zg=14.56g ")) << maxima(624, 400);
    EXPECT_TRUE(maxima(400, 624).starts_with("max_zg=-14.56g ")) << maxima(400, 624);
}

INSTANTIATE_TEST_SUITE_P(, TiedLargest, PartCounts);

// Labels are made one from the next; each must still be the rounded time.
TEST(Rows, TimeLabelsAreTheRoundedTimes)
{
    for (const int code : {1, 10, 37, 255}) {
        MotionEvaluation evaluation;
        evaluation.sampleInterval = code * 0.001024;
        evaluation.samples.resize(1'000'000);
        for (const std::string_view separator : {".", "\u066B"}) {
            const EvaluationResult result =
                BuildEvaluationResult(evaluation, true, true, separator);
            for (std::size_t r = 1; r <= evaluation.samples.size(); ++r) {
                const double time = static_cast<double>(r) * evaluation.sampleInterval;
                ASSERT_EQ(result.rows[r - 1].label,
                          FormatWithPattern(time, "#0.00", separator) + "s")
                    << "code " << code << " row " << r;
            }
        }
    }
}

// Time labels longer than a label holds are refused, not cut.
TEST(Rows, LabelTooLongForItsSeparatorIsRefused)
{
    const std::vector<std::uint8_t> bytes = LoggerBytes(10, Ride(30));
    EXPECT_EQ(Evaluate(bytes, true, true, "<sep>!").rows[29].label, "0<sep>!31s");
    EXPECT_THROW(Evaluate(bytes, true, true, "<separator!!>"), std::length_error);
}

TEST(EvaluateLoggerFile, PassesReadFailuresOn)
{
    const TempFolder folder;
    EXPECT_THROW(EvaluateLoggerFile(folder.path() / "none.bin", true, true, "."), LoggerError);
    EXPECT_THROW(EvaluateLoggerFile(folder.path(), true, true, "."), LoggerError);
}

} // namespace
} // namespace logger
