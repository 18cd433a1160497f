#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace logger {

namespace detail {
class TimeLabelSequence;
}

// A row's time label, held inline: a million rows need no allocation each.
class TimeLabel {
public:
    static constexpr std::size_t Capacity = 15;

    // Like the cells of a row, undefined until assigned; TimeLabel{} is empty.
    TimeLabel() = default;
    // Throws std::length_error for a text longer than Capacity bytes.
    explicit TimeLabel(std::string_view text);
    // Takes a text of up to Capacity bytes; a longer one leaves the label as
    // it was and gives false.
    bool assign(std::string_view text) noexcept
    {
        const std::size_t n = text.size();
        if (n > Capacity)
            return false;
        // Two overlapping copies of fixed size, which the compiler makes as
        // plain moves rather than a call to memcpy for each of a million
        // labels (benchmark SetRowLabels).
        const char *from = text.data();
        if (n >= 8) {
            std::memcpy(m_text, from, 8);
            std::memcpy(m_text + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(m_text, from, 4);
            std::memcpy(m_text + n - 4, from + n - 4, 4);
        } else {
            for (std::size_t i = 0; i < n; ++i)
                m_text[i] = from[i];
        }
        m_size = static_cast<std::uint8_t>(n);
        return true;
    }
    // Becomes "#0.00" of the time, then "s". Throws std::length_error where
    // that is longer than Capacity bytes: never for the times of a logger file
    // with a separator of up to 6 bytes.
    void assignTime(double seconds, std::string_view decimalSeparator);

    const char *data() const noexcept { return m_text; }
    std::size_t size() const noexcept { return m_size; }
    std::string_view view() const noexcept { return {m_text, m_size}; }
    operator std::string_view() const noexcept { return view(); }

    friend bool operator==(const TimeLabel &label, std::string_view text) noexcept
    {
        return label.view() == text;
    }
    // Of its own, so that two labels do not compare through either one's
    // text view, which C++20's reversed candidates make ambiguous.
    friend bool operator==(const TimeLabel &a, const TimeLabel &b) noexcept
    {
        return a.view() == b.view();
    }

private:
    friend class detail::TimeLabelSequence;

    char m_text[Capacity];
    std::uint8_t m_size;
};

} // namespace logger
