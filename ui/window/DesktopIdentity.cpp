#include "DesktopIdentity.h"

#include <QApplication>

using namespace Qt::Literals::StringLiterals;

QIcon ApplicationIcon()
{
    // PNGs: the toolkit reads them without an image plugin. Every size is
    // read and handed to the window system at start: 128 and 256 pixels
    // would take most of that time (benchmark loggerview_process_bench,
    // "start").
    QIcon icon;
    for (const int size : {16, 32, 48, 64})
        icon.addFile(u":/icons/loggerview-%1.png"_s.arg(size), QSize(size, size));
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
