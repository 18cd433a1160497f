#pragma once

#include <string>
#include <string_view>

namespace logger {

// pattern is "#.00" (no digit before the separator for an integer part of 0)
// or "#0.00"; anything else throws std::invalid_argument. Rounds the number's
// 15-significant-digit decimal form to two decimals, a half away from zero.
std::string FormatWithPattern(double value, std::string_view pattern,
                              std::string_view decimalSeparator);

// Plain text of a cell value, rounded to 15 significant digits.
std::string CellText(double value, std::string_view decimalSeparator);

} // namespace logger
