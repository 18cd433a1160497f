#pragma once

#include <QString>
#include <QWidget>

// Laid over the chart while a file is dragged over the window: a tinted
// frame and a line that says whether letting go loads the file, or why not.
// It lets every mouse event through to what lies below.
class DropHint : public QWidget {
    Q_OBJECT

public:
    explicit DropHint(QWidget *parent);

    // Over `area` of the parent, raised above its siblings.
    void showOver(const QRect &area, const QString &text, bool takesIt);
    QString text() const { return m_text; }
    bool takesIt() const { return m_takesIt; }

    static QString takesText(const QString &fileName);
    static QString refusesText(const QString &reason);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_takesIt = false;
};
