#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

// The paints a widget gets from its making on: how many, and the region
// they covered. While holdBack is set it keeps them from the widget, as a
// window manager that has not yet mapped the window does.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget &widget) : m_widget(widget) { widget.installEventFilter(this); }
    PaintSpy(const PaintSpy &) = delete;
    PaintSpy &operator=(const PaintSpy &) = delete;
    ~PaintSpy() override { m_widget.removeEventFilter(this); }

    int paints = 0;
    QRegion painted;
    bool holdBack = false;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        ++paints;
        painted += static_cast<QPaintEvent *>(event)->region();
        return holdBack;
    }

private:
    QWidget &m_widget;
};
