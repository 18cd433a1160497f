#include "Windows.h"

#include "window/Form1.h"
#include "window/OpenFileDialog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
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

bool LoadThroughDialog(Form1 &window, const std::filesystem::path &file)
{
    const QString path = QFile::decodeName(QByteArray::fromStdString(file.string()));
    OpenFileDialog::setNextAnswer(path);
    ClickChild(window, QStringLiteral("Command1"));
    return window.lastLoadedPath() == file;
}

} // namespace bench
