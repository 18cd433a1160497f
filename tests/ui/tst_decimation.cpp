#include "chart/Decimation.h"
#include "chart/MissingRuns.h"
#include "chart/RowExtremes.h"

#include <QTest>

#include <logger/Parallel.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace {

constexpr double Empty = std::numeric_limits<double>::quiet_NaN();

} // namespace

class tst_Decimation : public QObject {
    Q_OBJECT

private slots:
    void decimationKeepsSingleRowSpike_data();
    void decimationKeepsSingleRowSpike();
    void decimationOfFewRowsKeepsEveryPoint();
    void decimationInSlicesMakesTheWhole_data();
    void decimationInSlicesMakesTheWhole();
    void columnsReducedAsEachAlone_data();
    void columnsReducedAsEachAlone();
    void pixelColumnsAsTheMapPlacesRows_data();
    void pixelColumnsAsTheMapPlacesRows();
    void reducedColumnKeepsFirstExtremesAndLast_data();
    void reducedColumnKeepsFirstExtremesAndLast();
    void blockRangesGiveTheSamePoints_data();
    void blockRangesGiveTheSamePoints();
    void rangeOfRowsFromBlocksAndGroups_data();
    void rangeOfRowsFromBlocksAndGroups();
    void extremesOfRowsAsValueByValue_data();
    void extremesOfRowsAsValueByValue();
    void missingRunsCoverEachMissingRow_data();
    void missingRunsCoverEachMissingRow();
};

void tst_Decimation::decimationKeepsSingleRowSpike_data()
{
    QTest::addColumn<int>("spikeRow");
    QTest::addColumn<double>("spike");
    QTest::newRow("up") << 654321 << 100.0;
    QTest::newRow("down") << 2 << -100.0;
    QTest::newRow("last row") << 1000000 << 100.0;
}

void tst_Decimation::decimationKeepsSingleRowSpike()
{
    QFETCH(int, spikeRow);
    QFETCH(double, spike);
    std::vector<double> values(1000000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = std::sin(static_cast<double>(i) * 1e-4);
    values[static_cast<std::size_t>(spikeRow - 1)] = spike;
    const int width = 700;
    const QList<QPointF> points = DecimateRows(values, 1, 1000000, width);
    QVERIFY(points.size() <= width * PointsPerPixelColumn);
    QVERIFY(points.contains(QPointF(spikeRow, spike)));
    QCOMPARE(points.first(), QPointF(1, values[0]));
    QCOMPARE(points.last().x(), 1000000.0);
    for (qsizetype i = 1; i < points.size(); ++i)
        QVERIFY(points[i].x() > points[i - 1].x());
}

void tst_Decimation::decimationOfFewRowsKeepsEveryPoint()
{
    std::vector<double> values{3, Empty, -1, 7, 7, 0.5, std::numeric_limits<double>::infinity(), 2};
    // Empty and infinite values are no points.
    QCOMPARE(DecimateRows(values, 1, 8, 2),
             QList<QPointF>({{1, 3}, {3, -1}, {4, 7}, {5, 7}, {6, 0.5}, {8, 2}}));
    // A visible range inside the column.
    QCOMPARE(DecimateRows(values, 3, 5, 100),
             QList<QPointF>({QPointF(3, -1), QPointF(4, 7), QPointF(5, 7)}));
    QVERIFY(DecimateRows(values, 6, 5, 100).isEmpty());
}

void tst_Decimation::decimationInSlicesMakesTheWhole_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("pixelColumns");
    QTest::addColumn<int>("slices");
    QTest::newRow("reduced, uneven slices") << 10000 << 1 << 10000 << 101 << 7;
    QTest::newRow("reduced, visible range inside") << 10000 << 55 << 9001 << 300 << 4;
    QTest::newRow("every point") << 300 << 1 << 300 << 100 << 4;
    QTest::newRow("more slices than columns") << 10000 << 1 << 10000 << 3 << 5;
}

// Slices of pixel columns, put together in order, give the whole reduction.
void tst_Decimation::decimationInSlicesMakesTheWhole()
{
    QFETCH(int, rows);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    QFETCH(int, pixelColumns);
    QFETCH(int, slices);
    std::vector<double> values(static_cast<std::size_t>(rows));
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] =
            i % 97 == 5 ? Empty : std::sin(static_cast<double>(i) * 0.01) + (i % 501 == 0 ? 9 : 0);
    QList<QPointF> sliced;
    for (int slice = 0; slice < slices; ++slice)
        sliced.append(DecimatePixelColumns(
            values, PixelColumnRows::Across(firstRow, lastRow, pixelColumns),
            slice * pixelColumns / slices, (slice + 1) * pixelColumns / slices));
    const QList<QPointF> whole = DecimateRows(values, firstRow, lastRow, pixelColumns);
    QVERIFY(!whole.isEmpty());
    QCOMPARE(sliced, whole);
}

