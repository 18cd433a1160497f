#include <logger/EvaluationResult.h>

#include "MotionSteps.h"
#include "StatusTexts.h"
#include "TimeLabelSequence.h"

#include <logger/LoggerFile.h>
#include <logger/Parallel.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace logger {

namespace {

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
    // the other threads' parts (benchmark Evaluate of a million records).
    detail::MotionMaxima maxima;
    const auto fillCells = [rows, &options, &maxima](std::size_t r, const MotionSample &sample) {
        maxima.take(sample);
        FillCells(rows[r - 1], sample, options.showSpeed, options.showHeight);
    };
    // Cells and labels in separate loops over a block that stays in the
    // cache: without calls in between, the integration stays in registers
    // (benchmark Evaluate).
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
    result.rows = ChartRows(n);
    detail::TimeLabelSequence labels(evaluation.sampleInterval, decimalSeparator);
    for (std::size_t r = 1; r <= n; ++r) {
        labels.assign(result.rows[r - 1].label, r);
        FillCells(result.rows[r - 1], evaluation.samples[r - 1], showSpeed, showHeight);
    }
    result.statusTexts = detail::StatusTexts(evaluation, decimalSeparator);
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
    result.rows = ChartRows(result.rowCount);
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
        detail::StatusTexts(detail::Summary(maxima, parts.back().integrator), decimalSeparator);
    return result;
}

} // namespace logger
