#include "FontConfiguration.h"

#include <QFontDatabase>
#include <QStringList>

#ifdef LOGGERVIEW_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

void ReadFontConfiguration([[maybe_unused]] logger::TaskGroup &tasks)
{
#ifdef LOGGERVIEW_FONTCONFIG
    tasks.run([] { ::FcInit(); });
#endif
}

void FillFontDatabase(logger::TaskGroup &tasks)
{
    tasks.run([] { QFontDatabase::families(); });
}
