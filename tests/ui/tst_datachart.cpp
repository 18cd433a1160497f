#include "chart/DataChart.h"
#include "chart/Decimation.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>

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

int plotWidth(const DataChart &chart)
{
    return static_cast<int>(chart.chartItem()->plotArea().width());
}

} // namespace

class TestDataChart : public QObject {
    Q_OBJECT

private slots:
    void designGrid();
    void filledGridDrawsEveryCell();
    void cellsWaitForRedraw();
    void rowCountShrinksAndGrows();
    void rowLabelsOfAnyLength_data();
    void rowLabelsOfAnyLength();
    void fillRowsReachesEveryRowOnce_data();
    void fillRowsReachesEveryRowOnce();
    void decimationKeepsSingleRowSpike_data();
    void decimationKeepsSingleRowSpike();
    void decimationOfFewRowsKeepsEveryPoint();
    void decimationInSlicesMakesTheWhole_data();
    void decimationInSlicesMakesTheWhole();
    void samePixelPointsDropped();
    void millionRowsDrawReducedWithFewLabels();
    void duplicateRowLabels();
    void valueAxisFitsData_data();
    void valueAxisFitsData();
    void extremeSpansGetAFiniteScale_data();
    void extremeSpansGetAFiniteScale();
    void resizeRebuildsForNewWidth();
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
    for (int c = 1; c <= 4; ++c) {
        QCOMPARE(chart.columnLabel(c), names[c - 1]);
        QCOMPARE(chart.series(c)->name(), names[c - 1]);
        QCOMPARE(chart.series(c)->color(), colours[c - 1]);
    }
    for (int r = 1; r <= 512; ++r) {
        const auto z = chart.cellValue(r, 1);
        QVERIFY(z && *z >= 0 && *z <= 99 && *z == std::floor(*z));
        QCOMPARE(chart.drawnPoints(1).at(r - 1), QPointF(r, *z));
        QVERIFY(!chart.cellValue(r, 2) && !chart.cellValue(r, 3) && !chart.cellValue(r, 4));
    }
    QCOMPARE(chart.drawnPoints(1).size(), 512);
    QCOMPARE(chart.drawnPoints(2).size(), 0);
    QCOMPARE(chart.drawnPoints(3).size(), 0);
    QCOMPARE(chart.drawnPoints(4).size(), 0);
    QCOMPARE(chart.chartItem()->legend()->alignment(), Qt::AlignRight);
    QVERIFY(chart.chartItem()->legend()->isVisible());
    QVERIFY(chart.chartItem()->title().isEmpty());
    QCOMPARE(chart.chartItem()->animationOptions(), QChart::NoAnimation);
    QVERIFY(chart.findChild<QChartView *>(QStringLiteral("chartView")));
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
        QCOMPARE(chart.drawnPoints(static_cast<int>(c) + 1), nonEmptyPoints(column));
    }
    QVERIFY(!chart.cellValue(2, 2));
    QCOMPARE(chart.timeAxisLabels(), QStringList({QStringLiteral("t1"), QStringLiteral("t2"),
                                                  QStringLiteral("t3"), QStringLiteral("t4")}));
}

void TestDataChart::cellsWaitForRedraw()
{
    DataChart chart;
    const QList<QPointF> before = chart.drawnPoints(1);
    chart.selectRow(1);
    chart.selectColumn(2);
    chart.setCellValue(42);
    chart.selectColumn(1);
    chart.setCellValue(7);
    QCOMPARE(chart.drawnPoints(1), before);
    QCOMPARE(chart.drawnPoints(2).size(), 0);
    chart.redraw();
    QCOMPARE(chart.drawnPoints(1).at(0), QPointF(1, 7));
    QCOMPARE(chart.drawnPoints(2), QList<QPointF>({QPointF(1, 42)}));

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
    QCOMPARE(chart.drawnPoints(1).size(), 3);
    QVERIFY(chart.rowLabel(4).isEmpty());
    QVERIFY(!chart.cellValue(4, 1));

    chart.setRowCount(5);
    chart.redraw();
    QCOMPARE(chart.rowLabel(3), QStringLiteral("Z3"));
    QVERIFY(chart.rowLabel(4).isEmpty());
    QVERIFY(!chart.cellValue(4, 1) && !chart.cellValue(5, 1));
    QCOMPARE(chart.drawnPoints(1).size(), 3);

    chart.setRowCount(0);
    chart.redraw();
    QCOMPARE(chart.rowCount(), 0);
    QCOMPARE(chart.drawnPoints(1).size(), 0);
    QVERIFY(chart.timeAxisLabels().isEmpty());
}

