#include "StatusPanelBar.h"

#include "Twips.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QStaticText>
#include <QTransform>
#include <QtMath>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

// A framed label that keeps its whole text (for tooltips and screen readers)
// and draws it elided where the panel is too narrow.
class StatusPanel : public QLabel {
public:
    explicit StatusPanel(QWidget *parent) : QLabel(parent) {}

    // The width that shows the whole text.
    int wholeTextWidth() const
    {
        return textRect().left() + (width() - contentsRect().right() - 1) + margin() + textWidth();
    }
    bool showsWholeText() const { return width() >= wholeTextWidth(); }

protected:
    // The text as the style draws a label's, left-aligned and centred in
    // height, to the same pixels, from a layout kept with the elided text.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        drawFrame(&painter);
        const QRect area = textRect();
        const QStaticText &shown = shownText(area.width());
        if (shown.text().isEmpty())
            return;
        painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
        const QFontMetricsF metrics(font());
        const qreal top = area.top() + (area.height() - (metrics.ascent() + metrics.descent())) / 2;
        painter.drawStaticText(QPointF(area.left(), top), shown);
    }

private:
    // What the layout of the text depends on besides the room for it.
    struct LaidOut {
        QString text;
        QFont font;
        int dpi = 0;
        friend bool operator==(const LaidOut &, const LaidOut &) = default;
    };
    LaidOut laidOutNow() const { return {text(), font(), logicalDpiX()}; }

    // Where QLabel puts a left-aligned text: inside frame, margin and indent.
    QRect textRect() const
    {
        QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        area.setLeft(area.left() + std::max(indent(), 0));
        return area;
    }

    // Measured, elided and laid out once per text, font and room, not at
    // every text set and every paint of the window (benchmarks Show and
    // Zoom).
    int textWidth() const
    {
        if (m_measuredFor != laidOutNow()) {
            m_measuredFor = laidOutNow();
            m_textWidth = qCeil(QFontMetricsF(font()).horizontalAdvance(text()));
        }
        return m_textWidth;
    }
    const QStaticText &shownText(int width) const
    {
        if (m_elidedFor != laidOutNow() || m_elidedWidth != width) {
            m_elidedFor = laidOutNow();
            m_elidedWidth = width;
            m_elided.setText(fontMetrics().elidedText(text(), Qt::ElideRight, width));
            m_elided.setTextFormat(Qt::PlainText);
            m_elided.prepare(QTransform(), font());
        }
        return m_elided;
    }

    mutable LaidOut m_measuredFor;
    mutable int m_textWidth = 0;
    mutable LaidOut m_elidedFor;
    mutable int m_elidedWidth = -1;
    mutable QStaticText m_elided;
};

namespace {

// Each panel as wide as it wants, down to the minimum: where the sum is too
// wide, the widest panels give way first, so the most texts stay whole.
std::array<int, StatusPanelBar::PanelCount>
panelWidths(const std::array<int, StatusPanelBar::PanelCount> &wanted, int minimum, int available)
{
    std::array<int, StatusPanelBar::PanelCount> sorted = wanted;
    std::sort(sorted.begin(), sorted.end());
    int cap = sorted.back();
    int rest = available;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const int others = static_cast<int>(sorted.size() - i);
        if (sorted[i] * others > rest) {
            cap = std::max(minimum, rest / others);
            break;
        }
        rest -= sorted[i];
    }
    std::array<int, StatusPanelBar::PanelCount> widths{};
    std::transform(wanted.begin(), wanted.end(), widths.begin(),
                   [cap](int width) { return std::min(width, cap); });
    return widths;
}

} // namespace

StatusPanelBar::StatusPanelBar(QWidget *parent) : QWidget(parent)
{
    // Where the font is missing the font database substitutes a sans serif.
    QFont font(u"MS Sans Serif"_s, 12, QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    // The window's resize rule reads this height: it never changes.
    setFixedHeight(Twips::toPixelsY(DesignHeightTwips, *this));
    setAccessibleName(u"Statusleiste"_s);

    for (int n = 1; n <= PanelCount; ++n) {
        auto *label = new StatusPanel(this);
        label->setObjectName(u"panel%1"_s.arg(n));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        label->setIndent(2); // a framed label would indent by half an "x"
        label->setAccessibleDescription(u"Statusfeld %1"_s.arg(n));
        m_panels[static_cast<std::size_t>(n - 1)] = label;
    }
    placePanels();
}

void StatusPanelBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanels();
}

void StatusPanelBar::placePanels()
{
    const int minimum = Twips::toPixelsX(PanelMinWidthTwips, *this);
    std::array<int, PanelCount> wanted{};
    for (std::size_t i = 0; i < m_panels.size(); ++i)
        wanted[i] = std::max(minimum, m_panels[i]->wholeTextWidth());
    const std::array<int, PanelCount> widths =
        panelWidths(wanted, minimum, width() - (PanelCount - 1) * PanelSpacing);

    // Below five minimum widths the last panels lie past the bar's edge; the
    // one across it ends at the edge, so that its text is elided, not cut.
    int left = 0;
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        StatusPanel *panel = m_panels[i];
        const bool acrossEdge = left < width() && left + widths[i] > width();
        panel->setGeometry(left, 0, acrossEdge ? width() - left : widths[i], height());
        panel->setToolTip(panel->showsWholeText() ? QString() : panel->text());
        left += widths[i] + PanelSpacing;
    }
}

int StatusPanelBar::leastWidth() const
{
    return PanelCount * Twips::toPixelsX(PanelMinWidthTwips, *this)
           + (PanelCount - 1) * PanelSpacing;
}

QLabel *StatusPanelBar::panel(int n) const
{
    if (n < 1 || n > PanelCount)
        return nullptr;
    return m_panels[static_cast<std::size_t>(n - 1)];
}

void StatusPanelBar::setPanelText(int n, const QString &text)
{
    if (n < 1 || n > PanelCount)
        return;
    m_panels[static_cast<std::size_t>(n - 1)]->setText(text);
    placePanels();
}

QString StatusPanelBar::panelText(int n) const
{
    const QLabel *label = panel(n);
    return label ? label->text() : QString();
}
