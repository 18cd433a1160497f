#include "StatusPanelBar.h"

#include "Twips.h"

#include <QFont>
#include <QLabel>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

StatusPanelBar::StatusPanelBar(QWidget *parent) : QWidget(parent)
{
    // Where the font is missing the font database substitutes a sans serif.
    QFont font(u"MS Sans Serif"_s, 12, QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    setFixedHeight(Twips::toPixelsY(DesignHeightTwips, *this));
    setAccessibleName(u"Statusleiste"_s);

    for (int n = 1; n <= PanelCount; ++n) {
        auto *label = new QLabel(this);
        label->setObjectName(u"panel%1"_s.arg(n));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        label->setIndent(2); // a framed label would indent by half an "x"
        label->setMinimumWidth(Twips::toPixelsX(PanelMinWidthTwips, *this));
        label->setAccessibleDescription(u"Statusfeld %1"_s.arg(n));
        panels[static_cast<std::size_t>(n - 1)] = label;
    }
    placePanels();
}

void StatusPanelBar::placePanels()
{
    // Each panel as wide as its text, left to right. In a bar narrower than
    // all of them the last ones run past its edge, rather than every text
    // being squeezed.
    int left = 0;
    for (QLabel *label : panels) {
        const int width = std::max(label->minimumWidth(), label->sizeHint().width());
        label->setGeometry(left, 0, width, height());
        left += width + PanelSpacing;
    }
}

QLabel *StatusPanelBar::panel(int n) const
{
    if (n < 1 || n > PanelCount)
        return nullptr;
    return panels[static_cast<std::size_t>(n - 1)];
}

void StatusPanelBar::setPanelText(int n, const QString &text)
{
    if (QLabel *label = panel(n)) {
        label->setText(text);
        placePanels();
    }
}

QString StatusPanelBar::panelText(int n) const
{
    const QLabel *label = panel(n);
    return label ? label->text() : QString();
}