// Labels of up to 15 bytes are held inline, longer ones aside; a row keeps
// whichever it was given last, and a row dropped by a smaller grid comes back empty.
void TestDataChart::rowLabelsOfAnyLength_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    const QString inlineLabel = QStringLiteral("123456789.00s");
    const QString longLabel = QStringLiteral("Zeit 123456789.00 s, Höhe über null");
    QTest::newRow("short after long") << longLabel << inlineLabel;
    QTest::newRow("long after short") << inlineLabel << longLabel;
    QTest::newRow("long after long") << longLabel << longLabel + QStringLiteral("!");
    QTest::newRow("exactly 15 bytes, one of them two")
        << QStringLiteral("Höhe 123456789") << QString();
    // Every inline length, each copied in pieces of its own size.
    const QString digits = QStringLiteral("123456789012345");
    for (qsizetype length = 0; length <= digits.size(); ++length)
        QTest::addRow("%lld bytes, then %lld", static_cast<long long>(length),
                      static_cast<long long>(digits.size() - length))
            << digits.left(length) << digits.right(digits.size() - length);
}

void TestDataChart::rowLabelsOfAnyLength()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    DataChart chart;
    chart.setRowCount(3);
    chart.selectRow(2);
    chart.setRowLabel(first);
    QCOMPARE(chart.rowLabel(2), first);
    const QByteArray utf8 = second.toUtf8();
    chart.setRowLabel(QUtf8StringView(utf8));
    QCOMPARE(chart.rowLabel(2), second);
    QCOMPARE(chart.rowLabel(1), QStringLiteral("Z1")); // of the design grid
    chart.selectRow(3);
    chart.setRowLabel(first);
    chart.setRowCount(2);
    chart.setRowCount(3);
    QCOMPARE(chart.rowLabel(3), QString());
    QCOMPARE(chart.rowLabel(2), second);
}

// Whether the grid is filled in one part or in several at once.
void TestDataChart::fillRowsReachesEveryRowOnce_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("small") << 1000;
    QTest::newRow("large") << 1'000'003;
}

void TestDataChart::fillRowsReachesEveryRowOnce()
{
    QFETCH(int, rows);
    DataChart chart;
    chart.setRowCount(rows);
    std::vector<int> visits(static_cast<std::size_t>(rows));
    chart.fillRows([&visits](DataChart::CellWriter &cells, int first, int last) {
        for (int r = first; r <= last; ++r) {
            ++visits[static_cast<std::size_t>(r - 1)];
            cells.selectRow(r);
            const QByteArray label = QByteArray::number(r) + "s";
            cells.setRowLabel(QUtf8StringView(label));
            for (int c = 1; c <= DataChart::ColumnCount; ++c) {
                cells.selectColumn(c);
                cells.setCellValue(r * 10.0 + c);
            }
        }
    });
    QCOMPARE(std::count(visits.begin(), visits.end(), 1), rows);
    for (const int r : {1, rows / 3, rows / 2 + 1, rows}) {
        QCOMPARE(chart.rowLabel(r), QString::number(r) + QStringLiteral("s"));
        QCOMPARE(chart.cellValue(r, 1), r * 10.0 + 1);
        QCOMPARE(chart.cellValue(r, 4), r * 10.0 + 4);
    }
}

void TestDataChart::decimationKeepsSingleRowSpike_data()
{
    QTest::addColumn<int>("spikeRow");
    QTest::addColumn<double>("spike");
    QTest::newRow("up") << 654321 << 100.0;
    QTest::newRow("down") << 2 << -100.0;
    QTest::newRow("last row") << 1000000 << 100.0;
}

void TestDataChart::decimationKeepsSingleRowSpike()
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

