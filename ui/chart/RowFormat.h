#pragma once

#include "TimeTicks.h"

#include <QString>

#include <array>

// How the readout and a measured span write a chart's rows: times from the
// sample interval, the columns that are drawn or switched off, and the
// decimals of each column's values. Numbers as NumberText writes them.
struct RowFormat {
    QString separator = QStringLiteral(".");
    // Row r lies at r × sampleInterval seconds; 0 or less: rows are known by
    // their labels alone, or by their record numbers where recordNumbers.
    double sampleInterval = 0;
    bool recordNumbers = false; // a recording of interval 0: its labels all read 0
    bool placeholder = false;   // the design-time grid: values without meaning
    TimeFormat timeFormat = TimeFormat::Seconds;
    bool withHours = false; // on a clock: hours even below one hour
    int timeDecimals = 2;
    std::array<bool, 4> drawn{true, true, true, true};
    // Not drawn: its cells are the zeros of an unchecked box, read as "aus".
    std::array<bool, 4> switchedOff{};
    std::array<int, 4> decimals{2, 2, 2, 2};
    // Of the same values in g: a g is almost ten m/s², so telling the same
    // neighbouring values apart may take a decimal more.
    std::array<int, 4> gravityDecimals{2, 2, 2, 2};

    bool hasTimes() const { return sampleInterval > 0; }
    double timeOf(double row) const { return row * sampleInterval; }
    // "1,23 s", or "1:02:03,45" on a clock.
    QString timeText(double seconds) const;
    // A length of time, "63,45 s", never on a clock, which reads as a time of day.
    QString durationText(double seconds) const;
    // The value of column (from 1) with its decimals, without unit.
    QString valueText(int column, double value) const;
    // The value of column (from 1), given in m/s², in g with its decimals.
    QString gravityText(int column, double value) const;

    // Where the rows have no times, what the time axis, readout and span say.
    static QString untimedText();
    // The design-time grid's values, where a readout or span would tell them.
    static QString placeholderText();

    friend bool operator==(const RowFormat &, const RowFormat &) = default;
};
