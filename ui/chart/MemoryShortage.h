#pragma once

#include <QtGlobal>

#include <new>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

// Qt passes no exception through its event loop: whatever the chart runs for
// an event, a key or a signal goes through these, so that an allocation that
// fails ends that action there, and the chart keeps what it shows and says
// that memory ran short (DataChart), once until a drawing succeeds again.
void NoteMemoryShortage(QWidget *chart) noexcept;

template <class Action>
void RunOrNoteShortage(QWidget *chart, Action &&action) noexcept
{
    try {
        action();
    } catch (const std::bad_alloc &) {
        NoteMemoryShortage(chart);
    }
}

// For an event filter: an event whose handling ran short counts as taken.
template <class Action>
bool FilterOrNoteShortage(QWidget *chart, Action &&action) noexcept
{
    try {
        return action();
    } catch (const std::bad_alloc &) {
        NoteMemoryShortage(chart);
        return true;
    }
}
