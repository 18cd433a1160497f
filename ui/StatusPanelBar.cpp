#include "StatusPanelBar.h"

#include "Twips.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

StatusPanelBar::StatusPanelBar(QWidget *parent)
    : QWidget(parent)
{
    // Where the font is missing the font database substitutes a sans serif.
    QFont font(u"MS Sans Serif"_s, 12, QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    setFixedHeight(Twips::toPixelsY(DesignHeightTwips, *this));
    setAccessibleName(u"Statusleiste"_s);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int n = 1; n <= PanelCount; ++n) {
        auto *label = new QLabel(this);
        label->setObjectName(u"panel%1"_s.arg(n));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(Twips::toPixelsX(PanelMinWidthTwips, *this));
        // Fixed: the layout gives the text's width, never less than the minimum.
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        label->setAccessibleDescription(u"Statusfeld %1"_s.arg(n));
        layout->addWidget(label);
        panels[static_cast<std::size_t>(n - 1)] = label;
    }
    layout->addStretch(1);
}

QLabel *StatusPanelBar::panel(int n) const
{
    if (n < 1 || n > PanelCount)
        return nullptr;
    return panels[static_cast<std::size_t>(n - 1)];
}

void StatusPanelBar::setPanelText(int n, const QString &text)
{
    if (QLabel *label = panel(n))
        label->setText(text);
}

QString StatusPanelBar::panelText(int n) const
{
    const QLabel *label = panel(n);
    return label ? label->text() : QString();
}
