#include "chart/Decimation.h"
#include "chart/NumberText.h"
#include "chart/ValueScale.h"
#include "DataChartProbe.h"
#include "PaintSpy.h"

#include <QImage>
#include <QLocale>
#include <QTest>

#include "StarvedThreads.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double Empty = std::numeric_limits<double>::quiet_NaN();

// Fills the chart the way the window does: row by row, label, then four cells.
void fill(DataChart &chart, const std::vector<std::vector<double>> &rows)
{
    chart.setRowCount(static_cast<int>(rows.size()));
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
        chart.selectRow(r);
        chart.selectColumn(1);
        const QByteArray label = QByteArrayLiteral("t") + QByteArray::number(r);
        chart.setRowLabel(QUtf8StringView(label));
        for (int c = 1; c <= DataChart::ColumnCount; ++c) {
            chart.selectColumn(c);
            chart.setCellValue(
                rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]);
        }
    }
}

QList<QPointF> nonEmptyPoints(const std::vector<double> &values)
{
    QList<QPointF> points;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!std::isnan(values[i]))
            points.append(QPointF(static_cast<double>(i + 1), values[i]));
    }
    return points;
}

void showChart(DataChart &chart)
{
    chart.resize(800, 500);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
}

int plotWidth(DataChart &chart)
{
    return static_cast<int>(DataChartProbe::plotArea(chart).width());
}

} // namespace

class TestDataChart : public QObject {
    Q_OBJECT

private slots:
    void designGrid();
    void filledGridDrawsEveryCell();
    void cellsWaitForRedraw();
    void rowCountShrinksAndGrows();
    void millionRowsDrawReducedWithFewLabels();
    void duplicateRowLabels();
    void valueAxisFitsData_data();
    void valueAxisFitsData();
    void resizeRebuildsForNewWidth();
    void pictureDrawnWhileTheFirstPaintIsAwaited();
    void starvedMachineStillDraws_data();
    void starvedMachineStillDraws();
};

void TestDataChart::designGrid()
{
    DataChart chart;
    QCOMPARE(chart.rowCount(), 512);
    QCOMPARE(chart.rowLabel(1), QStringLiteral("Z1"));
    QCOMPARE(chart.rowLabel(512), QStringLiteral("Z512"));
    const QStringList names{QStringLiteral("Z"), QStringLiteral("x"), QStringLiteral("V"),
                            QStringLiteral("h")};
    const QList<QColor> colours{QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255),
                                QColor(255, 255, 0)};
    chart.resize(800, 500);
    const QImage drawn = chart.grab().toImage();
    qreal previousTop = -1;
    for (int c = 1; c <= 4; ++c) {
        QCOMPARE(chart.columnLabel(c), names[c - 1]);
        // The legend at the right edge, top to bottom in column order, each
        // entry with a marker in its series' colour.
        const QRect entry = DataChartProbe::legendEntryRect(chart, c).toAlignedRect();
        QVERIFY(entry.left() > DataChartProbe::plotArea(chart).right());
        QVERIFY(entry.top() > previousTop);
        previousTop = entry.top();
        bool marker = false;
        for (int x = entry.left(); x <= entry.right() && !marker; ++x) {
            for (int y = entry.top(); y <= entry.bottom() && !marker; ++y)
                marker = drawn.pixelColor(x, y) == colours[c - 1];
        }
        QVERIFY2(marker, qPrintable(names[c - 1]));
    }
    // Vertically centred.
    const qreal middle = (DataChartProbe::legendEntryRect(chart, 1).top()
                          + DataChartProbe::legendEntryRect(chart, 4).bottom())
                         / 2;
    QVERIFY(std::abs(middle - chart.height() / 2.0) <= 1);
    for (int r = 1; r <= 512; ++r) {
        const auto z = chart.cellValue(r, 1);
        QVERIFY(z && *z >= 0 && *z <= 99 && *z == std::floor(*z));
        QCOMPARE(DataChartProbe::drawnPoints(chart, 1).at(r - 1), QPointF(r, *z));
        QVERIFY(!chart.cellValue(r, 2) && !chart.cellValue(r, 3) && !chart.cellValue(r, 4));
    }
    QCOMPARE(DataChartProbe::drawnPoints(chart, 1).size(), 512);
    QCOMPARE(DataChartProbe::drawnPoints(chart, 2).size(), 0);
    QCOMPARE(DataChartProbe::drawnPoints(chart, 3).size(), 0);
    QCOMPARE(DataChartProbe::drawnPoints(chart, 4).size(), 0);
    QCOMPARE(chart.accessibleName(), QStringLiteral("Diagramm"));
}

