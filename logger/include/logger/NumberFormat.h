#pragma once

#include <string>
#include <string_view>

namespace logger {

// The separator is UTF-8 and may be more than one byte; no locale is read.
// Non-finite values give "NaN", "Infinity" and "-Infinity".

// pattern is "#.00" (no digit before the separator for an integer part of 0)
// or "#0.00"; anything else throws std::invalid_argument. Rounds the number's
// 15-significant-digit decimal form to two decimals, a half away from zero, so
// 1.005 gives 1.01 although its binary value lies just below. A negative
// number that rounds to zero shows no minus sign (".00"). Huge values are
// written with all their digits.
std::string FormatWithPattern(double value, std::string_view pattern,
                              std::string_view decimalSeparator);

// Text of a cell value rounded to 15 significant digits, without trailing
// zeros: 0 gives "0". Plain decimal form while the rounded value is at least
// 1e-5 and below 1e15 in magnitude ("0.00001", "999999999999999"); outside,
// exponent form with an upper-case E, a sign and at least two exponent digits
// ("1.5E-07", "1E+15", "-1.79769313486232E+308"). Either reads back as the
// same 15-digit value.
std::string CellText(double value, std::string_view decimalSeparator);

} // namespace logger
