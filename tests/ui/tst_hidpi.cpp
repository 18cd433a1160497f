#include "ChartGestures.h"
#include "DataChart.h"
#include "Form1.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// The window at the device pixel ratio that QT_SCALE_FACTOR sets (the suite
// runs this at 1 and at 2): twips map through the logical DPI, so logical
// geometry is the same at every ratio, and drawing lands on the device
// pixels of that geometry.
class tst_HiDpi : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ratioInEffect();
    void layoutInLogicalPixels_data();
    void layoutInLogicalPixels();
    void resizeRule_data();
    void resizeRule();
    void seriesDrawnOnTheirDevicePixels();

private:
    DataChart *chart() const { return form->findChild<DataChart *>(u"chart"_s); }
    // Logical position in the window of a point in chart coordinates.
    QPointF inWindow(QPointF chartPoint) const;
    void setOuterSize(QSize pixels);

    std::unique_ptr<Form1> form;
};

void tst_HiDpi::init()
{
    form = std::make_unique<Form1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTRY_VERIFY(chart()->chartItem()->plotArea().width() > 100);
}

void tst_HiDpi::cleanup()
{
    form.reset();
}

QPointF tst_HiDpi::inWindow(QPointF chartPoint) const
{
    return ChartGestures::viewportPoint(*chart(), chartPoint)
        + chart()->findChild<QChartView *>()->viewport()->mapTo(form.get(), QPoint(0, 0));
}

void tst_HiDpi::setOuterSize(QSize pixels)
{
    const QSize frame = form->frameGeometry().size() - form->size();
    form->resize(pixels - frame);
    QTRY_COMPARE(form->frameGeometry().size(), pixels);
}

void tst_HiDpi::ratioInEffect()
{
    const double expected = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
        ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
        : 1.0;
    QCOMPARE(form->devicePixelRatio(), expected);
    QCOMPARE(form->windowHandle()->devicePixelRatio(), expected);
    QCOMPARE(form->logicalDpiX(), 96);
    QCOMPARE(form->logicalDpiY(), 96);
}

void tst_HiDpi::layoutInLogicalPixels_data()
{
    // At 96 logical dots per inch 15 twips are one logical pixel.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("Command1") << u"Command1"_s << QRect(8, 16, 321, 41);
    QTest::newRow("chkh") << u"chkh"_s << QRect(352, 16, 113, 17);
    QTest::newRow("chkg") << u"chkg"_s << QRect(352, 40, 121, 17);
}

void tst_HiDpi::layoutInLogicalPixels()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QCOMPARE(form->size(), QSize(1161, 713));
    QCOMPARE(form->findChild<QWidget *>(name)->geometry(), geometry);
    QCOMPARE(chart()->pos(), QPoint(0, 64));
    QCOMPARE(form->findChild<QWidget *>(u"bar"_s)->geometry(), QRect(0, 713 - 25, 1161, 25));
}

void tst_HiDpi::resizeRule_data()
{
    // Outer sizes in logical pixels, one after the other, and the chart's size.
    QTest::addColumn<QList<QSize>>("outerSizes");
    QTest::addColumn<QSize>("chartSize");
    // 18000 x 12000 twips: 18000 wide, 12000 - 960 - 3 * 375 = 9915 twips high.
    QTest::newRow("18000x12000 twips") << QList{QSize(1200, 800)} << QSize(1200, 661);
    QTest::newRow("too low: the height stays, the width follows")
        << QList{QSize(1200, 800), QSize(600, 133)} << QSize(600, 661);
}

void tst_HiDpi::resizeRule()
{
    QFETCH(QList<QSize>, outerSizes);
    QFETCH(QSize, chartSize);
    for (const QSize size : outerSizes)
        setOuterSize(size);
    QCOMPARE(chart()->geometry(), QRect(QPoint(0, 64), chartSize));
}

// The design grid draws series Z alone, in pure red and without antialiasing.
void tst_HiDpi::seriesDrawnOnTheirDevicePixels()
{
    const QImage image = form->grab().toImage();
    const qreal ratio = form->devicePixelRatio();
    QCOMPARE(image.size(), form->size() * ratio);

    QLineSeries *z = chart()->series(1);
    for (const int row : {2, 100, 256, 411}) {
        const double value = *chart()->cellValue(row, 1);
        const QPointF logical = inWindow(chart()->chartItem()->mapToPosition(QPointF(row, value), z));
        const QPoint device = (logical * ratio).toPoint();
        // The line passes within a logical pixel of its point.
        const int reach = qCeil(ratio);
        bool red = false;
        for (int dx = -reach; dx <= reach && !red; ++dx) {
            for (int dy = -reach; dy <= reach && !red; ++dy)
                red = image.pixelColor(device + QPoint(dx, dy)) == QColor(255, 0, 0);
        }
        QVERIFY2(red, qPrintable(u"row %1 at device pixel %2,%3"_s.arg(row).arg(device.x()).arg(device.y())));
    }
}

QTEST_MAIN(tst_HiDpi)
#include "tst_hidpi.moc"