void TestDataChart::filledGridDrawsEveryCell()
{
    const std::vector<std::vector<double>> rows{
        {1.5, -2, 0, 0}, {2.5, Empty, 0.25, 1}, {-3, 4, 0.5, Empty}, {0, 8, 0.75, 3}};
    DataChart chart;
    showChart(chart);
    fill(chart, rows);
    chart.redraw();
    QCOMPARE(chart.rowCount(), 4);
    QCOMPARE(chart.rowLabel(3), QStringLiteral("t3"));
    for (std::size_t c = 0; c < 4; ++c) {
        std::vector<double> column;
        for (const auto &row : rows)
            column.push_back(row[c]);
        QCOMPARE(DataChartProbe::drawnPoints(chart, static_cast<int>(c) + 1),
                 nonEmptyPoints(column));
    }
    QVERIFY(!chart.cellValue(2, 2));
    QCOMPARE(DataChartProbe::timeAxisLabels(chart),
             QStringList({QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3"),
                          QStringLiteral("t4")}));
}

void TestDataChart::cellsWaitForRedraw()
{
    DataChart chart;
    const QList<QPointF> before = DataChartProbe::drawnPoints(chart, 1);
    chart.selectRow(1);
    chart.selectColumn(2);
    chart.setCellValue(42);
    chart.selectColumn(1);
    chart.setCellValue(7);
    QCOMPARE(DataChartProbe::drawnPoints(chart, 1), before);
    QCOMPARE(DataChartProbe::drawnPoints(chart, 2).size(), 0);
    chart.redraw();
    QCOMPARE(DataChartProbe::drawnPoints(chart, 1).at(0), QPointF(1, 7));
    QCOMPARE(DataChartProbe::drawnPoints(chart, 2), QList<QPointF>({QPointF(1, 42)}));

    // A selection outside the grid changes nothing.
    chart.selectRow(513);
    chart.setCellValue(1);
    chart.setRowLabel(u"outside");
    chart.selectRow(0);
    chart.setCellValue(1);
    chart.selectRow(std::numeric_limits<int>::min());
    chart.setRowLabel(u"outside");
    chart.selectRow(1);
    chart.selectColumn(5);
    chart.setCellValue(1);
    QCOMPARE(chart.cellValue(1, 1), 7.0);
    QCOMPARE(chart.rowCount(), 512);
    QVERIFY(!chart.cellValue(513, 1));
}

void TestDataChart::rowCountShrinksAndGrows()
{
    DataChart chart;
    chart.setRowCount(3);
    chart.redraw();
    QCOMPARE(chart.rowCount(), 3);
    QCOMPARE(DataChartProbe::drawnPoints(chart, 1).size(), 3);
    QVERIFY(chart.rowLabel(4).isEmpty());
    QVERIFY(!chart.cellValue(4, 1));

    chart.setRowCount(5);
    chart.redraw();
    QCOMPARE(chart.rowLabel(3), QStringLiteral("Z3"));
    QVERIFY(chart.rowLabel(4).isEmpty());
    QVERIFY(!chart.cellValue(4, 1) && !chart.cellValue(5, 1));
    QCOMPARE(DataChartProbe::drawnPoints(chart, 1).size(), 3);

    chart.setRowCount(0);
    chart.redraw();
    QCOMPARE(chart.rowCount(), 0);
    QCOMPARE(DataChartProbe::drawnPoints(chart, 1).size(), 0);
    QVERIFY(DataChartProbe::timeAxisLabels(chart).isEmpty());
}

