#include "chart/DataChart.h"
#include "ChartGestures.h"
#include "window/Form1.h"
#include "WindowFixture.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The window at the device pixel ratio that QT_SCALE_FACTOR sets (the suite
// runs this and the window test at 1 and at 2): twips map through the
// logical DPI, so logical geometry is the same at every ratio, and drawing
// lands on the device pixels of that geometry.
class tst_HiDpi : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ratioInEffect();
    void seriesDrawnOnTheirDevicePixels();
    void readoutLineOnItsRow();

private:
    // Logical position in the window of a point in chart coordinates.
    QPointF inWindow(QPointF chartPoint) const;
};

void tst_HiDpi::init()
{
    QVERIFY(openWindow());
    QTRY_VERIFY(DataChartProbe::plotArea(*chart()).width() > 100);
}

void tst_HiDpi::cleanup()
{
    closeWindow();
}

QPointF tst_HiDpi::inWindow(QPointF chartPoint) const
{
    return chartPoint + chart()->mapTo(form.get(), QPoint(0, 0));
}

void tst_HiDpi::ratioInEffect()
{
    const double expected = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                : 1.0;
    QCOMPARE(form->devicePixelRatio(), expected);
    QCOMPARE(form->windowHandle()->devicePixelRatio(), expected);
    // So the window test's twips are the same logical pixels at every ratio.
    QCOMPARE(form->logicalDpiX(), 96);
    QCOMPARE(form->logicalDpiY(), 96);
    QCOMPARE(form->size(), QSize(17415 / 15, 10695 / 15));
}

// The design grid draws series Z alone, in pure red and without antialiasing.
void tst_HiDpi::seriesDrawnOnTheirDevicePixels()
{
    const QImage image = form->grab().toImage();
    const qreal ratio = form->devicePixelRatio();
    QCOMPARE(image.size(), form->size() * ratio);

    for (const int row : {2, 100, 256, 411}) {
        const double value = *chart()->cellValue(row, 1);
        const QPointF logical = inWindow(DataChartProbe::position(*chart(), 1, row, value));
        const QPoint device = (logical * ratio).toPoint();
        // The line passes within a logical pixel of its point.
        const int reach = qCeil(ratio);
        bool red = false;
        for (int dx = -reach; dx <= reach && !red; ++dx) {
            for (int dy = -reach; dy <= reach && !red; ++dy)
                red = image.pixelColor(device + QPoint(dx, dy)) == QColor(255, 0, 0);
        }
        QVERIFY2(
            red,
            qPrintable(u"row %1 at device pixel %2,%3"_s.arg(row).arg(device.x()).arg(device.y())));
    }
}

void tst_HiDpi::readoutLineOnItsRow()
{
    const QRectF plot = DataChartProbe::plotArea(*chart());
    ChartGestures::mouse(*chart(), QEvent::MouseMove, ChartGestures::plotPoint(*chart(), 1.0 / 3),
                         Qt::NoButton, Qt::NoButton);
    const int row = DataChartProbe::readout(*chart()).row();
    QCOMPARE(row, 171); // 1 + 511 / 3, rounded

    // A column of the readout's line colour where the row lies, up the plot.
    const QImage image = form->grab().toImage();
    const qreal ratio = form->devicePixelRatio();
    const QColor lineColour = form->palette().color(QPalette::WindowText);
    const qreal x = inWindow(QPointF(DataChartProbe::map(*chart()).x(row), 0)).x();
    const qreal top = inWindow(QPointF(0, plot.top() + 5)).y();
    int hits = 0;
    for (int dy = 0; dy < 20; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (image.pixelColor(qRound(x * ratio) + dx, qRound((top + dy) * ratio))
                == lineColour) {
                ++hits;
                break;
            }
        }
    }
    QCOMPARE_GE(hits, 5);
}

QTEST_MAIN(tst_HiDpi)
#include "tst_hidpi.moc"
