#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <logger/MotionEvaluation.h>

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

private:
    friend class detail::TimeLabelSequence;

    char m_text[Capacity];
    std::uint8_t m_size;
};

// ChartRow{} is an empty row with cells of 0; a row made without braces is
// undefined until written, so that a million of them cost nothing to make.
struct ChartRow {
    TimeLabel label;             // time label, e.g. "0.01s"
    std::array<double, 4> cells; // Z, x (m/s²), speed (m/s), height (m)
};

// Leaves new rows uninitialised on resize: the evaluation writes every row,
// from several threads, and zeroing a million rows first would cost as much
// as the evaluation itself.
template <class T>
class UninitializedAllocator : public std::allocator<T> {
public:
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U> &) noexcept
    {}

    template <class U>
    void construct(U *p) noexcept(noexcept(::new (static_cast<void *>(p)) U))
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

using ChartRows = std::vector<ChartRow, UninitializedAllocator<ChartRow>>;

struct EvaluationResult {
    std::size_t rowCount = 0;
    ChartRows rows; // row r is rows[r - 1]
    // Panels 1 to 5, UTF-8. An unset largest speed shows as zero: "max_vz=.00m/s".
    std::array<std::string, 5> statusTexts;
};

// decimalSeparator: the user's locale's, as UTF-8 (may be more than one byte).
EvaluationResult BuildEvaluationResult(const MotionEvaluation &evaluation, bool showSpeed,
                                       bool showHeight, std::string_view decimalSeparator);

// Reads, evaluates and tabulates one file; the same result as
// BuildEvaluationResult(EvaluateMotion(ReadLoggerFile(path)), ...), made without
// keeping the samples and, for large files, on several threads. Throws
// LoggerError.
EvaluationResult EvaluateLoggerFile(const std::filesystem::path &path, bool showSpeed,
                                    bool showHeight, std::string_view decimalSeparator);

} // namespace logger
