#pragma once

// Gives the window and its status bar their true roles for assistive
// technology: the window is a frame, the bar a status bar (plain widgets
// would both be read as "filler"). Safe to call more than once.
void InstallAccessibleRoles();
