#include "chart/ChartColumns.h"
#include "chart/ReadoutText.h"
#include "ChartGestures.h"
#include "DataChartProbe.h"

#include <QImage>
#include <QTest>

#include <cmath>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// A recording's four columns from a function of the row, at 10 ms.
template <class Cells>
void fillRecording(DataChart &chart, int rows, Cells cells, double sampleInterval = 0.01)
{
    chart.setRowCount(rows);
    for (int r = 1; r <= rows; ++r) {
        chart.selectRow(r);
        const std::array<double, 4> values = cells(r);
        for (int c = 1; c <= DataChart::ColumnCount; ++c) {
            chart.selectColumn(c);
            chart.setCellValue(values[static_cast<std::size_t>(c - 1)]);
        }
    }
    chart.setSampleInterval(sampleInterval);
    chart.redraw();
}

// Accelerations that fill a band of the plot, speed and height across it,
// one rising, one falling.
std::array<double, 4> denseFlight(int r)
{
    const double sign = r % 2 == 0 ? 1 : -1;
    return {sign * 10, -sign * 8, r * 0.01, 80 - r * 0.02};
}

QImage rendered(DataChart &chart)
{
    DataChartProbe::map(chart);
    return chart.grab().toImage();
}

QRgb pixelAt(const QImage &image, QPointF position)
{
    const qreal ratio = image.devicePixelRatio();
    return image.pixel(static_cast<int>(std::floor(position.x() * ratio)),
                       static_cast<int>(std::floor(position.y() * ratio)));
}

QString readoutAt(DataChart &chart, double fraction)
{
    ChartGestures::mouse(chart, QEvent::MouseMove, ChartGestures::plotPoint(chart, fraction),
                         Qt::NoButton, Qt::NoButton);
    return DataChartProbe::readout(chart).text();
}

} // namespace

// How each series reads: none buried under another, each told apart without
// its colour, one switched off reads as off, placeholders and recordings
// without records or times as what they are.
class tst_SeriesReading : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void speedAndHeightOverAccelerations_data();
    void speedAndHeightOverAccelerations();
    void lineStyles_data();
    void lineStyles();
    void flatSpeedClearOfAccelerationZero();
    void switchedOffReadsAsOff();
    void placeholderGivesNoFigures();
    void emptyRecordingSaysSo();
    void untimedRecordingCountsRecords();

private:
    std::unique_ptr<DataChart> chart;
};

void tst_SeriesReading::init()
{
    chart = std::make_unique<DataChart>();
    chart->resize(900, 500);
    chart->show();
    QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
}

void tst_SeriesReading::cleanup()
{
    chart.reset();
}

void tst_SeriesReading::speedAndHeightOverAccelerations_data()
{
    QTest::addColumn<int>("column");
    QTest::newRow("V") << 3;
    QTest::newRow("h") << 4;
}

// Where V and h cross the band of dense accelerations, their own colour is
// seen on their line.
void tst_SeriesReading::speedAndHeightOverAccelerations()
{
    QFETCH(int, column);
    fillRecording(*chart, 4000, denseFlight);
    const QImage image = rendered(*chart);
    const QRectF plot = DataChartProbe::plotArea(*chart);
    int seen = 0;
    int inBand = 0;
    for (int row = 200; row <= 3800; row += 100) {
        const double value = denseFlight(row)[static_cast<std::size_t>(column - 1)];
        const QPointF at = DataChartProbe::position(*chart, column, row, value);
        const int other = column == 3 ? 4 : 3;
        const double otherY = DataChartProbe::position(
            *chart, other, row, denseFlight(row)[static_cast<std::size_t>(other - 1)]).y();
        const bool inAccelerations = at.y() > DataChartProbe::position(*chart, 1, row, 10).y()
                                     && at.y() < DataChartProbe::position(*chart, 1, row, -10).y();
        if (!plot.contains(at) || !inAccelerations || std::abs(at.y() - otherY) < 4)
            continue;
        ++inBand;
        seen += pixelAt(image, at) == ChartColumns[static_cast<std::size_t>(column - 1)].colour;
    }
    QVERIFY(inBand > 5);
    QCOMPARE(seen, inBand);
}

