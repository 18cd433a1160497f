#pragma once

#include "VisibleRange.h"

#include <QRect>
#include <QString>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

// What assistive technology reads of a chart widget, and all it reads: the
// widget is a chart whose name and description are its accessible ones; its
// children are the legend's entries, check boxes that hide or show their
// series, and the overview of the recording, a scroll bar whose value is the
// first row in view. A widget that is one of these is found by its type.
class AccessibleChart {
public:
    virtual int rowCount() const = 0;
    virtual RowRange visibleRows() const = 0;
    // The same number of rows in view, from this one on.
    virtual void setFirstVisibleRow(int row) = 0;
    virtual QString columnLabel(int column) const = 0; // from 1
    virtual QString legendEntryText(int column) const = 0;
    virtual bool isColumnShown(int column) const = 0;
    virtual void setColumnShown(int column, bool shown) = 0;
    // In the widget's coordinates; empty where there is none.
    virtual QRect legendEntryRect(int column) const = 0;
    virtual QRect overviewRect() const = 0;

protected:
    ~AccessibleChart() = default;
};

void InstallChartAccessibility();

// Tells assistive technology of changes it cannot see for itself.
void AnnounceColumnShown(QWidget *chart, int column);
void AnnounceViewMoved(QWidget *chart);
