#include "StatusTexts.h"

#include "NumberFormatDetail.h"

#include <utility>

namespace logger::detail {

std::array<std::string, 5> StatusTexts(const MotionEvaluation &evaluation,
                                       std::string_view separator)
{
    // "#.00": an integer part of 0 shows no digit.
    const auto text = [separator](std::string prefix, double value, std::string_view unit) {
        detail::AppendFixed2(prefix, value, false, separator, unit);
        return prefix;
    };
    std::string maxima = text("max_zg=", evaluation.maxZAccel / StandardGravity, "g max_vz=");
    // An unset largest speed (no record from 20 on moved) shows as zero.
    maxima = text(std::move(maxima), evaluation.maxSpeed.value_or(0.0), "m/s max_h=");
    maxima = text(std::move(maxima), evaluation.maxHeight, "m ");
    return {text("Interval=", evaluation.sampleInterval * 1000, "ms "),
            text("Messzeit=", evaluation.measuringTime, "s "),
            text("Höhe=", evaluation.finalHeight, "m "),
            text("Geschwindigkeit=", evaluation.finalSpeed, "m/s "), std::move(maxima)};
}

} // namespace logger::detail
