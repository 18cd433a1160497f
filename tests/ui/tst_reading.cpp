#include "chart/ChartColumns.h"
#include "chart/ReadoutText.h"
#include "ChartGestures.h"

#include <QImage>
#include <QLineF>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Records = 1000000;
constexpr int SpikeRow = 654321;
constexpr double Spike = 60;
constexpr int DipRow = 200000;
constexpr double FlightInterval = 0.001024;

// A flight of a million records: calm Z with a spike and a smaller dip, x a
// slow wave, V and h rising. missingZ, missingX: a row whose sample is missing.
void FillFlight(DataChart &chart, std::optional<int> missingZ, std::optional<int> missingX)
{
    chart.setRowCount(Records);
    chart.setSampleInterval(FlightInterval);
    chart.fillRows([](DataChart::CellWriter &cells, int first, int last) {
        for (int r = first; r <= last; ++r) {
            cells.selectRow(r);
            cells.setRowLabel(u"t");
            const double z = r == SpikeRow ? Spike : r == DipRow ? -Spike / 3 : std::sin(r * 1e-3);
            const double values[] = {z, 1 + std::sin(r * 1e-5), r * 1e-5, r * 2e-6};
            for (int c = 1; c <= DataChart::ColumnCount; ++c) {
                cells.selectColumn(c);
                cells.setCellValue(values[c - 1]);
            }
        }
    });
    for (const auto &[column, row] : {std::pair{1, missingZ}, std::pair{2, missingX}}) {
        logger::RowSet missing;
        missing.reset(Records);
        if (row)
            missing.insert(static_cast<std::size_t>(*row));
        chart.setMissingSamples(column, std::move(missing));
    }
    chart.redraw();
}

// Whether the colour is drawn in the few pixels up from a chart's position,
// whatever its pixel ratio.
bool DrawnAbove(DataChart &chart, QPointF position, QRgb colour)
{
    const QImage image = chart.grab().toImage();
    for (qreal up = 0; up < 12; ++up) {
        const QPoint pixel = ((position - QPointF(0, up)) * image.devicePixelRatio()).toPoint();
        if ((image.pixel(pixel) & RGB_MASK) == colour)
            return true;
    }
    return false;
}

QRgb SeriesColour(int column)
{
    return ChartColumns[static_cast<std::size_t>(column - 1)].colour & RGB_MASK;
}

} // namespace

class tst_Reading : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void spikeInFullViewReadAsItsMax();
    void columnReadoutRingsItsExtremes();
    void spikeSeenOverTheWideLines_data();
    void spikeSeenOverTheWideLines();
    void missingSampleSeenAtAnyZoom_data();
    void missingSampleSeenAtAnyZoom();
    void seriesWithoutValidSampleSaysSo();
    void jumpKeysBringTheExtremes();
    void cursorKeysMoveTheReadout();
    void clickOnASpanTimeReadsItsExtreme();
    void timesToThePrecisionOfTheTicks_data();
    void timesToThePrecisionOfTheTicks();

private:
    void hover(QPointF position)
    {
        ChartGestures::mouse(*chart, QEvent::MouseMove, position, Qt::NoButton, Qt::NoButton);
    }
    const ReadoutTool &readout() const { return DataChartProbe::readout(*chart); }

    std::unique_ptr<DataChart> chart;
};

void tst_Reading::init()
{
    chart = std::make_unique<DataChart>();
    chart->resize(900, 500);
    chart->show();
    QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
    // The chart's keys are those of the active window.
    chart->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(chart.get()));
}

void tst_Reading::cleanup()
{
    chart.reset();
}

