#pragma once

#include <logger/MotionEvaluation.h>

#include <array>
#include <string>
#include <string_view>

namespace logger::detail {

// The texts of status panels 1 to 5: interval, measuring time, final height,
// final speed, maxima.
std::array<std::string, 5> StatusTexts(const MotionEvaluation &evaluation,
                                       std::string_view separator);

} // namespace logger::detail
