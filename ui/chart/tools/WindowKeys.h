#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QWidget>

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
    QObject::connect(shortcut, &QAction::triggered, context, slot);
}
