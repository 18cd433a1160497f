#include <logger/NumberFormat.h>

#include "LoggerFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

namespace logger {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

struct PatternCase {
    double value;
    const char *shortText; // "#.00"
    const char *zeroText;  // "#0.00"
};

void PrintTo(const PatternCase &c, std::ostream *out)
{
    *out << c.zeroText;
}

class Pattern : public testing::TestWithParam<PatternCase> {};

TEST_P(Pattern, RoundsThe15DigitDecimalForm)
{
    EXPECT_EQ(FormatWithPattern(GetParam().value, "#.00", "."), GetParam().shortText);
    EXPECT_EQ(FormatWithPattern(GetParam().value, "#0.00", "."), GetParam().zeroText);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Pattern,
    testing::Values(PatternCase{0, ".00", "0.00"}, PatternCase{0.5, ".50", "0.50"},
                    PatternCase{0.125, ".13", "0.13"}, PatternCase{-0.125, "-.13", "-0.13"},
                    PatternCase{-0.25, "-.25", "-0.25"}, PatternCase{10.24, "10.24", "10.24"},
                    PatternCase{1234.5, "1234.50", "1234.50"},
                    PatternCase{-66.56, "-66.56", "-66.56"}, PatternCase{5.24288, "5.24", "5.24"}));

// These doubles lie just below a half in binary; their 15-digit form ends in
// 5 and rounds away from zero, where printf's %.2f would round down.
INSTANTIATE_TEST_SUITE_P(
    BinaryBelowHalf, Pattern,
    testing::Values(PatternCase{1.005, "1.01", "1.01"}, PatternCase{0.285, ".29", "0.29"},
                    PatternCase{2.675, "2.68", "2.68"}, PatternCase{1.015, "1.02", "1.02"},
                    PatternCase{-1.005, "-1.01", "-1.01"}, PatternCase{0.005, ".01", "0.01"},
                    PatternCase{9.995, "10.00", "10.00"}, PatternCase{99.995, "100.00", "100.00"},
                    PatternCase{std::nextafter(0.125, 0.0), ".13", "0.13"},
                    PatternCase{0.00499999999999999, ".00", "0.00"},
                    PatternCase{999999999999.995, "1000000000000.00", "1000000000000.00"}));

// A negative number that rounds to zero shows no minus sign.
INSTANTIATE_TEST_SUITE_P(Edges, Pattern,
                         testing::Values(PatternCase{-0.004, ".00", "0.00"},
                                         PatternCase{-0.0, ".00", "0.00"},
                                         PatternCase{-1e-300, ".00", "0.00"},
                                         PatternCase{1e-320, ".00", "0.00"},
                                         PatternCase{-0.005, "-.01", "-0.01"},
                                         PatternCase{123456789012345678.0, "123456789012346000.00",
                                                     "123456789012346000.00"},
                                         PatternCase{std::nan(""), "NaN", "NaN"},
                                         PatternCase{Inf, "Infinity", "Infinity"},
                                         PatternCase{-Inf, "-Infinity", "-Infinity"}));

TEST(FormatWithPattern, WritesHugeNumbersInFull)
{
    const std::string text = FormatWithPattern(-1e308, "#.00", ".");
    EXPECT_EQ(text, "-1" + std::string(308, '0') + ".00");
    EXPECT_EQ(FormatWithPattern(std::numeric_limits<double>::max(), "#0.00", ",").substr(0, 16),
              "1797693134862320");
}

TEST(FormatWithPattern, UsesTheGivenSeparator)
{
    EXPECT_EQ(FormatWithPattern(10.24, "#.00", ","), "10,24");
    EXPECT_EQ(FormatWithPattern(-0.5, "#.00", ","), "-,50");
    EXPECT_EQ(FormatWithPattern(1.005, "#0.00", "\u066B"), "1\u066B01");
    EXPECT_EQ(FormatWithPattern(0.125, "#.00", "\u066B"), "\u066B13");
}

TEST(FormatWithPattern, RefusesOtherPatterns)
{
    EXPECT_THROW(FormatWithPattern(1, "0.00", "."), std::invalid_argument);
    EXPECT_THROW(FormatWithPattern(1, "", "."), std::invalid_argument);
}

// Reference: the %.14e form as a whole mantissa, scaled to hundredths, a half
// rounding up. For magnitudes below 1e12.
std::string ReferenceFixed2(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.14e", value);
    const bool negative = text[0] == '-';
    const char *p = text + (negative ? 1 : 0);
    const std::string digits = std::string(1, p[0]) + std::string(p + 2, 14);
    const int exponent = std::atoi(p + 17);
    const long long mantissa = std::stoll(digits); // value = mantissa × 10^(exponent − 14)
    const int shift = 12 - exponent;               // hundredths = mantissa / 10^shift
    long long hundredths = 0;
    if (shift <= 16) {
        long long divisor = 1;
        for (int i = 0; i < shift; ++i)
            divisor *= 10;
        hundredths = (mantissa + divisor / 2) / divisor;
    }
    char out[40];
    std::snprintf(out, sizeof out, "%s%lld.%02lld", negative && hundredths ? "-" : "",
                  hundredths / 100, hundredths % 100);
    return out;
}

TEST(FormatWithPattern, TimeLabelsAgreeWithReference)
{
    for (const int code : {1, 10, 255}) {
        const double dt = code * 0.001024;
        for (int r = 1; r <= 1'000'000; ++r) {
            const double t = r * dt;
            ASSERT_EQ(FormatWithPattern(t, "#0.00", "."), ReferenceFixed2(t))
                << "code " << code << " row " << r;
        }
    }
}

// Halves in decimal are near halves in binary: the careful path decides.
TEST(FormatWithPattern, NearHalvesAgreeWithReference)
{
    for (long long k = 0; k <= 500'000; ++k) {
        const double value = static_cast<double>(2 * k + 1) / 200;
        ASSERT_EQ(FormatWithPattern(value, "#0.00", "."), ReferenceFixed2(value)) << k;
        ASSERT_EQ(FormatWithPattern(-value, "#0.00", "."), ReferenceFixed2(-value)) << k;
    }
    std::mt19937_64 random(42);
    for (int i = 0; i < 200'000; ++i) {
        const double value = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random),
                                        static_cast<int>(random() % 80) - 40);
        ASSERT_EQ(FormatWithPattern(value, "#0.00", "."), ReferenceFixed2(value)) << value;
    }
}

