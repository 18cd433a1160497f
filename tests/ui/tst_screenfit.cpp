#include "WindowFixture.h"

#include "chart/DataChart.h"
#include "ChartGestures.h"
#include "DataChartProbe.h"
#include "window/Form1.h"
#include "window/StatusPanelBar.h"
#include "window/Twips.h"

#include <QLabel>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

// The window opens at its design size where the screen has room for it, and
// at the largest size that fits the screen's available area where it has
// not; the chart follows that size by the resize rule. What the chart lays
// over its plot fits there and leaves the data it describes seen. CTest runs
// this on a large screen, and at a device pixel ratio of 2 on a small one
// and on one of 1366 x 768 pixels.
class tst_ScreenFit : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    void init() { QVERIFY(openWindow()); }
    void cleanup() { closeWindow(); }
    void opensWithinTheScreen();
    void leastSizeKeepsEveryControlWhole();
    void readingFits_data();
    void readingFits();

private:
    void loadExample();
};

void tst_ScreenFit::loadExample()
{
    const std::vector<std::uint8_t> bytes = logger::test::LoggerBytes(
        logger::test::ExampleRideIntervalCode, logger::test::ExampleRide());
    loadThroughDialog(
        fixture(u"ride.bin"_s,
                QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()))));
    QTRY_COMPARE(chart()->rowCount(), 512);
}

void tst_ScreenFit::opensWithinTheScreen()
{
    const Form1 &window = *form;
    const QRect available = window.screen()->availableGeometry();
    const QSize frame = window.frameGeometry().size() - window.size();
    const QSize design(Twips::toPixelsX(Form1::DesignWidthTwips, window),
                       Twips::toPixelsY(Form1::DesignHeightTwips, window));
    const bool designFits = (design + frame).width() <= available.width()
                            && (design + frame).height() <= available.height();
    QCOMPARE(designFits, !qEnvironmentVariableIsSet("LOGGERVIEW_SCREEN_TOO_SMALL"));

    const QSize outer = window.frameGeometry().size();
    QCOMPARE(outer, (design + frame).boundedTo(available.size()));
    QCOMPARE(window.size(), outer - frame);

    // The resize rule at that size: as wide as the window, and three status
    // bar heights and the chart's top short of the outer height.
    QCOMPARE(chart()->size(),
             QSize(outer.width(), outer.height() - Twips::toPixelsY(2085, window)));
    // The status bar lies on the bottom edge, whole.
    QCOMPARE(bar()->geometry(), QRect(0, window.height() - bar()->height(), window.width(),
                                      Twips::toPixelsY(StatusPanelBar::DesignHeightTwips, window)));
}

// However small the window is made, the button, the boxes and the five
// panels at their least width stay whole, the boxes above the status bar.
void tst_ScreenFit::leastSizeKeepsEveryControlWhole()
{
    form->resize(1, 1);
    QTRY_COMPARE(form->size(), form->minimumSize());
    const QRect client = form->rect();
    for (const QString &name : {u"Command1"_s, u"chkh"_s, u"chkg"_s}) {
        const QWidget *control = form->findChild<QWidget *>(name);
        QVERIFY2(client.contains(control->geometry()), qPrintable(name));
        QVERIFY2(!control->geometry().intersects(bar()->geometry()), qPrintable(name));
    }
    QVERIFY(client.contains(bar()->geometry()));
    for (int n = 1; n <= StatusPanelBar::PanelCount; ++n) {
        QVERIFY(bar()->rect().contains(bar()->panel(n)->geometry()));
        QVERIFY(bar()->panel(n)->width()
                >= Twips::toPixelsX(StatusPanelBar::PanelMinWidthTwips, *form));
    }
}

void tst_ScreenFit::readingFits_data()
{
    QTest::addColumn<bool>("leastWidth");
    QTest::addColumn<int>("chartHeight");    // 0: as the window opens
    QTest::addColumn<bool>("spanUncovered"); // whatever room the plot leaves beside it
    QTest::newRow("as opened") << false << 0 << true;
    QTest::newRow("at the least width") << true << 0 << true;
    QTest::newRow("low") << false << 160 << false;
}