void TestDataChart::millionRowsDrawReducedWithFewLabels()
{
    DataChart chart;
    showChart(chart);
    const int rows = 1000000;
    chart.setRowCount(rows);
    for (int r = 1; r <= rows; ++r) {
        chart.selectRow(r);
        chart.selectColumn(1);
        chart.setRowLabel(QUtf8StringView(std::to_string(r) + ".00s"));
        chart.setCellValue(r == 500001 ? 50.0 : std::sin(r * 1e-3));
    }
    chart.redraw();
    QTest::qWait(50); // let a changed plot area rebuild the drawing
    const int width = plotWidth(chart);
    QVERIFY(width > 100);
    QVERIFY(DataChartProbe::drawnPoints(chart, 1).size() <= width * PointsPerPixelColumn);
    QVERIFY(DataChartProbe::drawnPoints(chart, 1).contains(QPointF(500001, 50.0)));
    QCOMPARE(DataChartProbe::drawnPoints(chart, 2).size(), 0);

    const QStringList labels = DataChartProbe::timeAxisLabels(chart);
    QVERIFY(labels.size() >= 2);
    QVERIFY(labels.size() <= width / 50);
    const int step = DataChartProbe::timeLabelStep(chart);
    for (qsizetype i = 0; i < labels.size(); ++i)
        QCOMPARE(labels[i], chart.rowLabel(static_cast<int>(i + 1) * step));
}

void TestDataChart::duplicateRowLabels()
{
    DataChart chart;
    showChart(chart);
    chart.setRowCount(1000);
    for (int r = 1; r <= 1000; ++r) {
        chart.selectRow(r);
        chart.setRowLabel(QUtf8StringView("0.00s"));
    }
    chart.redraw();
    const QStringList labels = DataChartProbe::timeAxisLabels(chart);
    QVERIFY(labels.size() >= 2);
    for (const QString &label : labels)
        QCOMPARE(label, QStringLiteral("0.00s"));
    // Every multiple of the step keeps its label, equal or not.
    QCOMPARE(labels.size(), 1000 / DataChartProbe::timeLabelStep(chart));
}

namespace {

// Column 1 drawn from low to high.
void drawFromTo(DataChart &chart, double low, double high)
{
    fill(chart, {{low, Empty, Empty, Empty}, {high, Empty, Empty, Empty}});
    chart.redraw();
}

} // namespace

void TestDataChart::valueAxisFitsData_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("flat zero") << 0.0 << 0.0;
    QTest::newRow("flat") << 651.47901 << 651.47901;
    QTest::newRow("small heights") << 0.001 << 0.0025;
    QTest::newRow("negative") << -120.5 << -3.0;
    QTest::newRow("subnormal span") << 0.0 << 5e-324;
    QTest::newRow("span beyond the largest double") << -1e308 << 1e308;
}

// The value axis takes the nice scale of the drawn values, with a label at
// every tick written as the status texts write numbers.
void TestDataChart::valueAxisFitsData()
{
    QFETCH(double, low);
    QFETCH(double, high);
    DataChart chart;
    drawFromTo(chart, low, high);
    // A flat series alone: above the middle where it is positive.
    const ValueScale scale = NiceValueScale(low, high, FlatValuePlace(low, {}));
    QCOMPARE(DataChartProbe::valueScale(chart, 1), scale);
    QCOMPARE(DataChartProbe::map(chart).values(0), (ValueSpan{scale.low, scale.high}));
    QStringList labels;
    for (const double tick : ValueTicks(scale))
        labels.append(FixedText(tick, scale.decimals, QLocale::system().decimalPoint()));
    QCOMPARE(DataChartProbe::valueAxisLabels(chart, 1), labels);
}

