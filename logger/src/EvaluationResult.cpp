#include <logger/EvaluationResult.h>

#include "MotionSteps.h"
#include "NumberFormatDetail.h"

#include <logger/LoggerFile.h>
#include <logger/Parallel.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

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

namespace detail {

// The labels of rows at times r × dt for r = 1, 2, ... Consecutive labels
// mostly differ in their hundredths alone, so the text before those (whole
// seconds and separator) is made again only when the whole seconds change:
// a million labels are made per file.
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

} // namespace detail

namespace {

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

// A missing acceleration and the speed and height in the rest window are 0
// in the sample already.
void FillCells(ChartRow &row, const MotionSample &sample, bool showSpeed, bool showHeight)
{
    row.cells[0] = sample.zAccel;
    row.cells[1] = sample.xAccel;
    row.cells[2] = showSpeed ? sample.speed : 0.0;
    row.cells[3] = showHeight ? sample.height : 0.0;
}

// Records begin..end-1 (from 1), tabulated from the state that the records
// before them left.
struct RecordPart {
    std::size_t begin;
    std::size_t end;
    detail::MotionIntegrator integrator; // at begin; at end once tabulated
    detail::MotionMaxima maxima;         // of these records, once tabulated
};

struct RowOptions {
    double sampleInterval;
    bool showSpeed;
    bool showHeight;
    std::string_view separator;
};

void TabulatePart(RecordPart &part, const LoggerFile &file, ChartRow *rows,
                  const RowOptions &options)
{
    detail::TimeLabelSequence labels(options.sampleInterval, options.separator);
    // Local: part.maxima, written per record, would share cache lines with
    // the other threads' parts.
    detail::MotionMaxima maxima;
    const auto fillCells = [rows, &options, &maxima](std::size_t r, const MotionSample &sample) {
        maxima.take(sample);
        FillCells(rows[r - 1], sample, options.showSpeed, options.showHeight);
    };
    // Cells and labels in separate loops over a block that stays in the
    // cache: without calls in between, the integration stays in registers.
    constexpr std::size_t blockSize = 256;
    for (std::size_t block = part.begin; block < part.end; block += blockSize) {
        const std::size_t blockEnd = std::min(block + blockSize, part.end);
        part.integrator.run(file, block, blockEnd, fillCells);
        for (std::size_t r = block; r < blockEnd; ++r)
            labels.assign(rows[r - 1].label, r);
    }
    part.maxima = maxima;
}

} // namespace

EvaluationResult BuildEvaluationResult(const MotionEvaluation &evaluation, bool showSpeed,
                                       bool showHeight, std::string_view decimalSeparator)
{
    EvaluationResult result;
    const std::size_t n = evaluation.samples.size();
    result.rowCount = n;
    result.rows.resize(n);
    detail::TimeLabelSequence labels(evaluation.sampleInterval, decimalSeparator);
    for (std::size_t r = 1; r <= n; ++r) {
        labels.assign(result.rows[r - 1].label, r);
        FillCells(result.rows[r - 1], evaluation.samples[r - 1], showSpeed, showHeight);
    }
    result.statusTexts = StatusTexts(evaluation, decimalSeparator);
    return result;
}

// The same as BuildEvaluationResult(EvaluateMotion(file), ...), but each row is
// made as its record is evaluated, without keeping the samples in between.
EvaluationResult EvaluateLoggerFile(const std::filesystem::path &path, bool showSpeed,
                                    bool showHeight, std::string_view decimalSeparator)
{
    const LoggerFile file = ReadLoggerFile(path);
    EvaluationResult result;
    result.rowCount = file.recordCount();
    result.rows.resize(result.rowCount);
    const double dt = detail::SampleInterval(file.intervalCode());
    const RowOptions options{dt, showSpeed, showHeight, decimalSeparator};

    // The parts of a large file are tabulated at once, each on a thread of its
    // own, the last on this one. Only the integration runs through the records
    // in turn, to find the state at each part's start; a part starts as soon
    // as that is known.
    const std::size_t records = file.recordCount();
    const std::size_t partCount = PartCount(records);
    std::vector<RecordPart> parts;
    parts.reserve(partCount); // the threads hold on to their parts
    TaskGroup group;
    std::exception_ptr lastFailure;
    detail::MotionIntegrator integrator(dt);
    ChartRow *rows = result.rows.data();
    for (std::size_t k = 0; k < partCount; ++k) {
        const PartBounds bounds = BoundsOfPart(records, partCount, k);
        RecordPart &part =
            parts.emplace_back(RecordPart{bounds.begin + 1, bounds.end + 1, integrator, {}});
        if (k + 1 < partCount) {
            group.run([&part, &file, rows, &options] { TabulatePart(part, file, rows, options); });
            integrator.skip(file, part.begin, part.end);
        } else {
            // Its failure counts after those of the parts before it.
            try {
                TabulatePart(part, file, rows, options);
            } catch (...) {
                lastFailure = std::current_exception();
            }
        }
    }
    group.wait();
    if (lastFailure)
        std::rethrow_exception(lastFailure);

    detail::MotionMaxima maxima;
    for (const RecordPart &part : parts)
        maxima.takeLater(part.maxima);
    result.statusTexts =
        StatusTexts(detail::Summary(maxima, parts.back().integrator), decimalSeparator);
    return result;
}

} // namespace logger
