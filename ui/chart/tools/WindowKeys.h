#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QWidget>

#include <type_traits>

#include "chart/MemoryShortage.h"

// Keys that act on the chart wherever the focus is in its window: shortcuts
// of the window, which Qt turns off while a modal dialog is open. slot runs
// while context lives.
template <class Context, class Slot>
void AddWindowKeys(QWidget *chart, const QList<QKeySequence> &keys, const Context *context,
                   Slot slot)
{
    auto *shortcut = new QAction(chart);
    shortcut->setShortcuts(keys);
    shortcut->setShortcutContext(Qt::WindowShortcut);
    chart->addAction(shortcut);
    QObject::connect(shortcut, &QAction::triggered, context, [chart, context, slot] {
        RunOrNoteShortage(chart, [&] {
            if constexpr (std::is_member_function_pointer_v<Slot>)
                (const_cast<Context *>(context)->*slot)();
            else
                slot();
        });
    });
}
