#include "FontConfiguration.h"

#ifdef LOGGERVIEW_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

void ReadFontConfiguration([[maybe_unused]] logger::TaskGroup &tasks)
{
#ifdef LOGGERVIEW_FONTCONFIG
    tasks.run([] { ::FcInit(); });
#endif
}
