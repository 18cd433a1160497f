#pragma once

#include <QIcon>

// Ties the running program to its desktop entry "loggerview.desktop" and
// gives every window the program's icon, as the application menu shows it.
void SetUpDesktopIdentity();

// The icon in all sizes built into the program.
QIcon ApplicationIcon();
