#pragma once

#include <QIcon>

// Ties the running program to its desktop entry "loggerview.desktop"; before
// the first window is created, which takes the name with it on some desktops.
void SetUpDesktopIdentity();

// Gives every window the program's icon, as the application menu shows it.
// Reading its sizes takes time, so the program sets it once its window is on
// the way to the screen (benchmark loggerview_process_bench, "start").
void SetUpApplicationIcon();

// The icon in the sizes built into the program, 16 to 64 pixels.
QIcon ApplicationIcon();