// The pointer on the spike's pixel column reads the spike, not the calm
// record nearest to it.
void tst_Reading::spikeInFullViewReadAsItsMax()
{
    FillFlight(*chart, std::nullopt, std::nullopt);
    hover(QPointF(DataChartProbe::position(*chart, 1, SpikeRow, 0).x(),
                  DataChartProbe::plotArea(*chart).center().y()));
    QVERIFY(readout().row() < SpikeRow && SpikeRow < readout().lastRow());
    const RowFormat format = DataChartProbe::rowFormat(*chart);
    const QString max = u"Z: Max "_s + format.valueText(1, Spike) + u" m/s² ("_s
                        + format.gravityText(1, Spike) + u" g) bei "_s
                        + format.timeText(format.timeOf(SpikeRow)) + u" · Datensatz 654321"_s;
    QVERIFY2(readout().text().split(u'\n').contains(max), qPrintable(readout().text()));
    QCOMPARE(readout().text(),
             ColumnReadoutText(chart->grid(), readout().row(), readout().lastRow(), format));
    QCOMPARE(chart->accessibleDescription(), readout().text());
}

// A ring on each drawn series' min and max that the column's readout names,
// the spike's in red around its top; none for a single record.
void tst_Reading::columnReadoutRingsItsExtremes()
{
    FillFlight(*chart, std::nullopt, std::nullopt);
    hover(QPointF(DataChartProbe::position(*chart, 1, SpikeRow, 0).x(),
                  DataChartProbe::plotArea(*chart).center().y()));
    const std::vector<ReadoutTool::Ring> &rings = readout().rings();
    QCOMPARE(rings.size(), std::size_t(2 * DataChart::ColumnCount));
    const QPointF top = DataChartProbe::position(*chart, 1, SpikeRow, Spike);
    const auto spike = std::find_if(rings.begin(), rings.end(), [&](const auto &ring) {
        return QLineF(ring.at, top).length() < 0.01;
    });
    QVERIFY(spike != rings.end());
    QCOMPARE(spike->colour & RGB_MASK, SeriesColour(1));
    const QImage image = chart->grab().toImage();
    for (const qreal side : {-4.0, 4.0}) {
        const QColor pixel =
            image.pixelColor(((top + QPointF(side, 0)) * image.devicePixelRatio()).toPoint());
        QVERIFY2(pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80,
                 qPrintable(pixel.name()));
    }

    DataChartProbe::navigator(*chart).zoomToRows(SpikeRow - 5, SpikeRow + 5);
    hover(DataChartProbe::position(*chart, 1, SpikeRow, 0));
    QCOMPARE(readout().row(), readout().lastRow());
    QVERIFY(readout().rings().empty());
}

void tst_Reading::spikeSeenOverTheWideLines_data()
{
    QTest::addColumn<int>("column");
    QTest::newRow("Z") << 1;
    QTest::newRow("x") << 2;
}

// A spike of one record in full view, where V steps and h bends as they do
// at a shock: the wide lines cross the spike's pixel column from end to
// end, and the spike is drawn over them.
void tst_Reading::spikeSeenOverTheWideLines()
{
    QFETCH(int, column);
    constexpr int Rows = 200000;
    constexpr int At = 123457;
    chart->setRowCount(Rows);
    chart->setSampleInterval(FlightInterval);
    chart->fillRows([&](DataChart::CellWriter &cells, int first, int last) {
        for (int r = first; r <= last; ++r) {
            cells.selectRow(r);
            cells.setRowLabel(u"t");
            const double calm = 0.1 * std::sin(r * 0.7);
            const double values[] = {column == 1 && r == At ? Spike : calm,
                                     column == 2 && r == At ? Spike : 1 + calm, r < At ? 0.0 : 1.0,
                                     r < At ? 0.0 : (r - At) * 1e-5};
            for (int c = 1; c <= DataChart::ColumnCount; ++c) {
                cells.selectColumn(c);
                cells.setCellValue(values[c - 1]);
            }
        }
    });
    chart->redraw();
    const QImage image = chart->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QPointF top = DataChartProbe::position(*chart, column, At, Spike);
    const QPointF calm = DataChartProbe::position(*chart, column, At, column == 1 ? 0 : 1);
    const int x = static_cast<int>(top.x() * ratio);
    const int from = static_cast<int>(std::ceil(top.y() * ratio));
    // Above the calm band, which the neighbouring columns draw too.
    const int to = static_cast<int>((calm.y() - 4) * ratio);
    QVERIFY(to - from > 100);
    int seen = 0;
    for (int y = from; y <= to; ++y)
        seen += (image.pixel(x, y) & RGB_MASK) == SeriesColour(column);
    QVERIFY2(seen > (to - from) * 9 / 10, qPrintable(QString::number(seen)));
}

