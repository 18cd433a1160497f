#pragma once

#include <QString>
#include <QWidget>

#include <array>

class QLabel;
class StatusPanel;

// A status bar of five text panels, numbered 1 to 5 from the left. Each panel
// is at least one inch wide and grows to fit its text where the bar has room;
// a text that does not fit is elided, and its panel's tooltip shows it whole.
class StatusPanelBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int PanelCount = 5;
    static constexpr int DesignHeightTwips = 375;
    static constexpr int PanelMinWidthTwips = 1440;

    explicit StatusPanelBar(QWidget *parent = nullptr);

    // n from 1 to PanelCount; other numbers are ignored (setPanelText) or give
    // an empty text (panelText).
    void setPanelText(int n, const QString &text);
    QString panelText(int n) const;

    QLabel *panel(int n) const; // nullptr outside 1..PanelCount
    // Room for every panel at its least width.
    int leastWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int PanelSpacing = 2; // pixels between two panels

    void placePanels();

    std::array<StatusPanel *, PanelCount> m_panels{};
};
