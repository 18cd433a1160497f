#include "Windows.h"

#include "window/Form1.h"
#include "window/OpenFileDialog.h"

#include <QAbstractButton>
#include <QChart>
#include <QChartView>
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

void PressChartKey(QWidget &window, Qt::Key key)
{
    auto *view = window.findChild<QChartView *>(QStringLiteral("chartView"));
    if (view == nullptr)
        throw std::logic_error("no chart view");
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &release);
}

void HoverChart(QWidget &window, double fraction)
{
    auto *view = window.findChild<QChartView *>(QStringLiteral("chartView"));
    if (view == nullptr)
        throw std::logic_error("no chart view");
    const QRectF plot = view->chart()->plotArea();
    const QPointF inChart(plot.left() + fraction * plot.width(), plot.center().y());
    const QPointF at = view->viewportTransform().map(view->chart()->mapToScene(inChart));
    QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
}

bool LoadThroughDialog(Form1 &window, const std::filesystem::path &file)
{
    const QString path = QFile::decodeName(QByteArray::fromStdString(file.string()));
    OpenFileDialog::setNextAnswer(path);
    ClickChild(window, QStringLiteral("Command1"));
    return window.lastLoadedPath() == file;
}

} // namespace bench
