#include "WindowFixture.h"

#include "chart/DataChart.h"
#include "window/Form1.h"
#include "window/StatusPanelBar.h"
#include "window/Twips.h"

#include <QLabel>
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
    void leastSizeKeepsEveryControlWhole();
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

QTEST_MAIN(tst_ScreenFit)
#include "tst_screenfit.moc"
