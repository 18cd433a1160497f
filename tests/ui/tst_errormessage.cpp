#include "window/ErrorMessage.h"

#include <QApplication>
#include <QMessageBox>
#include <QSet>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

class tst_ErrorMessage : public QObject {
    Q_OBJECT

private slots:
    void showsWarningBox();
    void reasonsAreDistinct();
};

void tst_ErrorMessage::showsWarningBox()
{
    const QString path = u"/home/anna/Flüge [2]/ride.bin"_s;
    const QString reason = ErrorMessage::reasonText(logger::LoggerErrorReason::TooShort);
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->close();
        }
    });
    poll.start(10);
    ErrorMessage::show(nullptr, path, reason);

    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(title, u"Auswertung fehlgeschlagen"_s);
    QCOMPARE(text, ErrorMessage::text(path, reason));
    QVERIFY(text.contains(path));
    QVERIFY(text.contains(reason));
}

void tst_ErrorMessage::reasonsAreDistinct()
{
    using logger::LoggerErrorReason;
    QSet<QString> texts;
    for (const LoggerErrorReason reason :
         {LoggerErrorReason::CannotOpen, LoggerErrorReason::CannotRead,
          LoggerErrorReason::NotRegularFile, LoggerErrorReason::TooShort,
          LoggerErrorReason::TooLarge})
        texts.insert(ErrorMessage::reasonText(reason));
    texts.insert(ErrorMessage::outOfMemoryReason());
    texts.insert(ErrorMessage::unexpectedReason());
    QCOMPARE(texts.size(), 7);
    QVERIFY(!texts.contains(QString()));
}

QTEST_MAIN(tst_ErrorMessage)
#include "tst_errormessage.moc"
