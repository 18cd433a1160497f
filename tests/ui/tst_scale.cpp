// The chart at scale: a one-record spike in a million records must still be
// drawn, a small file is drawn point by point, and a file of one record shows
// that record.

#include "ChartGestures.h"
#include "LoggerFixture.h"
#include "WindowFixture.h"

#include "chart/PlotLines.h"
#include "window/Form1.h"

#include <QImage>
#include <QTest>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The series' colours, in column order.
constexpr QRgb ColumnColours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                  qRgb(255, 255, 0)};

// Records whose Z and x counts are 512 (no acceleration), but for one record.
QByteArray flatBytes(int records, int spikeRecord, std::uint16_t spikeZ)
{
    QByteArray bytes = LoggerFixture::loggerBytes(records, 512);
    for (int r = 1; r <= records; ++r) {
        const std::uint16_t z = r == spikeRecord ? spikeZ : 512;
        char *p = bytes.data() + 4 * r;
        p[0] = static_cast<char>(z >> 8);
        p[1] = static_cast<char>(z & 0xFF);
        p[2] = 512 >> 8;
        p[3] = 0;
    }
    return bytes;
}

// A logger moving in waves, so that all four series change from row to row.
QByteArray wavyBytes(int records)
{
    QByteArray bytes = LoggerFixture::loggerBytes(records, 512);
    for (int r = 1; r <= records; ++r) {
        const auto z = static_cast<std::uint16_t>(520 + std::lround(60 * std::sin(r / 23.0)));
        const auto x = static_cast<std::uint16_t>(512 + std::lround(90 * std::cos(r / 7.0)));
        char *p = bytes.data() + 4 * r;
        p[0] = static_cast<char>(z >> 8);
        p[1] = static_cast<char>(z & 0xFF);
        p[2] = static_cast<char>(x >> 8);
        p[3] = static_cast<char>(x & 0xFF);
    }
    return bytes;
}

} // namespace

class tst_Scale : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void spikeInMillionRecordsIsDrawn();
    void smallFileDrawsAsEveryPoint_data();
    void smallFileDrawsAsEveryPoint();
    void oneRecordShowsItsPoint();

private:
    void load(const QString &name, const QByteArray &bytes);
    QImage rendered() const;
};

void tst_Scale::initTestCase()
{
    captureMessages();
}

void tst_Scale::init()
{
    QVERIFY(openWindow());
}

void tst_Scale::cleanup()
{
    QCOMPARE(closeWindow(), QStringList());
}

void tst_Scale::load(const QString &name, const QByteArray &bytes)
{
    const QString path = fixture(name, bytes);
    loadThroughDialog(path);
    QCOMPARE(loadedPathText(), path);
    // Deferred rebuilds (after a change of the plot area) run before painting.
    QCoreApplication::processEvents();
}

