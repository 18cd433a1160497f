#include "window/ErrorMessage.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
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
    void sizeLimitAsPeopleReadIt_data();
    void sizeLimitAsPeopleReadIt();
    void longPathIsShownWhole_data();
    void longPathIsShownWhole();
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
    QCOMPARE(QString(text).remove(QChar(0x200B)), ErrorMessage::text(path, reason));
    QVERIFY(text.contains(ErrorMessage::wrappable(path)));
    QVERIFY(text.contains(reason));
}

void tst_ErrorMessage::reasonsAreDistinct()
{
    using logger::LoggerErrorReason;
    QSet<QString> texts;
    const QList<LoggerErrorReason> reasons{
        LoggerErrorReason::Missing,     LoggerErrorReason::NoPermission,
        LoggerErrorReason::CannotOpen,  LoggerErrorReason::CannotRead,
        LoggerErrorReason::Directory,   LoggerErrorReason::CharacterDevice,
        LoggerErrorReason::BlockDevice, LoggerErrorReason::Pipe,
        LoggerErrorReason::Socket,      LoggerErrorReason::SpecialFile,
        LoggerErrorReason::TooShort,    LoggerErrorReason::TooLarge,
        LoggerErrorReason::NameTooLong, LoggerErrorReason::TooManyOpenFiles};
    for (const LoggerErrorReason reason : reasons)
        texts.insert(ErrorMessage::reasonText(reason));
    texts.insert(ErrorMessage::lossyNameReason());
    texts.insert(ErrorMessage::outOfMemoryReason());
    texts.insert(ErrorMessage::unexpectedReason());
    QCOMPARE(texts.size(), reasons.size() + 3);
    QVERIFY(!texts.contains(QString()));
}

void tst_ErrorMessage::sizeLimitAsPeopleReadIt_data()
{
    QTest::addColumn<QString>("locale");
    // Arabic and Persian write digits of their own; the window never does.
    for (const char *name : {"de_DE", "en_US", "ar_EG", "fa_IR"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_ErrorMessage::sizeLimitAsPeopleReadIt()
{
    QFETCH(QString, locale);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const QString reason = ErrorMessage::reasonText(logger::LoggerErrorReason::TooLarge);
    QLocale::setDefault(before);
    QVERIFY2(reason.contains(u"größer als 4 MiB;"_s), qPrintable(reason));
}

void tst_ErrorMessage::longPathIsShownWhole_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("one long name") << u"/tmp/"_s + QString(250, u'n') + u".bin"_s;
    QTest::newRow("deep folders") << QString(u"/Aufnahmen"_s).repeated(60) + u"/ride.bin"_s;
    QTest::newRow("long name with umlauts")
        << u"/home/anna/"_s + QString(u"Fahrtüberdiebrücke"_s).repeated(12) + u".bin"_s;
}

// Every line of the box's text fits its label: nothing of the name is cut.
void tst_ErrorMessage::longPathIsShownWhole()
{
    QFETCH(QString, path);
    const QString reason = ErrorMessage::reasonText(logger::LoggerErrorReason::NameTooLong);
    QString text;
    int overflow = -1;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        auto *label = box ? box->findChild<QLabel *>(u"qt_msgbox_label"_s) : nullptr;
        if (!label || !label->isVisible())
            return;
        text = label->text();
        const QRect room = label->contentsRect();
        const QRect needed = label->fontMetrics().boundingRect(
            QRect(0, 0, room.width(), 100000), Qt::TextWordWrap | label->alignment(), text);
        overflow = needed.width() - room.width();
        box->close();
    });
    poll.start(10);
    ErrorMessage::show(nullptr, path, reason);

    QCOMPARE(QString(text).remove(QChar(0x200B)), ErrorMessage::text(path, reason));
    QVERIFY2(overflow <= 0, qPrintable(QString::number(overflow)));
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
