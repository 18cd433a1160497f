#pragma once

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QChartView;
QT_END_NAMESPACE

// What assistive technology reads of a DataChart: its view is a chart, whose
// description is the readout at the pointer, a measured span or how it is
// used (ChartInteraction sets it); its children are the legend entries, check
// boxes that hide or show their series, and the overview of the recording, a
// scroll bar whose value is the first row in view. The frame around the view
// is a grouping.
void InstallChartAccessibility();

// Tells assistive technology of changes it cannot see for itself.
void AnnounceColumnShown(QChartView *view, int column);
void AnnounceViewMoved(QChartView *view);
