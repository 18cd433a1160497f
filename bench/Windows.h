#pragma once

#include <QString>
#include <Qt>

#include <filesystem>

class Form1;
class QWidget;

namespace bench {

// Lets queued work (layout, deferred chart rebuilds) run, then paints the
// whole window once into an image, as the screen would get it.
void PaintCompletely(QWidget &window);

// Shows the window without a screen surface, so that only PaintCompletely paints.
void ShowHidden(QWidget &window);

// Loads the file through the window's own load command, answering its open
// dialog through the dialog seam. false when the load did not complete.
bool LoadThroughDialog(Form1 &window, const std::filesystem::path &file);

// Clicks the window's child button or check box of that object name.
void ClickChild(QWidget &window, const QString &objectName);

// Presses and releases a key on the window's chart, as the user would with
// the chart focused.
void PressChartKey(QWidget &window, QKeyCombination key);

// Moves the mouse pointer over the window's chart to a fraction of the
// plot's width, halfway down, as a hand would.
void HoverChart(QWidget &window, double fraction);

} // namespace bench
