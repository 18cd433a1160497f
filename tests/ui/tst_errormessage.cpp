#include "window/ErrorMessage.h"

#include <QApplication>
#include <QMessageBox>
#include <QSet>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(logger::LoggerErrorReason)

class tst_ErrorMessage : public QObject {
    Q_OBJECT

private slots:
    void showsWarningBox();
    void reasonsAreDistinct();
    void sizeLimitAsPeopleReadIt();
    void lossyNameIsNotCalledMissing_data();
    void lossyNameIsNotCalledMissing();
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
    const QList<LoggerErrorReason> reasons{
        LoggerErrorReason::Missing,    LoggerErrorReason::NoPermission,
        LoggerErrorReason::CannotOpen, LoggerErrorReason::CannotRead,
        LoggerErrorReason::Directory,  LoggerErrorReason::SpecialFile,
        LoggerErrorReason::TooShort,   LoggerErrorReason::TooLarge};
    for (const LoggerErrorReason reason : reasons)
        texts.insert(ErrorMessage::reasonText(reason));
    texts.insert(ErrorMessage::lossyNameReason());
    texts.insert(ErrorMessage::outOfMemoryReason());
    texts.insert(ErrorMessage::unexpectedReason());
    QCOMPARE(texts.size(), reasons.size() + 3);
    QVERIFY(!texts.contains(QString()));
}

void tst_ErrorMessage::sizeLimitAsPeopleReadIt()
{
    const QString reason = ErrorMessage::reasonText(logger::LoggerErrorReason::TooLarge);
    QVERIFY2(reason.contains(u"größer als 4 MiB;"_s), qPrintable(reason));
}

void tst_ErrorMessage::lossyNameIsNotCalledMissing_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<logger::LoggerErrorReason>("reason");
    QTest::addColumn<bool>("lossy");
    using logger::LoggerErrorReason;
    QTest::newRow("missing, replacement character")
        << QByteArray("/tmp/bad\xEF\xBF\xBD.bin") << LoggerErrorReason::Missing << true;
    // The exact bytes were tried: this file is really gone.
    QTest::newRow("missing, bytes that are not UTF-8")
        << QByteArray("/tmp/bad\xFF\xFE.bin") << LoggerErrorReason::Missing << false;
    QTest::newRow("missing, plain name")
        << QByteArray("/tmp/a.bin") << LoggerErrorReason::Missing << false;
    QTest::newRow("directory, replacement character")
        << QByteArray("/tmp/\xEF\xBF\xBD") << LoggerErrorReason::Directory << false;
}

void tst_ErrorMessage::lossyNameIsNotCalledMissing()
{
    QFETCH(QByteArray, path);
    QFETCH(logger::LoggerErrorReason, reason);
    QFETCH(bool, lossy);
#ifdef Q_OS_WIN
    // Names are UTF-16 text there, which loses nothing on its way.
    lossy = false;
#endif
    const logger::LoggerError error(reason, path.toStdString());
    QCOMPARE(ErrorMessage::reasonText(error),
             lossy ? ErrorMessage::lossyNameReason() : ErrorMessage::reasonText(reason));
}

QTEST_MAIN(tst_ErrorMessage)
#include "tst_errormessage.moc"
