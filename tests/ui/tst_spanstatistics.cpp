#include "chart/SpanStatistics.h"

#include <QTest>

#include <logger/Parallel.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr double Empty = std::numeric_limits<double>::quiet_NaN();

logger::RowSet Rows(std::size_t rowCount, const std::vector<std::size_t> &rows)
{
    logger::RowSet set;
    set.reset(rowCount);
    for (const std::size_t row : rows)
        set.insert(row);
    return set;
}

struct Expected {
    std::optional<double> first;
    std::optional<double> last;
    std::size_t count;
    std::size_t leftOut;
    double min;
    double max;
    double mean;
    double rms;
};

} // namespace

Q_DECLARE_METATYPE(Expected)

class tst_SpanStatistics : public QObject {
    Q_OBJECT

private slots:
    void smallSpans_data();
    void smallSpans();
    void millionRowsInParts();
    void columnsAtOnce();
};

void tst_SpanStatistics::smallSpans_data()
{
    QTest::addColumn<std::size_t>("first");
    QTest::addColumn<std::size_t>("last");
    QTest::addColumn<Expected>("expected");
    const double none = SpanStatistics::None;
    // Row 3 is an empty cell, row 5 a missing sample whose cell holds 0.
    QTest::newRow("all rows") << std::size_t{1} << std::size_t{6}
                              << Expected{1, 6, 4, 2, 1, 6, 3.25, std::sqrt(57.0 / 4)};
    QTest::newRow("ends left out") << std::size_t{3} << std::size_t{5}
                                   << Expected{std::nullopt, std::nullopt, 1, 2, 4, 4, 4, 4};
    QTest::newRow("cut to the column") << std::size_t{0} << std::size_t{100}
                                       << Expected{1, -2, 5, 2, -2, 6, 2.2, std::sqrt(61.0 / 5)};
    QTest::newRow("a negative value")
        << std::size_t{6} << std::size_t{7} << Expected{6, -2, 2, 0, -2, 6, 2, std::sqrt(20.0)};
    QTest::newRow("only the missing sample")
        << std::size_t{5} << std::size_t{5}
        << Expected{std::nullopt, std::nullopt, 0, 1, none, none, none, none};
    QTest::newRow("no rows") << std::size_t{4} << std::size_t{2}
                             << Expected{std::nullopt, std::nullopt, 0, 0, none, none, none, none};
}

void tst_SpanStatistics::smallSpans()
{
    QFETCH(std::size_t, first);
    QFETCH(std::size_t, last);
    QFETCH(Expected, expected);
    const std::vector<double> values{1, 2, Empty, 4, 0, 6, -2};
    const logger::RowSet missing = Rows(7, {5});
    const SpanStatistics s = ColumnSummary(values, missing).statistics(first, last);
    QCOMPARE(s.first, expected.first);
    QCOMPARE(s.last, expected.last);
    QCOMPARE(s.count, expected.count);
    QCOMPARE(s.leftOut, expected.leftOut);
    QCOMPARE(s.missing, std::size_t(first <= 5 && last >= 5 ? 1 : 0)); // row 5
    const auto same = [](double a, double b) {
        return (std::isnan(a) && std::isnan(b)) || std::abs(a - b) < 1e-12;
    };
    QVERIFY(same(s.min, expected.min));
    QVERIFY(same(s.max, expected.max));
    QVERIFY(same(s.mean, expected.mean));
    QVERIFY(same(s.rms, expected.rms));
}

