// Formats arbitrary doubles, infinities and NaN included, and checks that the
// plain cell text reads back as the value rounded to 15 significant digits.
#include <logger/NumberFormat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool condition, const char *what, double value, const std::string &text)
{
    if (!condition) {
        std::fprintf(stderr, "invariant violated: %s (value %.17g, text \"%s\")\n", what, value,
                     text.c_str());
        std::abort();
    }
}

double Rounded15(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.14e", value);
    return std::strtod(text, nullptr);
}

void CheckValue(double value)
{
    for (const char *pattern : {"#.00", "#0.00"})
        for (const char *separator : {".", ","}) {
            const std::string text = logger::FormatWithPattern(value, pattern, separator);
            Check(!text.empty(), "pattern text is not empty", value, text);
        }
    const std::string comma = logger::CellText(value, ",");
    Check(!comma.empty() && comma.find('.') == std::string::npos, "comma cell text", value, comma);

    const std::string point = logger::CellText(value, ".");
    if (!std::isfinite(value))
        return;
    char *end = nullptr;
    const double back = std::strtod(point.c_str(), &end);
    Check(end == point.c_str() + point.size(), "cell text is one number", value, point);
    // Both zeros are written as "0", so compare -0 as equal.
    Check(back == Rounded15(value), "cell text reads back rounded to 15 digits", value, point);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Every 8 bytes are one double, bit for bit.
    for (std::size_t offset = 0; offset + sizeof(double) <= size; offset += sizeof(double)) {
        double value;
        std::memcpy(&value, data + offset, sizeof value);
        CheckValue(value);
    }
    return 0;
}
