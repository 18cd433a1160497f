#pragma once

#include <logger/Parallel.h>

// The window's first text waits until the fonts are known: fontconfig's
// configuration read, and the toolkit's font database filled from it. Both
// run as tasks of `tasks`, beside the main thread (benchmark
// loggerview_process_bench, "start").

// Before the application object: read while the toolkit connects to the
// display. Waiting for `tasks` before the first widget lets the toolkit find
// it read instead of reading it a second time. Does nothing where the
// toolkit's fonts do not come from fontconfig.
void ReadFontConfiguration(logger::TaskGroup &tasks);

// After the application object: filled while the first widgets are made,
// whose accessibility waits for the session bus; a text that needs the
// database meanwhile waits for it to be filled.
void FillFontDatabase(logger::TaskGroup &tasks);