// A million rows, summed in blocks on several threads, give the figures of
// one pass over them, for any span, missing samples and empty cells across
// the blocks' edges left out alike; min and max at the first row holding them,
// also where the same value comes again later.
void tst_SpanStatistics::millionRowsInParts()
{
    constexpr std::size_t Rows = 1'000'000;
    std::vector<double> values(Rows);
    logger::RowSet missing;
    missing.reset(Rows);
    for (std::size_t r = 1; r <= Rows; ++r) {
        values[r - 1] = std::sin(static_cast<double>(r) * 1e-4) * 10 + (r == 700'001 ? 50 : 0);
        if (r % 997 == 0) {
            missing.insert(r);
            values[r - 1] = 0;
        }
        if (r % 4099 == 0)
            values[r - 1] = Empty;
        if (r == 300'001 || r == 900'001)
            values[r - 1] = -60; // the least value twice, far apart
    }
    // One pass, row by row.
    const auto direct = [&](std::size_t first, std::size_t last) {
        double sum = 0;
        double squares = 0;
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        std::size_t count = 0;
        for (std::size_t r = first; r <= last; ++r) {
            const double value = values[r - 1];
            if (missing.contains(r) || std::isnan(value))
                continue;
            sum += value;
            squares += value * value;
            low = std::min(low, value);
            high = std::max(high, value);
            ++count;
        }
        const auto n = static_cast<double>(count);
        return Expected{std::nullopt, std::nullopt, count,   last - first + 1 - count,
                        low,          high,         sum / n, std::sqrt(squares / n)};
    };
    // Where a measured value first occurs; a missing sample's 0 never does.
    const auto firstRowOf = [&](double value, std::size_t first, std::size_t last) {
        for (std::size_t r = first; r <= last; ++r) {
            if (!missing.contains(r) && values[r - 1] == value)
                return r;
        }
        return std::size_t{0};
    };
    for (const std::size_t parts : {std::size_t{1}, std::size_t{7}}) {
        const ColumnSummary summary(values, missing, logger::Parallelism{parts});
        for (const auto &[first, last] : {std::pair<std::size_t, std::size_t>{1, Rows},
                                          {63, 65},
                                          {997, 997 * 3},
                                          {123'457, 876'543},
                                          {699'990, 700'010},
                                          {300'002, Rows}}) {
            const SpanStatistics s = summary.statistics(first, last);
            const Expected e = direct(first, last);
            QCOMPARE(s.count, e.count);
            QCOMPARE(s.leftOut, e.leftOut);
            QCOMPARE(s.missing, last / 997 - (first - 1) / 997);
            QCOMPARE(s.min, e.min);
            QCOMPARE(s.max, e.max);
            QCOMPARE(s.minRow, firstRowOf(e.min, first, last));
            QCOMPARE(s.maxRow, firstRowOf(e.max, first, last));
            QVERIFY(std::abs(s.mean - e.mean) < 1e-9);
            QVERIFY(std::abs(s.rms - e.rms) < 1e-9);
        }
    }
}

// Four columns measured at once give each one's own figures, bit for bit.
void tst_SpanStatistics::columnsAtOnce()
{
    constexpr std::size_t Rows = 300;
    std::array<std::vector<double>, 4> values;
    std::array<logger::RowSet, 4> missing;
    for (std::size_t c = 0; c < 4; ++c) {
        missing[c].reset(Rows);
        for (std::size_t r = 1; r <= Rows; ++r) {
            values[c].push_back(std::cos(static_cast<double>(r * (c + 1))) * 0.1
                                + 1e3 * static_cast<double>(c));
            if ((r + c) % 37 == 0)
                values[c].back() = Empty;
            if (c == 3 && r % 50 == 0) {
                missing[c].insert(r);
                values[c].back() = 0;
            }
        }
    }
    const std::array<ColumnSummary, 4> summaries{
        ColumnSummary(values[0], missing[0]), ColumnSummary(values[1], missing[1]),
        ColumnSummary(values[2], missing[2]), ColumnSummary(values[3], missing[3])};
    for (const auto &[first, last] :
         {std::pair<std::size_t, std::size_t>{1, Rows}, {2, 63}, {64, 65}, {30, 250}}) {
        const std::array<SpanStatistics, 4> all = ColumnSummary::statistics<4>(
            {&summaries[0], &summaries[1], &summaries[2], &summaries[3]}, first, last);
        for (std::size_t c = 0; c < 4; ++c) {
            const SpanStatistics one = summaries[c].statistics(first, last);
            QCOMPARE(all[c].count, one.count);
            QCOMPARE(all[c].missing, one.missing);
            QCOMPARE(all[c].minRow, one.minRow);
            QCOMPARE(all[c].maxRow, one.maxRow);
            QCOMPARE(all[c].first, one.first);
            QVERIFY(std::memcmp(&all[c].mean, &one.mean, sizeof(double)) == 0);
            QVERIFY(std::memcmp(&all[c].rms, &one.rms, sizeof(double)) == 0);
        }
    }
}

QTEST_MAIN(tst_SpanStatistics)
#include "tst_spanstatistics.moc"
