#include <logger/EvaluationResult.h>

#include "MotionSteps.h"
#include "StatusTexts.h"
#include "TimeLabelSequence.h"

#include <logger/LoggerFile.h>
#include <logger/Parallel.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <utility>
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

// Adds records begin..end-1 (from 1) with a missing count to `missing`, a
// word of 64 rows at a time; a word shared with the next part is merged.
void NoteMissingSamples(const LoggerFile &file, std::size_t begin, std::size_t end,
                        MissingSamples &missing)
{
    // Mostly no count is missing: one pass over the high bytes of all counts,
    // which the compiler vectorises, tells (benchmark Evaluate/8190).
    constexpr std::uint32_t highBits =
        std::endian::native == std::endian::little ? 0x00FC00FC : 0xFC00FC00;
    const std::uint8_t *bytes = file.bytes().data();
    std::uint32_t any = 0;
    for (std::size_t r = begin; r < end; ++r) {
        std::uint32_t record;
        std::memcpy(&record, bytes + RecordSize * r, sizeof record);
        any |= record;
    }
    if ((any & highBits) == 0)
        return;
    for (std::size_t r = begin; r < end;) {
        const std::size_t word = (r - 1) / RowSet::WordBits;
        const std::size_t wordEnd = std::min(end, (word + 1) * RowSet::WordBits + 1);
        std::uint64_t z = 0;
        std::uint64_t x = 0;
        for (; r < wordEnd; ++r) {
            const LoggerRecord record = file.record(r);
            const std::uint64_t bit = std::uint64_t{1} << ((r - 1) % RowSet::WordBits);
            z |= IsValidCount(record.zCount) ? 0 : bit;
            x |= IsValidCount(record.xCount) ? 0 : bit;
        }
        if (z != 0)
            missing.z.insertWord(word, z);
        if (x != 0)
            missing.x.insertWord(word, x);
    }
}

void TabulatePart(RecordPart &part, const LoggerFile &file, ChartRow *rows,
                  const RowOptions &options, MissingSamples &missing)
{
    detail::TimeLabelSequence labels(options.sampleInterval, options.separator);
    // Local: part.maxima shares cache lines with the other threads' parts
    // (benchmark Evaluate of a million records).
    detail::MotionMaxima maxima;
    constexpr std::size_t blockSize = 256;
    // The block's values, for the maxima: its cells may hold 0 instead.
    double zAccels[blockSize];
    double speeds[blockSize];
    double heights[blockSize];
    // The largest magnitudes of the block's values.
    double largestZAccel = 0;
    double largestSpeed = 0;
    double largestHeight = 0;
    std::size_t block = part.begin;
    const auto fillCells = [&](std::size_t r, const MotionSample &sample) {
        const std::size_t i = r - block;
        zAccels[i] = sample.zAccel;
        speeds[i] = sample.speed;
        heights[i] = sample.height;
        largestZAccel = std::max(largestZAccel, std::fabs(sample.zAccel));
        largestSpeed = std::max(largestSpeed, std::fabs(sample.speed));
        largestHeight = std::max(largestHeight, std::fabs(sample.height));
        FillCells(rows[r - 1], sample, options.showSpeed, options.showHeight);
    };
    // Cells and labels in separate loops over a block that stays in the
    // cache: without calls in between, the integration stays in registers
    // (benchmark Evaluate).
    for (; block < part.end; block += blockSize) {
        const std::size_t blockEnd = std::min(block + blockSize, part.end);
        largestZAccel = largestSpeed = largestHeight = 0;
        part.integrator.run(file, block, blockEnd, fillCells);
        maxima.zAccel.takeLargestOf(zAccels, blockEnd - block, largestZAccel);
        maxima.speed.takeLargestOf(speeds, blockEnd - block, largestSpeed);
        maxima.height.takeLargestOf(heights, blockEnd - block, largestHeight);
        NoteMissingSamples(file, block, blockEnd, missing);
        labels.assign(block, blockEnd,
                      [rows](std::size_t r) -> TimeLabel & { return rows[r - 1].label; });
    }
    part.maxima = maxima;
}

// How much the parts shrink, one from the next: 1 less the time of
// integrating a record against that of tabulating it.
constexpr double ShrinkRatio = 0.9;