void TestDataChart::resizeRebuildsForNewWidth()
{
    DataChart chart;
    showChart(chart);
    std::vector<std::vector<double>> rows(200000, {0, Empty, Empty, Empty});
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i][0] = static_cast<double>(i % 7);
    fill(chart, rows);
    chart.redraw();
    chart.resize(400, 500);
    QTRY_VERIFY(plotWidth(chart) < 400);
    QTRY_VERIFY(DataChartProbe::drawnPoints(chart, 1).size()
                <= plotWidth(chart) * PointsPerPixelColumn);
    QTRY_VERIFY(DataChartProbe::timeAxisLabels(chart).size() <= plotWidth(chart) / 50);
}

// Shown and resized to the window manager's frame, the chart draws its
// picture as soon as the resize is handled, before its first paint; once
// painted, in its paints alone, so that nothing is drawn that no paint shows.
void TestDataChart::pictureDrawnWhileTheFirstPaintIsAwaited()
{
    DataChart chart;
    PaintSpy spy(chart);
    spy.holdBack = true;
    chart.resize(800, 500);
    chart.show();
    QCoreApplication::processEvents();
    QVERIFY(!DataChartProbe::pictureDrawn(chart));
    chart.resize(800, 520); // as a frame does
    QVERIFY(!DataChartProbe::pictureDrawn(chart));
    QCoreApplication::processEvents();
    QVERIFY(DataChartProbe::pictureDrawn(chart));
    spy.holdBack = false;
    const QImage first = chart.grab().toImage();
    spy.paints = 0;
    chart.resize(700, 400);
    QCoreApplication::processEvents();
    QCOMPARE(DataChartProbe::pictureDrawn(chart), spy.paints > 0);
    QCOMPARE(chart.grab().toImage().size(), QSize(700, 400) * first.devicePixelRatio());
    QVERIFY(DataChartProbe::pictureDrawn(chart));
}

namespace {

// A large grid filled and drawn in parts, each row's cells from its number.
QList<QList<QPointF>> DrawnInParts(const logger::Parallelism &parallelism)
{
    DataChart chart(nullptr, parallelism);
    chart.setRowCount(300'000);
    chart.fillRows([](DataChart::CellWriter &cells, int first, int last) {
        for (int r = first; r <= last; ++r) {
            cells.selectRow(r);
            cells.setRowLabel(u"t");
            for (int c = 1; c <= DataChart::ColumnCount; ++c) {
                cells.selectColumn(c);
                cells.setCellValue(std::sin(r * 1e-4 * c) + (r % 1009 == 0 ? c : 0));
            }
        }
    });
    chart.redraw();
    QList<QList<QPointF>> drawn;
    for (int c = 1; c <= DataChart::ColumnCount; ++c)
        drawn.append(DataChartProbe::drawnPoints(chart, c));
    return drawn;
}

} // namespace

void TestDataChart::starvedMachineStillDraws_data()
{
    QTest::addColumn<logger::test::ThreadStarts>("starts");
    QTest::newRow("no thread starts") << logger::test::ThreadStarts::AllFail;
    QTest::newRow("every second start fails") << logger::test::ThreadStarts::EverySecondFails;
}

// Parts whose thread cannot start run on this thread: the same drawing, no hang.
void TestDataChart::starvedMachineStillDraws()
{
    QFETCH(logger::test::ThreadStarts, starts);
    const QList<QList<QPointF>> expected = DrawnInParts(logger::Parallelism{7});
    QVERIFY(expected.first().size() > 100);
    const logger::test::StarvedThreadStarter starter(starts);
    QCOMPARE(DrawnInParts(starter.parallelism(7)), expected);
    QVERIFY(starter.startsAsked() > 0);
}

QTEST_MAIN(TestDataChart)
#include "tst_datachart.moc"
