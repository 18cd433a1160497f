#include "DesktopIdentity.h"

#include <QApplication>
#include <QImageReader>
#include <QPixmap>

using namespace Qt::Literals::StringLiterals;

QIcon ApplicationIcon()
{
    // PNGs, which the toolkit reads without an image plugin, read as PNGs: a
    // reader left to find the format would first load every image plugin
    // installed to ask each of them. Every size is read and handed to the
    // window system at start: 128 and 256 pixels would take most of that
    // time (benchmark loggerview_process_bench, "start").
    QIcon icon;
    for (const int size : {16, 32, 48, 64}) {
        QImageReader reader(u":/icons/loggerview-%1.png"_s.arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

void SetUpDesktopIdentity()
{
    // Desktops match a window to its entry by this name (and by WM_CLASS,
    // which is the program's name anyway).
    QGuiApplication::setDesktopFileName(u"loggerview"_s);
}

void SetUpApplicationIcon()
{
    QApplication::setWindowIcon(ApplicationIcon());
}
