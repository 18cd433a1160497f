#pragma once

#include <QList>
#include <QString>

// The chart's mouse and key actions, as the help over the chart lists them.
struct HelpEntry {
    QString action; // the gesture or key
    QString effect;
};

QList<HelpEntry> ChartHelpEntries();

// All entries in one text, for a tool tip or a screen reader.
QString ChartHelpText();

// Over the chart while a drawing or a tool could not get its memory.
QString MemoryShortageText();
