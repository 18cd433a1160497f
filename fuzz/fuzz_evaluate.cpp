// Evaluates arbitrary bytes as a logger file and aborts when the result breaks
// one of the rules that hold for every file.
#include <logger/EvaluationResult.h>
#include <logger/LoggerError.h>
#include <logger/LoggerFile.h>
#include <logger/MotionEvaluation.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

void Check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant violated: %s\n", what);
        std::abort();
    }
}

constexpr std::string_view Prefixes[5] = {
    "Interval=", "Messzeit=", "Höhe=", "Geschwindigkeit=", "max_zg="};

void CheckResult(const logger::EvaluationResult &result, std::size_t length)
{
    Check(result.rowCount == length / 4 - 1, "rowCount follows from the length");
    Check(result.rows.size() == result.rowCount, "rows.size() == rowCount");
    for (std::size_t i = 0; i < 5; ++i) {
        const std::string &text = result.statusTexts[i];
        Check(text.size() > Prefixes[i].size() && text.starts_with(Prefixes[i]),
              "status text has its prefix and a value");
    }
    Check(result.missing.z.rowCount() == result.rowCount
              && result.missing.x.rowCount() == result.rowCount,
          "missing samples cover the rows");
    for (std::size_t r = 1; r <= result.rowCount; ++r) {
        const logger::ChartRow &row = result.rows[r - 1];
        Check(row.label.size() > 1 && row.label.view().back() == 's', "label ends in s");
        for (double cell : row.cells)
            Check(std::isfinite(cell), "cell is finite");
        Check((!result.missing.z.contains(r) || row.cells[0] == 0)
                  && (!result.missing.x.contains(r) || row.cells[1] == 0),
              "a missing sample's cell is 0");
    }
}

// The texts of one separator are those of the other with the separator swapped:
// no other point or comma may appear in them.
std::string WithComma(std::string text)
{
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

void CheckSeparators(const logger::EvaluationResult &point, const logger::EvaluationResult &comma)
{
    for (std::size_t i = 0; i < 5; ++i)
        Check(point.statusTexts[i].find(',') == std::string::npos
                  && WithComma(point.statusTexts[i]) == comma.statusTexts[i],
              "status text differs only in its separator");
    for (std::size_t r = 0; r < point.rows.size(); ++r) {
        Check(WithComma(std::string(point.rows[r].label)) == comma.rows[r].label,
              "label differs only in its separator");
        Check(point.rows[r].cells == comma.rows[r].cells, "cells do not depend on the separator");
    }
}

// showSpeed and showHeight act on columns 3 and 4 only, and clear them.
void CheckFlags(const logger::EvaluationResult &both, const logger::EvaluationResult &other,
                bool showSpeed, bool showHeight)
{
    Check(other.statusTexts == both.statusTexts, "flags leave the status texts");
    for (std::size_t r = 0; r < both.rows.size(); ++r) {
        const logger::ChartRow &a = both.rows[r];
        const logger::ChartRow &b = other.rows[r];
        Check(a.label == b.label, "flags leave the labels");
        Check(a.cells[0] == b.cells[0] && a.cells[1] == b.cells[1], "flags leave columns 1 and 2");
        Check(b.cells[2] == (showSpeed ? a.cells[2] : 0.0), "showSpeed acts on column 3");
        Check(b.cells[3] == (showHeight ? a.cells[3] : 0.0), "showHeight acts on column 4");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    if (size < logger::HeaderSize) {
        try {
            logger::LoggerFile file(std::move(bytes));
        } catch (const logger::LoggerError &error) {
            Check(error.reason() == logger::LoggerErrorReason::TooShort,
                  "short file gives TooShort");
            return 0;
        }
        Check(false, "short file throws");
    }
    if (size > logger::MaxFileSize)
        return -1; // not worth adding to the corpus

    const logger::MotionEvaluation evaluation =
        logger::EvaluateMotion(logger::LoggerFile(std::move(bytes)));
    Check(evaluation.samples.size() == size / 4 - 1, "one sample per record");

    const logger::EvaluationResult both =
        logger::BuildEvaluationResult(evaluation, true, true, ".");
    CheckResult(both, size);
    const logger::EvaluationResult comma =
        logger::BuildEvaluationResult(evaluation, true, true, ",");
    CheckResult(comma, size);
    CheckSeparators(both, comma);

    for (const auto &[showSpeed, showHeight] :
         {std::pair{false, true}, {true, false}, {false, false}}) {
        const logger::EvaluationResult other =
            logger::BuildEvaluationResult(evaluation, showSpeed, showHeight, ",");
        CheckResult(other, size);
        CheckFlags(comma, other, showSpeed, showHeight);
    }
    return 0;
}
