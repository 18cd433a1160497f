#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace logger::detail {

// |value| × 100 rounded to a whole number, as FormatWithPattern rounds, where
// that is quick: never for NaN, infinity or |value| >= 1e12, nor close to a
// half. The 15-digit form lies within 5.2e-15 × y of y, so where y is farther
// than that from a half, both round to the same hundredth.
inline std::optional<std::uint64_t> QuickHundredths(double value)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude < 1e12))
        return std::nullopt;
    const double y = magnitude * 100;
    const auto below = static_cast<std::int64_t>(y); // y < 2^47: exact floor
    const double fraction = y - static_cast<double>(below);
    if (!(std::fabs(fraction - 0.5) > y * 1e-13 + 1e-300))
        return std::nullopt;
    // Away from a half, adding 0.5 cannot round across a whole number.
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(y + 0.5));
}

// Appends value rounded to two decimals, as FormatWithPattern does, then unit;
// with zeroDigit an integer part of 0 is written as "0" ("#0.00"), else omitted.
void AppendFixed2(std::string &out, double value, bool zeroDigit, std::string_view separator,
                  std::string_view unit);

} // namespace logger::detail
