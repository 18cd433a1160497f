#pragma once

#include <logger/Parallel.h>

// Where the toolkit's fonts come from fontconfig, reading its configuration
// takes a few milliseconds, which the window's first text would wait for.
// Started as a task of `tasks` before the application object, it is read
// while the toolkit connects to the display (benchmark
// loggerview_process_bench, "start"); waiting for `tasks` before the first
// widget is made lets the toolkit find it read instead of reading it again.
void ReadFontConfiguration(logger::TaskGroup &tasks);
