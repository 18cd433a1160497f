#include <logger/TimeLabel.h>

#include "NumberFormatDetail.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace logger {

TimeLabel::TimeLabel(std::string_view text)
{
    if (text.size() > Capacity)
        throw std::length_error("time label longer than " + std::to_string(Capacity) + " bytes");
    std::memcpy(m_text, text.data(), text.size());
    m_size = static_cast<std::uint8_t>(text.size());
}

void TimeLabel::assignTime(double seconds, std::string_view decimalSeparator)
{
    std::string text;
    detail::AppendFixed2(text, seconds, true, decimalSeparator, "s");
    *this = TimeLabel(text);
}

} // namespace logger
