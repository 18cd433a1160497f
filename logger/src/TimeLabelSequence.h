#pragma once

#include <logger/TimeLabel.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

    // The labels of rows begin..end-1 (from 1); labelOf(r) is row r's label.
    template <class LabelOf>
    void assign(std::size_t begin, std::size_t end, LabelOf &&labelOf)
    {
        for (std::size_t block = begin; block < end; block += BlockRows) {
            const std::size_t blockEnd = std::min(end, block + BlockRows);
            if (!quickHundredths(block, blockEnd)) {
                for (std::size_t r = block; r < blockEnd; ++r)
                    labelOf(r).assignTime(static_cast<double>(r) * m_dt, m_separator);
                continue;
            }
            // The prefix held in locals rather than members, which each label
            // written might alias: so they stay in registers, and a label is
            // the prefix's two words and the tail (benchmark Evaluate).
            Prefix prefix = m_prefix;
            for (std::size_t r = block; r < blockEnd; ++r) {
                TimeLabel &label = labelOf(r);
                const std::size_t i = r - block;
                const std::int32_t hundredths = m_hundredths[i];
                const auto cents = static_cast<std::uint64_t>(hundredths - prefix.first);
                if (cents < prefix.count && m_margins[i] > 0) {
                    prefix.write(label, cents);
                } else {
                    assignAnew(label, r, m_margins[i] > 0, hundredths);
                    prefix = m_prefix;
                }
            }
        }
    }

private:
    static constexpr std::size_t BlockRows = 256;
    // Two digits of hundredths and "s", each padded to four bytes.
    static constexpr auto Tails = [] {
        std::array<std::array<char, 4>, 100> tails{};
        for (std::size_t cents = 0; cents < tails.size(); ++cents)
            tails[cents] = {static_cast<char>('0' + cents / 10),
                            static_cast<char>('0' + cents % 10), 's', '\0'};
        return tails;
    }();

    // The times of rows begin..end-1 (at most BlockRows) in hundredths, with
    // margins that are positive where the rounding is certain: the same
    // operations and test as QuickHundredths, in one pass without branches,
    // which the compiler vectorises (benchmark Evaluate). False where a time
    // is negative or too large for it.
    bool quickHundredths(std::size_t begin, std::size_t end)
    {
        // Times grow with r, so the last one bounds all; up to 2^30 the
        // conversions below are exact. Also false for a NaN interval.
        const double last = static_cast<double>(end - 1) * m_dt;
        if (!(m_dt >= 0 && last * 100 < 0x1p30))
            return false;
        const double dt = m_dt;
        const auto first = static_cast<double>(begin); // rows stay below 2^53
        const auto count = static_cast<int>(end - begin);
        double *margins = m_margins.data();
        std::int32_t *hundredths = m_hundredths.data();
        for (int i = 0; i < count; ++i) { // an int index, which the vectoriser takes
            const double y = ((first + static_cast<double>(i)) * dt) * 100;
            const double fraction = y - static_cast<double>(static_cast<std::int32_t>(y));
            margins[i] = std::fabs(fraction - 0.5) - (y * 1e-13 + 1e-300);
            hundredths[i] = static_cast<std::int32_t>(y + 0.5);
        }
        return true;
    }

    // Row r's label where the prefix does not serve it.
    void assignAnew(TimeLabel &label, std::size_t r, bool quick, std::int32_t hundredths)
    {
        if (quick) {
            makePrefix(hundredths / 100);
            if (m_prefix.count != 0) {
                m_prefix.write(label, static_cast<std::uint64_t>(hundredths - m_prefix.first));
                return;
            }
        }
        label.assignTime(static_cast<double>(r) * m_dt, m_separator);
    }

    void makePrefix(std::int32_t whole)
    {
        char digits[24];
        const char *end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
        const auto digitCount = static_cast<std::size_t>(end - digits);
        const std::size_t size = digitCount + m_separator.size();
        m_prefix.first = std::int64_t{whole} * 100;
        m_prefix.count = size + 3 <= TimeLabel::Capacity ? 100 : 0;
        m_prefix.tailAt = size;
        if (m_prefix.count != 0) {
            TimeLabel text{};
            std::memcpy(text.m_text, digits, digitCount);
            std::memcpy(text.m_text + digitCount, m_separator.data(), m_separator.size());
            text.m_size = static_cast<std::uint8_t>(size + 3);
            static_assert(sizeof text == sizeof m_prefix.words);
            std::memcpy(m_prefix.words, &text, sizeof text);
        }
    }

    // Whole digits and separator, which serve the labels of the hundredths
    // first to first + count - 1: 100 of them, or none where they are too
    // long. Its words are those of a label whose tail is still to be written.
    struct Prefix {
        std::int64_t first = -1; // none yet
        std::uint64_t count = 0;
        std::size_t tailAt = 0;
        std::uint64_t words[2] = {};

        void write(TimeLabel &label, std::uint64_t cents) const
        {
            std::memcpy(&label, words, sizeof words);
            std::memcpy(label.m_text + tailAt, Tails[cents].data(), 3);
        }
    };

    double m_dt;
    std::string_view m_separator;
    Prefix m_prefix;
    std::array<std::int32_t, BlockRows> m_hundredths; // of the block being labelled
    std::array<double, BlockRows> m_margins;
};

} // namespace logger::detail
