#include "DropHint.h"

#include "chart/TipBox.h"

#include <QPainter>

using namespace Qt::Literals::StringLiterals;

DropHint::DropHint(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"dropHint"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

QString DropHint::takesText(const QString &fileName)
{
    return u"Loslassen lädt \u201E%1\u201C."_s.arg(fileName);
}

QString DropHint::refusesText(const QString &reason)
{
    return u"Wird nicht geladen.\n"_s + reason;
}

void DropHint::showOver(const QRect &area, const QString &text, bool takesIt)
{
    m_text = text;
    m_takesIt = takesIt;
    setGeometry(area);
    setAccessibleName(text);
    raise();
    show();
    update();
}

void DropHint::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Larger than the chart's texts: it is read while the hand is busy.
    QFont font = painter.font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    painter.setFont(font);
    // The selection colour where the file is taken, a plain grey where not.
    QColor tint = m_takesIt ? palette().color(QPalette::Highlight) : QColor(Qt::gray);
    constexpr int frameWidth = 4;
    painter.setPen(QPen(tint, frameWidth));
    tint.setAlpha(40);
    painter.setBrush(tint);
    painter.drawRect(
        rect().adjusted(frameWidth / 2, frameWidth / 2, -frameWidth / 2, -frameWidth / 2));

    constexpr int margin = 12;
    const QRect room = rect().adjusted(4 * margin, margin, -4 * margin, -margin);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    const QRect textRect = painter.fontMetrics()
                               .boundingRect(room, flags, m_text)
                               .adjusted(-margin, -margin / 2, margin, margin / 2);
    PaintTipBox(painter, textRect, palette());
    painter.drawText(textRect, flags, m_text);
}