QImage tst_Scale::rendered() const
{
    return chart()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void tst_Scale::spikeInMillionRecordsIsDrawn()
{
    constexpr int records = 1'000'000;
    constexpr int spikeRecord = 654'321;
    // Speed and height off: the spike alone sets the value range.
    clickBox(u"chkg"_s);
    clickBox(u"chkh"_s);
    load(u"spike.bin"_s, flatBytes(records, spikeRecord, 1023));

    QCOMPARE(chart()->rowCount(), records);
    const double spike = *chart()->cellValue(spikeRecord, 1);
    QVERIFY(spike > 600);
    // Reduced to a few points per pixel column, yet the spike's row is among them.
    const QList<QPointF> drawn = DataChartProbe::drawnPoints(*chart(), 1);
    QVERIFY(drawn.size() < records / 100);
    QVERIFY(drawn.contains(QPointF(spikeRecord, spike)));

    const QImage image = rendered();
    // Fractional, not rounded to a whole pixel.
    const QPointF top = DataChartProbe::position(*chart(), 1, spikeRecord, spike);
    const QPointF base = DataChartProbe::position(*chart(), 1, spikeRecord, 0);
    QVERIFY(base.y() - top.y() > 50);
    const QRgb colour = qRgb(255, 0, 0);
    // Columns of the plot area (not the legend) that hold the colour of channel Z high above the
    // zero line: only the spike's own (within a pixel of rounding).
    const int high = static_cast<int>(std::lround((top.y() + base.y()) / 2));
    // The pixel column the spike's x lies in.
    const int spikeX = static_cast<int>(std::floor(top.x()));
    const QRect plot = DataChartProbe::plotArea(*chart()).toAlignedRect();
    QList<int> columns;
    for (int x = std::max(plot.left(), 0); x <= std::min(plot.right(), image.width() - 1); ++x) {
        for (int y = static_cast<int>(std::floor(top.y())) - 1; y <= high; ++y) {
            if (y >= 0 && y < image.height() && image.pixel(x, y) == colour) {
                columns.append(x);
                break;
            }
        }
    }
    QVERIFY2(!columns.isEmpty(), "the spike is not drawn");
    for (const int x : std::as_const(columns))
        QVERIFY2(std::abs(x - spikeX) <= 1,
                 qPrintable(u"colour of Z at column %1, spike at %2"_s.arg(x).arg(spikeX)));
}

void tst_Scale::smallFileDrawsAsEveryPoint_data()
{
    QTest::addColumn<int>("records");
    QTest::newRow("rest window only") << 19;
    QTest::newRow("design grid size") << 512;
    QTest::newRow("about two rows a pixel") << 2000;
}

void tst_Scale::smallFileDrawsAsEveryPoint()
{
    QFETCH(int, records);
    load(u"small.bin"_s, wavyBytes(records));
    // One column at a time, so that no line covers another.
    for (int column = 1; column <= DataChart::ColumnCount; ++column) {
        for (int other = 1; other <= DataChart::ColumnCount; ++other)
            chart()->setColumnShown(other, other == column);
        const QImage reduced = rendered();

        // Every cell as a point, drawn through the chart's map alone.
        const QRgb colour = ColumnColours[column - 1];
        std::array<QList<QPointF>, PlotLines::LineCount> every;
        for (int row = 1; row <= records; ++row)
            every[static_cast<std::size_t>(column - 1)].append(
                QPointF(row, *chart()->cellValue(row, column)));
        PlotLines lines;
        lines.setLines(every, DataChartProbe::map(*chart()));
        QImage full(reduced.size(), QImage::Format_RGB32);
        full.setDevicePixelRatio(reduced.devicePixelRatio());
        full.fill(Qt::white);
        lines.draw(full);

        // Inside the plot: the axes are drawn over its edges.
        const QRect plot = DataChartProbe::plotArea(*chart()).toAlignedRect();
        const qreal ratio = reduced.devicePixelRatio();
        int pixels = 0;
        for (int y = qFloor(plot.top() * ratio) + 1; y < qCeil(plot.bottom() * ratio) - 1; ++y) {
            for (int x = qFloor(plot.left() * ratio) + 1; x < qCeil(plot.right() * ratio) - 1;
                 ++x) {
                const bool drawn = reduced.pixel(x, y) == colour;
                pixels += drawn ? 1 : 0;
                QVERIFY2(drawn == (full.pixel(x, y) == colour),
                         qPrintable(u"column %1 at %2,%3: the reduced drawing differs from every "
                                    u"point drawn"_s.arg(column)
                                        .arg(x)
                                        .arg(y)));
            }
        }
        QVERIFY(pixels > records / 4);
    }
}

// A series of one point is drawn as a dot.
void tst_Scale::oneRecordShowsItsPoint()
{
    load(u"one.bin"_s, wavyBytes(1));
    QCOMPARE(chart()->rowCount(), 1);
    const QRect plot = DataChartProbe::plotArea(*chart()).toAlignedRect();
    for (int column = 1; column <= DataChart::ColumnCount; ++column) {
        for (int other = 1; other <= DataChart::ColumnCount; ++other)
            chart()->setColumnShown(other, other == column);
        const QImage image = rendered();
        const QRgb colour = ColumnColours[column - 1];
        int pixels = 0;
        for (int y = std::max(plot.top(), 0); y <= std::min(plot.bottom(), image.height() - 1);
             ++y) {
            for (int x = std::max(plot.left(), 0); x <= std::min(plot.right(), image.width() - 1);
                 ++x)
                pixels += image.pixel(x, y) == colour ? 1 : 0;
        }
        QVERIFY2(pixels > 0, qPrintable(u"column %1 shows no point"_s.arg(column)));
    }
}

QTEST_MAIN(tst_Scale)
#include "tst_scale.moc"