// The legend, the value axes' texts, the help and a span's table fit the
// chart; texts of an axis do not touch; the overview strip takes the room
// of a low plot only while zoomed; the table stays beside the span wherever
// the plot has room for it there, and beside the middle third of the view
// wherever the chart is high enough; a click on a time in it reads it out.
void tst_ScreenFit::readingFits()
{
    QFETCH(bool, leastWidth);
    QFETCH(int, chartHeight);
    QFETCH(bool, spanUncovered);
    loadExample();
    const int height =
        chartHeight > 0 ? form->height() - (chart()->height() - chartHeight) : form->height();
    form->resize(leastWidth ? form->minimumWidth() : form->width(), height);
    QTRY_COMPARE(chart()->width(), form->frameGeometry().width());
    if (chartHeight > 0)
        QTRY_COMPARE(chart()->height(), chartHeight);
    DataChart &shown = *chart();
    const QRectF whole = shown.rect();
    const QRectF plot = DataChartProbe::plotArea(shown);
    // A text's line height apart, with a pixel between.
    const auto axesFit = [&] {
        for (int column = 1; column <= DataChart::ColumnCount; ++column) {
            QVERIFY(whole.contains(DataChartProbe::legendEntryRect(shown, column)));
            const QList<QRectF> texts = DataChartProbe::valueTextRects(shown, column);
            QVERIFY(texts.size() >= 2);
            for (qsizetype i = 0; i < texts.size(); ++i) {
                QVERIFY(whole.contains(texts[i]));
                if (i > 0)
                    QVERIFY(!texts[i].adjusted(0, -1, 0, 1).intersects(texts[i - 1]));
            }
        }
    };
    axesFit();
    // Beside the whole recording the strip repeats the plot: it may stay
    // where the plot keeps most of the height.
    const QRectF strip = DataChartProbe::overview(shown).area();
    QVERIFY(strip.isEmpty() || plot.height() >= 6 * strip.height());
    QTest::keyClick(&shown, Qt::Key_Plus);
    QVERIFY(!DataChartProbe::overview(shown).area().isEmpty());
    axesFit();
    QTest::keyClick(&shown, Qt::Key_Escape);

    QTest::keyClick(&shown, Qt::Key_F1);
    QVERIFY(whole.contains(DataChartProbe::help(shown).box()));
    QTest::keyClick(&shown, Qt::Key_Escape);

    QTest::keyClick(&shown, Qt::Key_M);
    const SpanTool &span = DataChartProbe::span(shown);
    const QRectF table = span.tableBox();
    QVERIFY(whole.contains(table));
    const PlotMap &map = DataChartProbe::map(shown);
    const QRectF band(QPointF(map.x(span.span()->first), plot.top()),
                      QPointF(map.x(span.span()->last), plot.bottom()));
    const qreal besideBand = std::max(band.left() - plot.left(), plot.right() - band.right());
    if (spanUncovered || table.width() < besideBand)
        QVERIFY(!table.intersects(band));
    // Its times of an extreme are where they are laid out, in any layout.
    const QPointF maxOfZ = span.cellRect(0, 9).center();
    QVERIFY(table.contains(maxOfZ));
    ChartGestures::mouse(shown, QEvent::MouseButtonPress, maxOfZ, Qt::LeftButton, Qt::LeftButton);
    ChartGestures::mouse(shown, QEvent::MouseButtonRelease, maxOfZ, Qt::LeftButton, Qt::NoButton);
    const QString readout = DataChartProbe::readout(shown).text();
    QVERIFY2(readout.startsWith(u"Größtes Z der Spanne\n"_s), qPrintable(readout));
}

QTEST_MAIN(tst_ScreenFit)
#include "tst_screenfit.moc"