// Records begin..end-1 (from 0) of part `part` of `parts`, each part
// ShrinkRatio times the one before it. Part k starts once this thread has
// integrated through the parts before it, so with parts of one size the later
// ones would end later; shrinking them by what the integration costs against
// the tabulation lets all end at about the same time (benchmark Evaluate).
PartBounds ShrinkingBoundsOfPart(std::size_t records, std::size_t parts, std::size_t part)
{
    const auto startOf = [records, parts](std::size_t k) {
        if (k == parts)
            return records;
        const double share = (1 - std::pow(ShrinkRatio, static_cast<double>(k)))
                             / (1 - std::pow(ShrinkRatio, static_cast<double>(parts)));
        return static_cast<std::size_t>(share * static_cast<double>(records));
    };
    return {startOf(part), startOf(part + 1)};
}

} // namespace

EvaluationResult BuildEvaluationResult(const MotionEvaluation &evaluation, bool showSpeed,
                                       bool showHeight, std::string_view decimalSeparator)
{
    EvaluationResult result;
    const std::size_t n = evaluation.samples.size();
    result.rowCount = n;
    result.rows = ChartRows(n);
    result.sampleInterval = evaluation.sampleInterval;
    result.missing.z.reset(n);
    result.missing.x.reset(n);
    detail::TimeLabelSequence(evaluation.sampleInterval, decimalSeparator)
        .assign(1, n + 1,
                [&result](std::size_t r) -> TimeLabel & { return result.rows[r - 1].label; });
    for (std::size_t r = 1; r <= n; ++r) {
        const MotionSample &sample = evaluation.samples[r - 1];
        FillCells(result.rows[r - 1], sample, showSpeed, showHeight);
        if (!sample.zValid)
            result.missing.z.insert(r);
        if (!sample.xValid)
            result.missing.x.insert(r);
    }
    result.statusTexts = detail::StatusTexts(evaluation, decimalSeparator);
    return result;
}

// The same as BuildEvaluationResult(EvaluateMotion(file), ...), but each row is
// made as its record is evaluated, without keeping the samples in between.
EvaluationResult EvaluateLoggerFile(const std::filesystem::path &path, bool showSpeed,
                                    bool showHeight, std::string_view decimalSeparator,
                                    ChartRows reusableRows, const Parallelism &parallelism)
{
    const LoggerFile file = ReadLoggerFile(path);
    EvaluationResult result;
    result.rowCount = file.recordCount();
    // Every row is written below, so old contents do no harm.
    if (reusableRows.size() == result.rowCount) {
        result.rows = std::move(reusableRows);
    } else {
        reusableRows = ChartRows();
        result.rows = ChartRows(result.rowCount);
    }
    const double dt = detail::SampleInterval(file.intervalCode());
    const RowOptions options{dt, showSpeed, showHeight, decimalSeparator};
    result.sampleInterval = dt;
    MissingSamples &missing = result.missing;
    missing.z.reset(result.rowCount);
    missing.x.reset(result.rowCount);

    // The parts of a large file are tabulated at once, each on a thread of its
    // own, the last on this one. Only the integration runs through the records
    // in turn, to find the state at each part's start; a part starts as soon
    // as that is known.
    const std::size_t records = file.recordCount();
    const std::size_t partCount = PartCount(records, parallelism);
    std::vector<RecordPart> parts;
    parts.reserve(partCount); // the threads hold on to their parts
    TaskGroup group(parallelism);
    std::exception_ptr lastFailure;
    detail::MotionIntegrator integrator(dt);
    ChartRow *rows = result.rows.data();
    for (std::size_t k = 0; k < partCount; ++k) {
        const PartBounds bounds = ShrinkingBoundsOfPart(records, partCount, k);
        RecordPart &part =
            parts.emplace_back(RecordPart{bounds.begin + 1, bounds.end + 1, integrator, {}});
        if (k + 1 < partCount) {
            group.run([&part, &file, rows, &options, &missing] {
                TabulatePart(part, file, rows, options, missing);
            });
            integrator.skip(file, part.begin, part.end);
        } else {
            // Its failure counts after those of the parts before it.
            try {
                TabulatePart(part, file, rows, options, missing);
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
