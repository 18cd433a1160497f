#include "LoggerFixture.h"
#include "WindowFixture.h"

#include "chart/DataChart.h"
#include "window/Form1.h"

#include <QApplication>
#include <QLocale>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The window writes numbers with the separator of the user's system locale,
// which this test sets through the environment before the application starts.
class tst_Form1GermanLocale : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    void init() { QVERIFY(openWindow()); }
    void cleanup() { closeWindow(); }
    void numbersUseDecimalComma();
};

void tst_Form1GermanLocale::numbersUseDecimalComma()
{
    if (QLocale::system().decimalPoint() != u',')
        QSKIP("the system locale did not take the German setting");
    loadThroughDialog(fixture(u"flug.bin"_s, LoggerFixture::loggerBytes(512, 600, 10)));
    QCOMPARE(bar()->panelText(1), u"Interval=10,24ms "_s);
    QCOMPARE(bar()->panelText(2), u"Messzeit=5,24s "_s);
    QCOMPARE(chart()->rowCount(), 512);
    QCOMPARE(chart()->rowLabel(1), u"0,01s"_s);
    QCOMPARE(chart()->rowLabel(100), u"1,02s"_s);
    QVERIFY(bar()->panelText(5).startsWith(u"max_zg="_s));
    QVERIFY(!bar()->panelText(5).contains(u'.'));
}

int main(int argc, char *argv[])
{
    qputenv("LC_ALL", "de_DE.UTF-8");
    QApplication app(argc, argv);
    tst_Form1GermanLocale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_form1_germanlocale.moc"
