#include <logger/MotionEvaluation.h>

#include "LoggerFixtures.h"

#include <gtest/gtest.h>

namespace logger {
namespace {

using test::Converted;
using test::LoggerBytes;
using test::RawRecord;

MotionEvaluation Evaluate(std::uint8_t intervalCode, const std::vector<RawRecord> &records)
{
    return EvaluateMotion(LoggerFile(LoggerBytes(intervalCode, records)));
}

std::vector<RawRecord> ConstantZ(std::size_t n, std::uint16_t z)
{
    return std::vector<RawRecord>(n, RawRecord{z, 512});
}

// n records at rest with the Z count z in records first to last.
std::vector<RawRecord> Push(std::size_t n, std::size_t first, std::size_t last, std::uint16_t z)
{
    std::vector<RawRecord> records = ConstantZ(n, 512);
    for (std::size_t r = first; r <= last; ++r)
        records[r - 1].z = z;
    return records;
}

TEST(Conversion, UsesTwoMultiplicationsInOrder)
{
    std::vector<RawRecord> records;
    for (std::uint16_t c = 0; c < 1024; ++c)
        records.push_back({c, static_cast<std::uint16_t>(1023 - c)});
    const MotionEvaluation e = Evaluate(10, records);
    for (int c = 0; c < 1024; ++c) {
        const MotionSample &s = e.samples[static_cast<std::size_t>(c)];
        ASSERT_EQ(s.zAccel, Converted(c)) << c;
        ASSERT_EQ(s.xAccel, Converted(1023 - c)) << c;
        ASSERT_TRUE(s.zValid && s.xValid);
    }
    EXPECT_NEAR(e.samples[0].zAccel, -652.75392, 1e-9);
    EXPECT_NEAR(e.samples[612].zAccel, 127.491, 1e-9);
    EXPECT_NEAR(e.samples[1023].zAccel, 651.47901, 1e-9);
}

// A logger lying still at 536 leaves d = a - (19 a) / 20, just over the dead band.
TEST(Integration, ConstantCount536MatchesStepByStepValues)
{
    const MotionEvaluation e = Evaluate(10, ConstantZ(21, 536));
    const double dt = 10 * 0.001024;
    const double a = Converted(536);
    double restSum = 0;
    for (int r = 1; r < 20; ++r)
        restSum = restSum + a;
    const double d = a - restSum / 20;
    const double v20 = 0 + d * dt;
    const double h20 = 0 + v20 * dt;
    const double v21 = v20 + d * dt;
    const double h21 = h20 + v21 * dt;

    EXPECT_EQ(e.sampleInterval, dt);
    EXPECT_EQ(e.samples[18].speed, 0.0);
    EXPECT_FALSE(e.samples[18].integrated);
    EXPECT_TRUE(e.samples[19].integrated);
    EXPECT_EQ(e.samples[19].speed, v20);
    EXPECT_EQ(e.samples[19].height, h20);
    EXPECT_EQ(e.samples[20].speed, v21);
    EXPECT_EQ(e.samples[20].height, h21);
    EXPECT_EQ(e.finalSpeed, v21);
    EXPECT_EQ(e.finalHeight, h21);
    EXPECT_EQ(e.maxSpeed, v21);
    EXPECT_EQ(e.maxHeight, h21);
    EXPECT_NEAR(v20, 0.015666, 1e-6);
    EXPECT_NEAR(h20, 0.00016042, 1e-8);
    EXPECT_NEAR(v21, 0.031332, 1e-6);
    EXPECT_NEAR(h21, 0.00048126, 1e-8);
}

// Speed and height stay 0 in every record, and the largest speed stays unset.
void ExpectNoMotion(const MotionEvaluation &e)
{
    for (const MotionSample &s : e.samples) {
        EXPECT_EQ(s.speed, 0.0);
        EXPECT_EQ(s.height, 0.0);
    }
    EXPECT_EQ(e.finalSpeed, 0.0);
    EXPECT_EQ(e.finalHeight, 0.0);
    EXPECT_FALSE(e.maxSpeed.has_value());
    EXPECT_EQ(e.maxHeight, 0.0);
}

TEST(Integration, ConstantCount535StaysInsideTheDeadBand)
{
    const MotionEvaluation e = Evaluate(10, ConstantZ(600, 535));
    ExpectNoMotion(e);
    EXPECT_EQ(e.maxZAccel, Converted(535));
}

// Height advances with the held speed also where the dead band stops the speed.
TEST(Integration, HeightGrowsWhileSpeedIsHeld)
{
    const std::vector<RawRecord> records = Push(40, 20, 24, 600);
    const MotionEvaluation e = Evaluate(10, records);
    const double v = e.samples[23].speed;
    EXPECT_GT(v, 0.0);
    for (std::size_t r = 25; r <= 40; ++r) {
        EXPECT_EQ(e.samples[r - 1].speed, v);
        EXPECT_EQ(e.samples[r - 1].height, e.samples[r - 2].height + v * e.sampleInterval);
    }
}

TEST(Integration, FewerThan20RecordsIntegrateNothing)
{
    const MotionEvaluation e = Evaluate(10, ConstantZ(19, 1023));
    ExpectNoMotion(e);
    for (const MotionSample &s : e.samples)
        EXPECT_FALSE(s.integrated);
    EXPECT_EQ(e.maxZAccel, Converted(1023));
}

TEST(Integration, IntervalCode0KeepsSpeedAndHeightAtZero)
{
    const std::vector<RawRecord> records = Push(100, 20, 100, 1023);
    const MotionEvaluation e = Evaluate(0, records);
    EXPECT_EQ(e.sampleInterval, 0.0);
    EXPECT_EQ(e.measuringTime, 0.0);
    ExpectNoMotion(e);
    EXPECT_TRUE(e.samples[99].integrated);
}

TEST(Integration, MeasuringTimeIsAlways512Intervals)
{
    EXPECT_EQ(Evaluate(10, ConstantZ(512, 512)).measuringTime, 512 * (10 * 0.001024));
    EXPECT_EQ(Evaluate(10, ConstantZ(100, 512)).measuringTime, 512 * (10 * 0.001024));
    EXPECT_EQ(Evaluate(255, {}).measuringTime, 512 * (255 * 0.001024));
}

TEST(Maxima, EqualMagnitudeKeepsTheEarlierValue)
{
    std::vector<RawRecord> records = ConstantZ(30, 512);
    records[4].z = 612;
    records[8].z = 412;
    EXPECT_EQ(Evaluate(10, records).maxZAccel, Converted(612));
    std::swap(records[4], records[8]);
    EXPECT_EQ(Evaluate(10, records).maxZAccel, Converted(412));
}

TEST(Maxima, SpeedAndHeightKeepTheirSign)
{
    const std::vector<RawRecord> records = Push(200, 20, 60, 400);
    const MotionEvaluation e = Evaluate(10, records);
    ASSERT_TRUE(e.maxSpeed.has_value());
    EXPECT_LT(*e.maxSpeed, 0.0);
    EXPECT_EQ(*e.maxSpeed, e.samples[59].speed);
    EXPECT_LT(e.maxHeight, 0.0);
    EXPECT_EQ(e.maxHeight, e.finalHeight);
}

// A missing Z count is evaluated as the last valid value but shows as missing.
TEST(MissingCounts, CarryTheLastValidZValue)
{
    std::vector<RawRecord> held = ConstantZ(60, 530);
    for (std::size_t r = 20; r <= 60; ++r)
        held[r - 1].z = 700;
    held[0].z = 512;
    std::vector<RawRecord> missing = held;
    missing[0].z = 0xFFFF;  // before any valid value: counts as 0, like 512
    missing[5].z = 1024;    // in the rest window
    missing[30].z = 0x8000; // while integrating
    missing[59].z = 0xFFFF;
    missing[30].x = 0xFFFF;

    const MotionEvaluation expected = Evaluate(10, held);
    const MotionEvaluation e = Evaluate(10, missing);
    for (std::size_t i = 0; i < 60; ++i) {
        EXPECT_EQ(e.samples[i].speed, expected.samples[i].speed) << i;
        EXPECT_EQ(e.samples[i].height, expected.samples[i].height) << i;
    }
    for (const std::size_t i : {0, 5, 30, 59}) {
        EXPECT_FALSE(e.samples[i].zValid);
        EXPECT_EQ(e.samples[i].zAccel, 0.0);
    }
    EXPECT_FALSE(e.samples[30].xValid);
    EXPECT_EQ(e.samples[30].xAccel, 0.0);
    EXPECT_TRUE(e.samples[31].zValid);
    EXPECT_EQ(e.finalSpeed, expected.finalSpeed);
    EXPECT_EQ(e.maxZAccel, Converted(700));
}

// Record 20 is the first one integrated: a missing Z count there takes the
// step of record 19's count, made as the rest window ends, not 0.
TEST(MissingCounts, AtRecord20TakeTheStepOfRecord19)
{
    std::vector<RawRecord> records = Push(20, 19, 19, 400);
    records[19].z = 0xFFFF;
    const MotionEvaluation e = Evaluate(10, records);
    // d = a(400) - a(400) / 20 = -142.78992 + 7.139496 m/s², for 10.24 ms.
    EXPECT_EQ(e.finalSpeed, -1.38906034176);
    EXPECT_EQ(e.finalHeight, -0.0142239778996224);
}

TEST(MissingCounts, DoNotEnterTheLargestAcceleration)
{
    const MotionEvaluation e = Evaluate(10, {{0xFFFF, 0}, {600, 1023}, {1024, 0}});
    EXPECT_EQ(e.maxZAccel, Converted(600));
    EXPECT_EQ(Evaluate(10, {{0xFFFF, 0}}).maxZAccel, 0.0);
}

TEST(ChannelX, EntersNoSummaryValue)
{
    std::vector<RawRecord> records = Push(100, 20, 40, 650);
    const MotionEvaluation quiet = Evaluate(10, records);
    for (RawRecord &record : records)
        record.x = 1023;
    const MotionEvaluation loud = Evaluate(10, records);
    EXPECT_EQ(loud.finalSpeed, quiet.finalSpeed);
    EXPECT_EQ(loud.finalHeight, quiet.finalHeight);
    EXPECT_EQ(loud.maxZAccel, quiet.maxZAccel);
    EXPECT_EQ(loud.maxSpeed, quiet.maxSpeed);
    EXPECT_EQ(loud.maxHeight, quiet.maxHeight);
}

} // namespace
} // namespace logger
