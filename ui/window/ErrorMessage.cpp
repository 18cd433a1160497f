#include "ErrorMessage.h"

#include <QMessageBox>
#include <QStringList>

#include <logger/LoggerFile.h>

using namespace Qt::Literals::StringLiterals;

namespace {
QStringList *capture = nullptr;
}

QString ErrorMessage::text(const QString &path, const QString &reason)
{
    return u"Die Datei \u201E%1\u201C konnte nicht ausgewertet werden.\n\n%2"_s.arg(path, reason);
}

QString ErrorMessage::reasonText(logger::LoggerErrorReason reason)
{
    using logger::LoggerErrorReason;
    switch (reason) {
    case LoggerErrorReason::CannotOpen:
        return u"Sie lässt sich nicht öffnen: Sie fehlt, oder der Zugriff ist nicht erlaubt."_s;
    case LoggerErrorReason::CannotRead:
        return u"Sie ließ sich öffnen, aber nicht lesen."_s;
    case LoggerErrorReason::NotRegularFile:
        return u"Sie ist keine gewöhnliche Datei, sondern zum Beispiel ein Ordner oder ein Gerät."_s;
    case LoggerErrorReason::TooShort:
        return u"Sie ist kürzer als 4 Bytes und hat damit nicht einmal einen Kopf."_s;
    case LoggerErrorReason::TooLarge:
        return u"Sie ist größer als %1 Bytes; so große Dateien werden nicht ausgewertet."_s.arg(
            logger::MaxFileSize);
    }
    return unexpectedReason();
}

QString ErrorMessage::outOfMemoryReason()
{
    return u"Für die Auswertung reicht der Arbeitsspeicher nicht."_s;
}

QString ErrorMessage::unexpectedReason()
{
    return u"Bei der Auswertung ist ein unerwarteter Fehler aufgetreten."_s;
}

void ErrorMessage::show(QWidget *parent, const QString &path, const QString &reason)
{
    const QString message = text(path, reason);
    if (capture) {
        capture->append(message);
        return;
    }
    QMessageBox::warning(parent, u"Auswertung fehlgeschlagen"_s, message);
}

void ErrorMessage::setCapture(QStringList *sink)
{
    capture = sink;
}