void tst_Decimation::pixelColumnsAsTheMapPlacesRows_data()
{
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow");
    QTest::newRow("many rows a column") << QRectF(57, 10, 1043, 400) << 1.0 << 1 << 1000000;
    QTest::newRow("zoomed, pixel ratio 2") << QRectF(57, 10, 1043, 400) << 2.0 << 4321 << 9876;
    QTest::newRow("fewer rows than columns") << QRectF(0, 0, 613, 50) << 1.0 << 100 << 401;
    QTest::newRow("fractional ratio") << QRectF(33, 0, 800, 50) << 1.25 << 7 << 65543;
}

// A row belongs to the pixel column its x falls in, as the lines draw it:
// the reduction and the drawing never disagree on a pixel.
void tst_Decimation::pixelColumnsAsTheMapPlacesRows()
{
    QFETCH(QRectF, area);
    QFETCH(double, ratio);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    const PlotMap map(area, {double(firstRow), double(lastRow)}, {}, ratio);
    const PixelColumnRows rows(map, firstRow, lastRow);
    QCOMPARE(rows.columns(), map.pixelWidth());
    QCOMPARE(rows.begin(0), std::size_t(firstRow - 1));
    QCOMPARE(rows.begin(rows.columns()), std::size_t(lastRow));
    for (int column = 0; column < rows.columns(); ++column) {
        for (std::size_t index = rows.begin(column); index < rows.begin(column + 1); ++index) {
            const auto row = static_cast<double>(index + 1);
            const double drawnIn =
                std::min(map.pixelColumn(map.x(row)), double(rows.columns() - 1));
            QVERIFY2(drawnIn == column,
                     qPrintable(QString::asprintf("row %.0f: column %d, drawn in %.0f", row, column,
                                                  drawnIn)));
        }
    }
}

void tst_Decimation::columnsReducedAsEachAlone_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("parts");
    for (const int parts : {1, 2, 7}) {
        QTest::addRow("every point, %d parts", parts) << 3000 << 1 << 3000 << parts;
        QTest::addRow("reduced, %d parts", parts) << 400'000 << 1 << 400'000 << parts;
        QTest::addRow("visible range inside, %d parts", parts)
            << 400'000 << 777 << 333'333 << parts;
    }
    QTest::newRow("as many parts as the machine gives") << 400'000 << 1 << 400'000 << 0;
}

// Several columns at once, in one part or in slices at once, give each
// column's own reduction, whatever the machine's cores.
void tst_Decimation::columnsReducedAsEachAlone()
{
    QFETCH(int, rows);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    QFETCH(int, parts);
    std::array<std::vector<double>, 3> values;
    for (std::size_t c = 0; c < values.size(); ++c) {
        values[c].resize(static_cast<std::size_t>(rows));
        for (std::size_t i = 0; i < values[c].size(); ++i)
            values[c][i] = i % 89 == c ? Empty : std::sin(static_cast<double>(i * (c + 1)) * 1e-3);
    }
    const std::array<std::span<const double>, 3> columns{values[0], values[1], values[2]};
    const int width = 613;
    const std::vector<QList<QPointF>> points =
        DecimateColumns(columns, PixelColumnRows::Across(firstRow, lastRow, width), {},
                        logger::Parallelism{static_cast<std::size_t>(parts)});
    QCOMPARE(points.size(), columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c)
        QCOMPARE(points[c], DecimateRows(columns[c], firstRow, lastRow, width));
}

void tst_Decimation::reducedColumnKeepsFirstExtremesAndLast_data()
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<std::vector<double>>("column");
    QTest::addColumn<QList<QPointF>>("expected");
    QTest::newRow("equal extremes: the first of each")
        << std::vector<double>{2, 0, 5, 0, 5, 1, 3, 2}
        << QList<QPointF>{{1, 2}, {2, 0}, {3, 5}, {8, 2}};
    QTest::newRow("largest before smallest") << std::vector<double>{4, 9, 2, 1, 5, 6, 7, 3}
                                             << QList<QPointF>{{1, 4}, {2, 9}, {4, 1}, {8, 3}};
    QTest::newRow("first is the smallest")
        << std::vector<double>{0, 5, 9, 1, 2, 3, 4, 6} << QList<QPointF>{{1, 0}, {3, 9}, {8, 6}};
    QTest::newRow("empty first row") << std::vector<double>{nan, 4, 1, 7, 1, 7, 3, 4}
                                     << QList<QPointF>{{2, 4}, {3, 1}, {4, 7}, {8, 4}};
    QTest::newRow("empty last row") << std::vector<double>{4, 1, 7, 2, 3, 7, 1, nan}
                                    << QList<QPointF>{{1, 4}, {2, 1}, {3, 7}, {7, 1}};
    QTest::newRow("empty rows inside") << std::vector<double>{4, nan, 1, nan, 9, nan, 2, 3}
                                       << QList<QPointF>{{1, 4}, {3, 1}, {5, 9}, {8, 3}};
    QTest::newRow("infinities are no points") << std::vector<double>{4, inf, 1, -inf, 9, 2, 2, 3}
                                              << QList<QPointF>{{1, 4}, {3, 1}, {5, 9}, {8, 3}};
    QTest::newRow("only empty rows") << std::vector<double>(8, nan) << QList<QPointF>{};
}

