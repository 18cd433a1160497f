#include "LoggerBytes.h"
#include "WindowFixture.h"

#include "chart/DataChart.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// What assistive technology reads of the window with examples/ride.bin
// loaded, and after a toggle: the caption and the five status texts, through
// the interfaces that Qt's platform bridges (AT-SPI, UI Automation) read.
// They must be the texts the end-to-end test reads through AT-SPI on Linux
// (tests/e2e/ride-status.txt). Each row runs under a system locale of its
// separator; tests/e2e/run_e2e_wine.sh runs both on Wine's windows platform.
class tst_AccessibleTexts : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    void init() { QVERIFY(openWindow()); }
    void cleanup() { QVERIFY(closeWindow().isEmpty()); }
    void captionAndStatusTexts_data();
    void captionAndStatusTexts();
};

namespace {

QAccessibleInterface *findByRole(QAccessibleInterface *node, QAccessible::Role role)
{
    if (node->role() == role)
        return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface *found = findByRole(node->child(i), role))
            return found;
    }
    return nullptr;
}

// The caption, then the texts of the status bar's panels from the left.
QStringList readAloud(QWidget *window)
{
    QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(window);
    QStringList read{frame->text(QAccessible::Name)};
    if (QAccessibleInterface *bar = findByRole(frame, QAccessible::StatusBar)) {
        for (int i = 0; i < bar->childCount(); ++i) {
            if (bar->child(i)->role() == QAccessible::StaticText)
                read << bar->child(i)->text(QAccessible::Name);
        }
    }
    return read;
}

// The texts with a point, one a line (each ends with its blank).
QStringList pointTexts()
{
    QFile file(u":/ride-status.txt"_s);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("no ride-status.txt among the resources");
    QStringList texts = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    texts.removeIf([](const QString &line) { return line.startsWith(u'#'); });
    return texts;
}

} // namespace

void tst_AccessibleTexts::captionAndStatusTexts_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::newRow("point") << QChar(u'.');
    QTest::newRow("comma") << QChar(u',');
}

void tst_AccessibleTexts::captionAndStatusTexts()
{
    QFETCH(QChar, separator);
    if (QLocale::system().decimalPoint() != separator)
        QSKIP(qPrintable(u"the system locale (%1) writes decimals with '%2'"_s.arg(
            QLocale::system().name(), QLocale::system().decimalPoint())));
    // The texts' only points are decimal separators.
    QStringList expected = pointTexts();
    QCOMPARE(expected.size(), StatusPanelBar::PanelCount);
    for (QString &text : expected)
        text.replace(u'.', separator);

    const std::vector<std::uint8_t> ride = logger::test::LoggerBytes(
        logger::test::ExampleRideIntervalCode, logger::test::ExampleRide());
    const QString path = fixture(u"Fahrt [1] ä.bin"_s,
                                 QByteArray(reinterpret_cast<const char *>(ride.data()),
                                            static_cast<qsizetype>(ride.size())));
    expected.prepend(u" ["_s + path + u"]"_s);

    QCOMPARE(readAloud(form.get()), QStringList{u"Form1"_s} + QStringList(5, QString()));
    loadThroughDialog(path);
    QCOMPARE(readAloud(form.get()), expected);

    // The height column falls to zero: the file was read again; the texts
    // do not depend on the boxes.
    clickBox(u"chkh"_s);
    for (int row = 1; row <= chart()->rowCount(); ++row)
        QCOMPARE(chart()->cellValue(row, 4).value_or(-1), 0.0);
    QCOMPARE(readAloud(form.get()), expected);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    tst_AccessibleTexts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accessibletexts.moc"
