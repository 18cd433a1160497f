#include "LoggerBytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace logger::test {
namespace {

// The writer that every test, benchmark and the example use.
TEST(LoggerBytes, HeaderThenBigEndianCountsZFirst)
{
    EXPECT_EQ(LoggerBytes(37, {{0x0102, 0x03FF}, {0xFFFF, 0}}),
              (std::vector<std::uint8_t>{0, 37, 0, 0, 0x01, 0x02, 0x03, 0xFF, 0xFF, 0xFF, 0, 0}));
    EXPECT_EQ(LoggerBytes(0, {}), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(LoggerBytes, ExampleRecordingIsTheExampleRideByteForByte)
{
    std::ifstream in(LOGGERVIEW_EXAMPLE_RIDE, std::ios::binary);
    ASSERT_TRUE(in) << LOGGERVIEW_EXAMPLE_RIDE;
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(file, LoggerBytes(ExampleRideIntervalCode, ExampleRide()));
}

} // namespace
} // namespace logger::test