void tst_Reading::missingSampleSeenAtAnyZoom_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("zoomed");
    QTest::newRow("x, one record in a million") << 2 << false;
    QTest::newRow("Z, one record in a million") << 1 << false;
    QTest::newRow("x, zoomed to a few records") << 2 << true;
}

// In the series' colour in a lane along the bottom of the plot and of the
// strip, under which the zero line its cell draws lies.
void tst_Reading::missingSampleSeenAtAnyZoom()
{
    QFETCH(int, column);
    QFETCH(bool, zoomed);
    const int row = 500001;
    FillFlight(*chart, column == 1 ? std::optional(row) : std::nullopt,
               column == 2 ? std::optional(row) : std::nullopt);
    if (zoomed)
        DataChartProbe::navigator(*chart).zoomToRows(row - 10, row + 10);
    const QRectF plot = DataChartProbe::plotArea(*chart);
    const PlotMap &map = DataChartProbe::map(*chart);
    QVERIFY(DrawnAbove(*chart, QPointF(map.x(row), plot.bottom() - 1), SeriesColour(column)));
    // Beside it no mark.
    const double beside = std::max(map.x(row + 2), map.x(row) + 8);
    QVERIFY(!DrawnAbove(*chart, QPointF(beside, plot.bottom() - 1), SeriesColour(column)));
    // Zoomed, over the frame of the view in the strip.
    const OverviewStrip &strip = DataChartProbe::overview(*chart);
    QVERIFY(DrawnAbove(*chart, QPointF(strip.map().x(row), strip.area().bottom() - 1),
                       SeriesColour(column)));
}

void tst_Reading::seriesWithoutValidSampleSaysSo()
{
    chart->setRowCount(100);
    chart->setSampleInterval(0.01024);
    for (int r = 1; r <= 100; ++r) {
        chart->selectRow(r);
        for (int c = 1; c <= DataChart::ColumnCount; ++c) {
            chart->selectColumn(c);
            chart->setCellValue(c == 1 ? std::sin(r) : 0);
        }
    }
    logger::RowSet missing;
    missing.reset(100);
    for (std::size_t r = 1; r <= 100; ++r)
        missing.insert(r);
    chart->setMissingSamples(2, missing);
    chart->redraw();
    QCOMPARE(DataChartProbe::plotNote(*chart), u"x: kein gültiger Wert"_s);
    chart->setColumnShown(2, false);
    QCOMPARE(DataChartProbe::plotNote(*chart), QString());
}

// N brings the largest |Z| into a view of samples apart, the cursor on it;
// N again the next extreme, Shift + N back; Backspace the view before.
void tst_Reading::jumpKeysBringTheExtremes()
{
    FillFlight(*chart, std::nullopt, std::nullopt);
    QTest::keyClick(chart.get(), Qt::Key_N);
    const RowRange view = chart->visibleRows();
    QVERIFY(view.first < SpikeRow && SpikeRow < view.last);
    const PlotMap &map = DataChartProbe::map(*chart);
    QVERIFY(map.x(2) - map.x(1) >= ReadoutTool::JumpPixelsPerRow / 2);
    QCOMPARE(readout().row(), SpikeRow);
    QVERIFY(readout().text().startsWith(u"Größte Beschleunigung (|Z|)\n"_s));
    QVERIFY(readout().text().contains(u"Datensatz 654321"_s));

    QTest::keyClick(chart.get(), Qt::Key_N);
    QVERIFY(readout().text().startsWith(u"Kleinstes Z\n"_s));
    QCOMPARE(readout().row(), DipRow);
    QTest::keyClick(chart.get(), Qt::Key_N, Qt::ShiftModifier);
    QCOMPARE(readout().row(), SpikeRow);

    while (DataChartProbe::navigator(*chart).showPreviousView()) {
    }
    QCOMPARE(chart->visibleRows(), (RowRange{1, Records}));
}

