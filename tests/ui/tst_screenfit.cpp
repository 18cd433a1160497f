#include "WindowFixture.h"

#include "chart/DataChart.h"
#include "window/Form1.h"
#include "window/StatusPanelBar.h"
#include "window/Twips.h"

#include <QScreen>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// The window opens at its design size where the screen has room for it, and
// at the largest size that fits the screen's available area where it has
// not; the chart follows that size by the resize rule. CTest runs this on a
// large screen and on a small one at a device pixel ratio of 2.
class tst_ScreenFit : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    void init() { QVERIFY(openWindow()); }
    void cleanup() { closeWindow(); }
    void opensWithinTheScreen();
};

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

QTEST_MAIN(tst_ScreenFit)
#include "tst_screenfit.moc"