// Two pixel columns of eight rows each: the first as given, the second flat.
void tst_Decimation::reducedColumnKeepsFirstExtremesAndLast()
{
    QFETCH(std::vector<double>, column);
    QFETCH(QList<QPointF>, expected);
    std::vector<double> values = column;
    values.insert(values.end(), 8, 1.0);
    expected.append({{9, 1}, {16, 1}});
    QCOMPARE(DecimateRows(values, 1, 16, 2), expected);
}

// Columns whose extremes, empty points and infinities lie in the rows at a
// pixel column's ends, in whole blocks and on block boundaries.
void tst_Decimation::blockRangesGiveTheSamePoints_data()
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<std::vector<double>>("values");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("pixelColumns");
    std::vector<double> wave(50'000);
    for (std::size_t i = 0; i < wave.size(); ++i)
        wave[i] = std::round(8 * std::sin(static_cast<double>(i) * 0.003));
    QTest::newRow("equal extremes in many blocks") << wave << 1 << 50'000 << 97;
    QTest::newRow("visible range off the blocks") << wave << 45 << 49'990 << 300;
    QTest::newRow("two blocks a pixel column") << wave << 1 << 50'000 << 700;
    QTest::newRow("fewer than two blocks a pixel column") << wave << 1 << 50'000 << 2000;
    std::vector<double> holes = wave;
    for (std::size_t i = 0; i < holes.size(); i += 31)
        holes[i] = Empty;
    for (std::size_t i = 3200; i < 3264; ++i) // two whole blocks without a value
        holes[i] = Empty;
    holes[10'016] = 40;  // first row of a block
    holes[20'031] = -40; // last row of a block
    holes[30'000] = -0.0;
    QTest::newRow("empty points, spikes at block ends") << holes << 1 << 50'000 << 97;
    QTest::newRow("pixel columns starting on empty points") << holes << 32 << 49'631 << 31;
    std::vector<double> infinite = wave;
    infinite[5017] = inf;    // in a whole block
    infinite[25'001] = -inf; // before the first whole block of its pixel column
    QTest::newRow("infinities") << infinite << 1 << 50'000 << 50;
    QTest::newRow("only empty points") << std::vector<double>(4096, Empty) << 1 << 4096 << 16;
}

void tst_Decimation::blockRangesGiveTheSamePoints()
{
    QFETCH(std::vector<double>, values);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    QFETCH(int, pixelColumns);
    std::vector<ValueRange> ranges(BlockRangeCount(values.size()));
    FindBlockRanges(values, ranges);
    const std::array<std::span<const double>, 1> columns{values};
    const std::array<std::span<const ValueRange>, 1> columnRanges{ranges};
    const std::vector<QList<QPointF>> points = DecimateColumns(
        columns, PixelColumnRows::Across(firstRow, lastRow, pixelColumns), columnRanges);
    QCOMPARE(points.front(), DecimateRows(values, firstRow, lastRow, pixelColumns));
}

void tst_Decimation::rangeOfRowsFromBlocksAndGroups_data()
{
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    // 100,000 rows: 3125 blocks of 32, 98 groups of 1024 rows.
    QTest::newRow("all") << 0 << 100000;
    QTest::newRow("inside one block") << 40 << 50;
    QTest::newRow("blocks, no whole group") << 10 << 2000;
    QTest::newRow("groups between ragged ends") << 777 << 98765;
    QTest::newRow("on group edges") << 1024 << 4096;
    QTest::newRow("the short last group") << 99000 << 100000;
    QTest::newRow("nothing") << 500 << 500;
}

// The range of a span of rows is the same from its rows alone and from the
// ranges of its blocks and groups: the spike of a single row, and the empty
// points, too.
void tst_Decimation::rangeOfRowsFromBlocksAndGroups()
{
    QFETCH(int, begin);
    QFETCH(int, end);
    std::vector<double> values(100000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = i % 83 == 0 ? Empty : std::sin(static_cast<double>(i) * 1e-3);
    values[50001] = 9;
    values[1500] = -9;
    std::vector<ValueRange> blocks(BlockRangeCount(values.size()));
    FindBlockRanges(values, blocks);
    std::vector<ValueRange> groups(GroupRangeCount(blocks.size()));
    FindGroupRanges(blocks, groups);
    const auto from = static_cast<std::size_t>(begin);
    const auto to = static_cast<std::size_t>(end);
    const ValueRange expected = RangeOf(std::span<const double>(values).subspan(from, to - from));
    for (const auto &[withBlocks, withGroups] :
         {std::pair{true, true}, std::pair{true, false}, std::pair{false, false}}) {
        const ValueRange range = RangeOfRows(
            values,
            withBlocks ? std::span<const ValueRange>(blocks) : std::span<const ValueRange>(),
            withGroups ? std::span<const ValueRange>(groups) : std::span<const ValueRange>(), from,
            to);
        QCOMPARE(range.low, expected.low);
        QCOMPARE(range.high, expected.high);
    }
}

void tst_Decimation::extremesOfRowsAsValueByValue_data()
{
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    QTest::newRow("whole column") << 0 << 100000;
    QTest::newRow("inside one block") << 33 << 60;
    QTest::newRow("partial blocks at both ends") << 1490 << 50100;
    QTest::newRow("around the missing rows only") << 70000 << 70100;
}

// The first row holding each extreme, missing samples never taken, with the
// block ranges as without them.
void tst_Decimation::extremesOfRowsAsValueByValue()
{
    QFETCH(int, begin);
    QFETCH(int, end);
    std::vector<double> values(100000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = i % 83 == 0 ? Empty : std::round(10 * std::sin(static_cast<double>(i) * 1e-3));
    values[50001] = 90; // missing, the largest cell
    values[70050] = -90;
    values[1500] = -20;
    logger::RowSet missing;
    missing.reset(values.size());
    for (const std::size_t row : {50002, 70051, 70052})
        missing.insert(row);
    std::vector<ValueRange> blocks(BlockRangeCount(values.size()));
    FindBlockRanges(values, blocks);

    std::optional<std::size_t> lowest, highest;
    for (auto i = static_cast<std::size_t>(begin); i < static_cast<std::size_t>(end); ++i) {
        if (std::isnan(values[i]) || missing.contains(i + 1))
            continue;
        if (!lowest || values[i] < values[*lowest])
            lowest = i;
        if (!highest || values[i] > values[*highest])
            highest = i;
    }
    for (const std::span<const ValueRange> ranges :
         {std::span<const ValueRange>(blocks), std::span<const ValueRange>()}) {
        const RowExtremes e = ExtremesOfRows(values, ranges, missing, begin, end);
        QVERIFY(e.found);
        QCOMPARE(e.lowest, *lowest);
        QCOMPARE(e.highest, *highest);
        QCOMPARE(e.missing, CountMissing(missing, begin, end));
    }
}

void tst_Decimation::missingRunsCoverEachMissingRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("missingRows");
    QTest::addColumn<QList<int>>("expected"); // first, last pixel column of each run
    // 1,000,000 rows over 1000 pixel columns: a column a thousand rows.
    QTest::newRow("one in a million") << 1000000 << QList<int>{500001} << QList<int>{500, 500};
    QTest::newRow("neighbouring columns join")
        << 1000000 << QList<int>{1, 1500, 2500} << QList<int>{0, 2};
    QTest::newRow("last row") << 1000000 << QList<int>{1000000} << QList<int>{999, 999};
    // 11 rows, 100 pixels apart: half a row either side.
    QTest::newRow("records apart") << 11 << QList<int>{3, 4, 9} << QList<int>{150, 349, 750, 849};
    QTest::newRow("none") << 11 << QList<int>{} << QList<int>{};
}

void tst_Decimation::missingRunsCoverEachMissingRow()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, missingRows);
    QFETCH(QList<int>, expected);
    logger::RowSet missing;
    missing.reset(static_cast<std::size_t>(rows));
    for (const int row : missingRows)
        missing.insert(static_cast<std::size_t>(row));
    const PlotMap map(QRectF(0, 0, 1000, 100), {1, double(rows)}, {});
    QList<int> runs;
    for (const PixelRun &run : MissingRuns(missing, map, 1, rows))
        runs << run.first << run.last;
    QCOMPARE(runs, expected);
    QCOMPARE(CountMissing(missing, 0, static_cast<std::size_t>(rows)),
             static_cast<std::size_t>(missingRows.size()));
}

QTEST_MAIN(tst_Decimation)
#include "tst_decimation.moc"