// From the middle, by one pixel column where columns hold many records, by
// one record where records lie apart.
void tst_Reading::cursorKeysMoveTheReadout()
{
    FillFlight(*chart, std::nullopt, std::nullopt);
    QTest::keyClick(chart.get(), Qt::Key_Right, Qt::ControlModifier);
    const int first = readout().row();
    const int last = readout().lastRow();
    QVERIFY(first > Records / 3 && first < 2 * Records / 3);
    QVERIFY(last > first);
    QTest::keyClick(chart.get(), Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(readout().row(), last + 1);
    QTest::keyClick(chart.get(), Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(readout().row(), first);
    QCOMPARE(readout().lastRow(), last);

    DataChartProbe::navigator(*chart).zoomToRows(1000, 1020);
    QTest::keyClick(chart.get(), Qt::Key_Right, Qt::ControlModifier);
    const int row = readout().row();
    QCOMPARE(readout().lastRow(), row);
    QTest::keyClick(chart.get(), Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(readout().row(), row + 1);
    QTest::keyClick(chart.get(), Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(chart.get(), Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(readout().row(), row - 1);
}

// The time in "Max bei" of Z's row, the table's first row after its header.
void tst_Reading::clickOnASpanTimeReadsItsExtreme()
{
    FillFlight(*chart, std::nullopt, std::nullopt);
    SpanTool &span = DataChartProbe::span(*chart);
    span.markSpan(SpikeRow - 1000, SpikeRow + 1000);
    const QPointF maxOfZ = span.cellRect(0, 9).center();
    ChartGestures::mouse(*chart, QEvent::MouseButtonPress, maxOfZ, Qt::LeftButton, Qt::LeftButton);
    ChartGestures::mouse(*chart, QEvent::MouseButtonRelease, maxOfZ, Qt::LeftButton, Qt::NoButton);
    QVERIFY2(readout().text().startsWith(u"Größtes Z der Spanne\n"_s),
             qPrintable(readout().text()));
    QVERIFY(readout().row() <= SpikeRow && SpikeRow <= readout().lastRow());
    QVERIFY(span.span().has_value());
}

void tst_Reading::timesToThePrecisionOfTheTicks_data()
{
    QTest::addColumn<double>("interval");
    QTest::addColumn<int>("rowsInView");
    QTest::addColumn<int>("decimals");
    // 10.24 ms apart the records are told apart in hundredths of a second.
    QTest::newRow("whole recording") << 0.01024 << 0 << 2;
    QTest::newRow("ticks 1 ms apart") << 0.01024 << 3 << 3;
    QTest::newRow("records 1.024 ms apart") << FlightInterval << 0 << 3;
}

// The readout's time has the decimals of the time axis's texts where they
// have more than the records need.
void tst_Reading::timesToThePrecisionOfTheTicks()
{
    QFETCH(double, interval);
    QFETCH(int, rowsInView);
    QFETCH(int, decimals);
    chart->setRowCount(512);
    chart->setSampleInterval(interval);
    for (int r = 1; r <= 512; ++r) {
        chart->selectRow(r);
        chart->selectColumn(1);
        chart->setCellValue(std::sin(r * 0.1));
    }
    chart->redraw();
    if (rowsInView > 0)
        DataChartProbe::navigator(*chart).zoomToRows(200, 200 + rowsInView - 1);
    const QStringList ticks = DataChartProbe::timeAxisLabels(*chart);
    const QRegularExpression fraction(u"[.,](\\d+)"_s);
    const QRegularExpressionMatch tick = fraction.match(ticks.value(1));
    QVERIFY(!tick.hasMatch() || tick.captured(1).size() <= decimals);
    hover(ChartGestures::plotPoint(*chart, 0.5));
    const QRegularExpressionMatch time = fraction.match(readout().text().section(u' ', 0, 0));
    QVERIFY2(time.hasMatch(), qPrintable(readout().text()));
    QCOMPARE(time.captured(1).size(), decimals);
    if (rowsInView > 0)
        QCOMPARE(tick.captured(1).size(), decimals);
}

QTEST_MAIN(tst_Reading)
#include "tst_reading.moc"
