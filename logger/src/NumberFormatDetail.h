#pragma once

#include <string>
#include <string_view>

namespace logger::detail {

// Appends value rounded to two decimals, as FormatWithPattern does, then unit;
// with zeroDigit an integer part of 0 is written as "0" ("#0.00"), else omitted.
void AppendFixed2(std::string &out, double value, bool zeroDigit, std::string_view separator,
                  std::string_view unit);

} // namespace logger::detail
