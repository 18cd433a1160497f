#pragma once

#include "NumberFormatDetail.h"

#include <logger/TimeLabel.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

namespace logger::detail {

// The labels of rows at times r × dt for r = 1, 2, ... Consecutive labels
// mostly differ in their hundredths alone, so the text before those (whole
// seconds and separator) is made again only when the whole seconds change
// (benchmark Evaluate: a third of the time of making each label anew).
class TimeLabelSequence {
public:
    TimeLabelSequence(double sampleInterval, std::string_view separator)
        : m_dt(sampleInterval), m_separator(separator)
    {}

    void assign(TimeLabel &label, std::size_t r)
    {
        const double seconds = static_cast<double>(r) * m_dt;
        const std::optional<std::uint64_t> hundredths = QuickHundredths(seconds);
        if (hundredths && !(seconds < 0)) {
            const std::uint64_t whole = *hundredths / 100;
            if (whole != m_whole)
                makePrefix(whole);
            if (m_prefixSize + 3 <= TimeLabel::Capacity) {
                const std::uint64_t cents = *hundredths - whole * 100;
                label = m_prefix;
                std::memcpy(label.m_text + m_prefixSize, CentPairs + 2 * cents, 2);
                label.m_text[m_prefixSize + 2] = 's';
                label.m_size = static_cast<std::uint8_t>(m_prefixSize + 3);
                return;
            }
        }
        label.assignTime(seconds, m_separator);
    }

private:
    static constexpr char CentPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";

    void makePrefix(std::uint64_t whole)
    {
        char digits[24];
        const char *end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
        const auto digitCount = static_cast<std::size_t>(end - digits);
        m_whole = whole;
        m_prefixSize = digitCount + m_separator.size();
        if (m_prefixSize + 3 <= TimeLabel::Capacity) {
            m_prefix = TimeLabel{};
            std::memcpy(m_prefix.m_text, digits, digitCount);
            std::memcpy(m_prefix.m_text + digitCount, m_separator.data(), m_separator.size());
        }
    }

    double m_dt;
    std::string_view m_separator;
    std::uint64_t m_whole = std::numeric_limits<std::uint64_t>::max(); // of the prefix
    TimeLabel m_prefix{};                                              // whole digits, separator
    std::size_t m_prefixSize = 0;
};

} // namespace logger::detail