void tst_SeriesReading::lineStyles_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("dashed");
    QTest::addColumn<int>("width");
    QTest::newRow("Z thin, solid") << 1 << false << 1;
    QTest::newRow("x thin, dashed") << 2 << true << 1;
    QTest::newRow("V wide, solid") << 3 << false << 2;
    QTest::newRow("h wide, solid") << 4 << false << 2;
}

// A flat line of each column alone, across the plot: its gaps and its width
// in device pixels, whatever the pixel ratio.
void tst_SeriesReading::lineStyles()
{
    QFETCH(int, column);
    QFETCH(bool, dashed);
    QFETCH(int, width);
    fillRecording(*chart, 500, [](int) { return std::array<double, 4>{0, 0, 0, 0}; });
    for (int other = 1; other <= DataChart::ColumnCount; ++other)
        chart->setColumnShown(other, other == column);
    const QImage image = rendered(*chart);
    const qreal ratio = image.devicePixelRatio();
    const QRgb colour = ChartColumns[static_cast<std::size_t>(column - 1)].colour;
    const QPointF middle = DataChartProbe::position(*chart, column, 250, 0);
    const int y = static_cast<int>(std::floor(middle.y() * ratio));
    int gaps = 0;
    const QRectF plot = DataChartProbe::plotArea(*chart);
    for (int x = static_cast<int>(plot.left() * ratio) + 4; x < plot.right() * ratio - 4; ++x) {
        int thickness = 0;
        for (int dy = -4; dy <= 4; ++dy)
            thickness += image.pixel(x, y + dy) == colour;
        if (thickness == 0) {
            ++gaps;
            continue;
        }
        QCOMPARE(thickness, static_cast<int>(std::lround(width * ratio)));
    }
    QCOMPARE(gaps > 0, dashed);
}

// A flat speed does not lie on the accelerations' zero line, where the middle
// of its axis would put it, and the V axis labels it truly.
void tst_SeriesReading::flatSpeedClearOfAccelerationZero()
{
    fillRecording(*chart, 500, [](int r) {
        return std::array<double, 4>{std::sin(r * 0.1) * 5, std::cos(r * 0.1) * 5, 44.68, 0};
    });
    const QRectF plot = DataChartProbe::plotArea(*chart);
    const double speed = DataChartProbe::position(*chart, 3, 250, 44.68).y();
    const double zero = DataChartProbe::position(*chart, 1, 250, 0).y();
    QVERIFY2(std::abs(speed - zero) >= plot.height() / 8,
             qPrintable(u"V at %1, the accelerations' 0 at %2"_s.arg(speed).arg(zero)));
    QVERIFY(speed > plot.top() && speed < plot.bottom());
    const ValueScale scale = DataChartProbe::valueScale(*chart, 3);
    QVERIFY(scale.low < 44.68 && 44.68 < scale.high);
    QVERIFY(DataChartProbe::valueAxisLabels(*chart, 3).size() >= 4);
}