void TestDataChart::decimationOfFewRowsKeepsEveryPoint()
{
    std::vector<double> values{3, Empty, -1, 7, 7, 0.5, std::numeric_limits<double>::infinity(), 2};
    QList<QPointF> expected = nonEmptyPoints(values);
    expected.removeIf([](const QPointF &p) { return std::isinf(p.y()); });
    QCOMPARE(DecimateRows(values, 1, 8, 2), expected);
    // A visible range inside the column.
    QCOMPARE(DecimateRows(values, 3, 5, 100),
             QList<QPointF>({QPointF(3, -1), QPointF(4, 7), QPointF(5, 7)}));
    QVERIFY(DecimateRows(values, 6, 5, 100).isEmpty());
}

void TestDataChart::decimationInSlicesMakesTheWhole_data()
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
void TestDataChart::decimationInSlicesMakesTheWhole()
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
        sliced.append(DecimatePixelColumns(values, firstRow, lastRow, pixelColumns,
                                           slice * pixelColumns / slices,
                                           (slice + 1) * pixelColumns / slices));
    const QList<QPointF> whole = DecimateRows(values, firstRow, lastRow, pixelColumns);
    QVERIFY(!whole.isEmpty());
    QCOMPARE(sliced, whole);
}

void TestDataChart::samePixelPointsDropped()
{
    QList<QPointF> points{{1, 0}, {1.1, -0.05}, {1.2, 5}, {1.3, 0}, {50, 0}};
    DropSamePixelPoints(points, PlotPixels{0, 100, 100, -10, 10, 200});
    QCOMPARE(points, QList<QPointF>({{1, 0}, {1.2, 5}, {1.3, 0}, {50, 0}}));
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
    QVERIFY(chart.drawnPoints(1).size() <= width * PointsPerPixelColumn);
    QVERIFY(chart.drawnPoints(1).contains(QPointF(500001, 50.0)));
    QCOMPARE(chart.drawnPoints(2).size(), 0);

    const QStringList labels = chart.timeAxisLabels();
    QVERIFY(labels.size() >= 2);
    QVERIFY(labels.size() <= width / 50);
    const int step = chart.timeLabelStep();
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
    const QStringList labels = chart.timeAxisLabels();
    QVERIFY(labels.size() >= 2);
    for (const QString &label : labels)
        QCOMPARE(label, QStringLiteral("0.00s"));
    auto *axis = qobject_cast<QCategoryAxis *>(chart.chartItem()->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    QCOMPARE(axis->count(), labels.size());
}

namespace {

// The value axis after drawing column 1 from low to high.
QValueAxis *valueAxisOver(DataChart &chart, double low, double high)
{
    fill(chart, {{low, Empty, Empty, Empty}, {high, Empty, Empty, Empty}});
    chart.redraw();
    return qobject_cast<QValueAxis *>(chart.chartItem()->axes(Qt::Vertical).value(0));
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
}

void TestDataChart::valueAxisFitsData()
{
    QFETCH(double, low);
    QFETCH(double, high);
    DataChart chart;
    QValueAxis *axis = valueAxisOver(chart, low, high);
    QVERIFY(axis);
    QVERIFY(axis->min() < low && axis->max() > high);
    if (high > low)
        QVERIFY(axis->max() - axis->min() <= 3 * (high - low));
    // Tick labels stay apart: the format shows the tick step.
    const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
    const QString first =
        QString::asprintf(axis->labelFormat().toLatin1().constData(), axis->min());
    const QString second =
        QString::asprintf(axis->labelFormat().toLatin1().constData(), axis->min() + step);
    QVERIFY2(first != second, qPrintable(first));
}

// Cells the window never writes, but the grid takes: a finite, usable axis
// rather than casting the logarithm of zero or infinity.
void TestDataChart::extremeSpansGetAFiniteScale_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("subnormal span") << 0.0 << 5e-324;
    QTest::newRow("span beyond the largest double") << -1e308 << 1e308;
}

void TestDataChart::extremeSpansGetAFiniteScale()
{
    QFETCH(double, low);
    QFETCH(double, high);
    DataChart chart;
    QValueAxis *axis = valueAxisOver(chart, low, high);
    QVERIFY(axis);
    QVERIFY(std::isfinite(axis->min()) && std::isfinite(axis->max()));
    QVERIFY(axis->min() < axis->max());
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
    QTRY_VERIFY(chart.drawnPoints(1).size() <= plotWidth(chart) * PointsPerPixelColumn);
    QTRY_VERIFY(chart.timeAxisLabels().size() <= plotWidth(chart) / 50);
}

QTEST_MAIN(TestDataChart)
#include "tst_datachart.moc"
