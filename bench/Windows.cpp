#include "Windows.h"

#include "DataChartProbe.h"
#include "window/Form1.h"
#include "window/OpenFileDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace bench {

void PaintCompletely(QWidget &window)
{
    QCoreApplication::processEvents();
    const QPixmap image = window.grab();
    benchmark::DoNotOptimize(image.cacheKey());
}

void ShowHidden(QWidget &window)
{
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    QCoreApplication::processEvents();
}

void ClickChild(QWidget &window, const QString &objectName)
{
    auto *button = window.findChild<QAbstractButton *>(objectName);
    if (button == nullptr)
        throw std::logic_error("no button " + objectName.toStdString());
    button->click();
}

namespace {

DataChart &ChartOf(QWidget &window)
{
    auto *chart = window.findChild<DataChart *>(QStringLiteral("chart"));
    if (chart == nullptr)
        throw std::logic_error("no chart");
    return *chart;
}

} // namespace

// The chart's keys are shortcuts of the window: the action a key press
// would trigger, triggered, as the window need not be active here.
void PressChartKey(QWidget &window, QKeyCombination key)
{
    const QList<QAction *> actions = ChartOf(window).actions();
    for (QAction *action : actions) {
        if (action->shortcuts().contains(QKeySequence(key))) {
            action->trigger();
            return;
        }
    }
    throw std::logic_error("no chart key " + QKeySequence(key).toString().toStdString());
}

void HoverChart(QWidget &window, double fraction)
{
    DataChart &chart = ChartOf(window);
    const QRectF plot = DataChartProbe::plotArea(chart);
    const QPointF at(plot.left() + fraction * plot.width(), plot.center().y());
    QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &move);
}

bool LoadThroughDialog(Form1 &window, const std::filesystem::path &file)
{
    const QString path = QFile::decodeName(QByteArray::fromStdString(file.string()));
    OpenFileDialog::setNextAnswer(path);
    ClickChild(window, QStringLiteral("Command1"));
    return window.lastLoadedPath() == file;
}

} // namespace bench