// Height switched off: no line and no axis, "aus" in legend, readout, span
// and what a screen reader hears of the legend; shown again with a result
// made with the box checked.
void tst_SeriesReading::switchedOffReadsAsOff()
{
    fillRecording(*chart, 500, [](int r) { return std::array<double, 4>{r * 0.1, 1, 2, 0}; });
    chart->setColumnSwitchedOff(4, true);
    chart->redraw();
    QVERIFY(DataChartProbe::drawnPoints(*chart, 4).isEmpty());
    QVERIFY(DataChartProbe::valueAxisLabels(*chart, 4).isEmpty());
    QVERIFY(DataChartProbe::valueAxisRect(*chart, 4).isEmpty());
    QCOMPARE(DataChartProbe::legendEntryText(*chart, 4), u"h: aus"_s);
    QVERIFY(chart->isColumnShown(4)); // still shown for the display, only off

    const QString readout = readoutAt(*chart, 0.5);
    QVERIFY2(readout.endsWith(u"\nh: aus"_s), qPrintable(readout));
    SpanTool &span = DataChartProbe::span(*chart);
    span.markSpan(100, 300);
    for (const QStringList &row : span.table().rows)
        QVERIFY(!row.front().startsWith(u'h'));
    QCOMPARE(span.table().note, u"Ausgeschaltet: h"_s);

    chart->setColumnSwitchedOff(4, false);
    chart->redraw();
    QVERIFY(!DataChartProbe::drawnPoints(*chart, 4).isEmpty());
    QCOMPARE(DataChartProbe::legendEntryText(*chart, 4), u"h"_s);
    QVERIFY(span.table().note.isEmpty());
}

// Before a load the values are placeholders: no readout and no statistics of
// them, until the window sets its rows.
void tst_SeriesReading::placeholderGivesNoFigures()
{
    QCOMPARE(readoutAt(*chart, 0.5), RowFormat::placeholderText());
    SpanTool &span = DataChartProbe::span(*chart);
    span.markSpan(100, 300);
    QVERIFY(span.table().rows.empty());
    QVERIFY(span.table().header.isEmpty());
    QVERIFY(span.table().note.startsWith(RowFormat::placeholderText()));

    fillRecording(*chart, 500, [](int r) { return std::array<double, 4>{r * 0.1, 1, 2, 3}; });
    QVERIFY(readoutAt(*chart, 0.4).contains(u"Z: "_s));
}

void tst_SeriesReading::emptyRecordingSaysSo()
{
    QVERIFY(DataChartProbe::plotNote(*chart).isEmpty());
    fillRecording(*chart, 0, [](int) { return std::array<double, 4>{}; });
    QCOMPARE(DataChartProbe::plotNote(*chart), u"Die Datei enthält keine Datensätze."_s);
    // Written into the plot.
    const QImage image = rendered(*chart);
    const QRect plot = DataChartProbe::plotArea(*chart).toAlignedRect();
    const qreal ratio = image.devicePixelRatio();
    int dark = 0;
    for (int x = qFloor(plot.left() * ratio); x < plot.right() * ratio; ++x)
        dark += qGray(image.pixel(x, static_cast<int>(plot.center().y() * ratio))) < 128;
    QVERIFY(dark > 0);
}

// Interval code 0 puts every record at 0 s: the time axis, readout and span
// count records instead and say why; the overview shows the rows the
// scroll bar reports.
void tst_SeriesReading::untimedRecordingCountsRecords()
{
    fillRecording(*chart, 1000, [](int r) { return std::array<double, 4>{r * 0.1, 1, 2, 3}; }, 0);
    for (int r = 1; r <= 1000; ++r) {
        chart->selectRow(r);
        chart->setRowLabel(u"0.00s"_s);
    }
    chart->redraw();
    QStringList ticks = DataChartProbe::timeAxisLabels(*chart);
    QVERIFY(ticks.size() >= 3);
    QCOMPARE(ticks.removeDuplicates(), 0);
    for (const QString &tick : ticks)
        QVERIFY(tick.toInt() >= 1);
    // A record, or the records of a pixel column.
    const QString readout = readoutAt(*chart, 0.5);
    QVERIFY2(readout.startsWith(u"Datensatz "_s) || readout.startsWith(u"Datensätze "_s),
             qPrintable(readout));
    QVERIFY(DataChartProbe::readout(*chart).text().contains(RowFormat::untimedText()));
    SpanTool &span = DataChartProbe::span(*chart);
    span.markSpan(100, 300);
    QCOMPARE(span.table().heading, u"Spanne Datensätze 100–300 · "_s + RowFormat::untimedText());
    QVERIFY(!DataChartProbe::overview(*chart).area().isEmpty());
}

QTEST_MAIN(tst_SeriesReading)
#include "tst_seriesreading.moc"
