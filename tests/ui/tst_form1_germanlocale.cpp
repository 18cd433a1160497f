#include "LoggerFixture.h"

#include "chart/DataChart.h"
#include "window/Form1.h"
#include "window/OpenFileDialog.h"
#include "window/StatusPanelBar.h"

#include <QApplication>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The window writes numbers with the separator of the user's system locale,
// which this test sets through the environment before the application starts.
class tst_Form1GermanLocale : public QObject {
    Q_OBJECT

private slots:
    void numbersUseDecimalComma();
};

void tst_Form1GermanLocale::numbersUseDecimalComma()
{
    if (QLocale::system().decimalPoint() != u',')
        QSKIP("the system locale did not take the German setting");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"flug.bin"_s);
    QVERIFY(LoggerFixture::writeFile(path, LoggerFixture::loggerBytes(512, 600, 10)));

    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    OpenFileDialog::setNextAnswer(path);
    QTest::mouseClick(form.findChild<QPushButton *>(u"Command1"_s), Qt::LeftButton);

    auto *bar = form.findChild<StatusPanelBar *>(u"bar"_s);
    auto *chart = form.findChild<DataChart *>(u"chart"_s);
    QCOMPARE(bar->panelText(1), u"Interval=10,24ms "_s);
    QCOMPARE(bar->panelText(2), u"Messzeit=5,24s "_s);
    QCOMPARE(chart->rowCount(), 512);
    QCOMPARE(chart->rowLabel(1), u"0,01s"_s);
    QCOMPARE(chart->rowLabel(100), u"1,02s"_s);
    QVERIFY(bar->panelText(5).startsWith(u"max_zg="_s));
    QVERIFY(!bar->panelText(5).contains(u'.'));
}

int main(int argc, char *argv[])
{
    qputenv("LC_ALL", "de_DE.UTF-8");
    QApplication app(argc, argv);
    tst_Form1GermanLocale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_form1_germanlocale.moc"
