#include "HeapPolicy.h"
#include "window/DescriptorReserve.h"
#include "window/DesktopIdentity.h"
#include "window/FontConfiguration.h"
#include "window/Form1.h"
#include "window/PaintThreads.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <logger/Parallel.h>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    KeepLargeBlocksInHeap();
    DescriptorReserve::install();
    logger::TaskGroup early;
    ReadFontConfiguration(early);
    QApplication app(argc, argv);
    KeepPaintThreads();
    // The program speaks German whatever the locale; Qt's own texts (those of
    // the open dialog, the message box buttons) should as well.
    QTranslator qtTexts;
    if (qtTexts.load(u"qtbase_de"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    SetUpDesktopIdentity();
    early.wait();
    FillFontDatabase(early);
    Form1 window;
    // Filled by now: the task ends before the application object.
    early.wait();
    window.show();
    // While the window manager maps the window, before its first paint.
    SetUpApplicationIcon();
    return app.exec();
}
