#include <logger/TimeLabel.h>

#include "NumberFormatDetail.h"

#include <stdexcept>
#include <string>

namespace logger {

TimeLabel::TimeLabel(std::string_view text)
{
    if (!assign(text))
        throw std::length_error("time label longer than " + std::to_string(Capacity) + " bytes");
}

void TimeLabel::assignTime(double seconds, std::string_view decimalSeparator)
{
    std::string text;
    detail::AppendFixed2(text, seconds, true, decimalSeparator, "s");
    *this = TimeLabel(text);
}

} // namespace logger