struct CellCase {
    double value;
    const char *text;
};

void PrintTo(const CellCase &c, std::ostream *out)
{
    *out << c.text;
}

class Cell : public testing::TestWithParam<CellCase> {};

TEST_P(Cell, IsPlainUnlessVerySmallOrLarge)
{
    EXPECT_EQ(CellText(GetParam().value, "."), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cell,
    testing::Values(CellCase{0, "0"}, CellCase{-0.0, "0"}, CellCase{127.491, "127.491"},
                    CellCase{-1.27491, "-1.27491"}, CellCase{test::Converted(1023), "651.47901"},
                    CellCase{test::Converted(0), "-652.75392"}, CellCase{0.1 + 0.2, "0.3"},
                    CellCase{100, "100"}, CellCase{0.00001, "0.00001"},
                    CellCase{-0.000123, "-0.000123"}, CellCase{999999999999999, "999999999999999"},
                    CellCase{1.0 / 3, "0.333333333333333"},
                    CellCase{2.0 / 3 * 1e6, "666666.666666667"}, CellCase{1e15, "1E+15"},
                    CellCase{9.9999999999999999e14, "1E+15"}, CellCase{1.5e-7, "1.5E-07"},
                    CellCase{-1.25e-6, "-1.25E-06"}, CellCase{1e308, "1E+308"},
                    CellCase{-std::numeric_limits<double>::max(), "-1.79769313486232E+308"},
                    CellCase{std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
                    CellCase{std::nan(""), "NaN"}, CellCase{Inf, "Infinity"},
                    CellCase{-Inf, "-Infinity"}));

TEST(CellText, UsesTheGivenSeparator)
{
    EXPECT_EQ(CellText(127.491, ","), "127,491");
    EXPECT_EQ(CellText(-1.5e-7, ","), "-1,5E-07");
    EXPECT_EQ(CellText(0.25, "\u066B"), "0\u066B25");
}

std::string Digits15(double value)
{
    char text[40];
    return {text,
            std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14).ptr};
}

// Whatever the notation, the text reads back as the same 15-digit value.
TEST(CellText, ReadsBackAsThe15DigitValue)
{
    const std::string separator = "\u066B";
    std::mt19937_64 random(7);
    for (int i = 0; i < 200'000; ++i) {
        const double value = std::bit_cast<double>(random());
        if (!std::isfinite(value) || value == 0)
            continue;
        std::string text = CellText(value, separator);
        const std::size_t at = text.find(separator);
        if (at != std::string::npos)
            text.replace(at, separator.size(), 1, '.');
        ASSERT_EQ(Digits15(std::strtod(text.c_str(), nullptr)), Digits15(value)) << text;
    }
}

} // namespace
} // namespace logger
