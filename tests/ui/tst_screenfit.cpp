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
class tst_ScreenFit : public QObject {
    Q_OBJECT

private slots:
    void opensWithinTheScreen();
};

void tst_ScreenFit::opensWithinTheScreen()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const QRect available = form.screen()->availableGeometry();
    const QSize frame = form.frameGeometry().size() - form.size();
    const QSize design(Twips::toPixelsX(Form1::DesignWidthTwips, form),
                       Twips::toPixelsY(Form1::DesignHeightTwips, form));
    const bool designFits = (design + frame).width() <= available.width()
                            && (design + frame).height() <= available.height();
    QCOMPARE(designFits, !qEnvironmentVariableIsSet("LOGGERVIEW_SCREEN_TOO_SMALL"));

    const QSize outer = form.frameGeometry().size();
    QCOMPARE(outer, (design + frame).boundedTo(available.size()));
    QCOMPARE(form.size(), outer - frame);

    // The resize rule at that size: as wide as the window, and three status
    // bar heights and the chart's top short of the outer height.
    const auto *chart = form.findChild<DataChart *>(u"chart"_s);
    QCOMPARE(chart->size(), QSize(outer.width(), outer.height() - Twips::toPixelsY(2085, form)));
    // The status bar lies on the bottom edge, whole.
    const auto *bar = form.findChild<StatusPanelBar *>(u"bar"_s);
    QCOMPARE(bar->geometry(), QRect(0, form.height() - bar->height(), form.width(),
                                    Twips::toPixelsY(StatusPanelBar::DesignHeightTwips, form)));
}

QTEST_MAIN(tst_ScreenFit)
#include "tst_screenfit.moc"
