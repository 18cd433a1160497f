#include "ErrorMessage.h"

#include "chart/NumberText.h"
#include "DescriptorReserve.h"
#include "FileDrop.h"
#include "LocalPath.h"

#include <QLocale>
#include <QMessageBox>
#include <QStringList>

#include <new>

#include <logger/LoggerFile.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList *capture = nullptr;

// The box showing `shown`, or in a test `message` alone. A box at the
// descriptor limit gets the reserve's room; where not even that is left, it
// would hang unpainted, and none is shown.
void warn(QWidget *parent, const QString &title, const QString &message, const QString &shown)
{
    if (capture) {
        capture->append(message);
        return;
    }
    const DescriptorReserve::Lent room;
    if (DescriptorReserve::hasRoom(DescriptorReserve::MessageBoxNeeds))
        QMessageBox::warning(parent, title, shown);
}

QString NotRegular(const QString &kind)
{
    return u"Sie ist keine gewöhnliche Datei, sondern %1. Aufzeichnungen werden nur aus "
           u"gewöhnlichen Dateien gelesen."_s.arg(kind);
}

} // namespace

QString ErrorMessage::text(const QString &path, const QString &reason)
{
    return u"Die Datei \u201E%1\u201C konnte nicht ausgewertet werden.\n\n%2"_s.arg(path, reason);
}

QString ErrorMessage::reasonText(logger::LoggerErrorReason reason)
{
    using logger::LoggerErrorReason;
    switch (reason) {
    case LoggerErrorReason::Missing:
        return u"Sie fehlt: Unter diesem Namen gibt es keine Datei."_s;
    case LoggerErrorReason::NoPermission:
        return u"Sie lässt sich nicht lesen: Der Zugriff ist nicht erlaubt."_s;
    case LoggerErrorReason::CannotOpen:
        return u"Sie lässt sich nicht öffnen, zum Beispiel weil eine Verknüpfung "
               u"auf sich selbst zeigt."_s;
    case LoggerErrorReason::CannotRead:
        return u"Sie ließ sich öffnen, aber nicht lesen."_s;
    case LoggerErrorReason::Directory:
        return u"Sie ist ein Ordner, keine Datei."_s;
    case LoggerErrorReason::CharacterDevice:
        return NotRegular(u"ein zeichenorientiertes Gerät, etwa ein Terminal, eine serielle "
                          u"Schnittstelle oder das Nullgerät"_s);
    case LoggerErrorReason::BlockDevice:
        return NotRegular(
            u"ein blockorientiertes Gerät, etwa ein Datenträger oder eine Partition"_s);
    case LoggerErrorReason::Pipe:
        return NotRegular(u"eine benannte Pipe (FIFO)"_s);
    case LoggerErrorReason::Socket:
        return NotRegular(u"ein Socket, über den Programme Daten austauschen"_s);
    case LoggerErrorReason::SpecialFile:
        return NotRegular(u"eine Sonderdatei unbekannter Art"_s);
    case LoggerErrorReason::TooShort:
        return u"Sie ist kürzer als 4 Bytes und hat damit nicht einmal einen vollständigen "
               u"Dateikopf."_s;
    case LoggerErrorReason::TooLarge:
        // In the digits of every other number in the window.
        return u"Sie ist größer als %1 MiB; so große Dateien werden nicht ausgewertet."_s.arg(
            FixedText(static_cast<double>(logger::MaxFileSize) / (1024 * 1024), 0,
                      QLocale().decimalPoint()));
    case LoggerErrorReason::NameTooLong:
        return u"Ihr Name ist zu lang: So lange Namen oder Pfade nimmt das System nicht an."_s;
    case LoggerErrorReason::TooManyOpenFiles:
        return u"Sie lässt sich nicht öffnen: Es sind schon so viele Dateien geöffnet, wie "
               u"das System erlaubt."_s;
    }
    return unexpectedReason();
}

QString ErrorMessage::reasonText(const logger::LoggerError &error)
{
    if (error.reason() == logger::LoggerErrorReason::Missing && MayHaveLostBytes(error.path()))
        return lossyNameReason();
    return reasonText(error.reason());
}

QString ErrorMessage::lossyNameReason()
{
    return u"Unter diesem Namen gibt es keine Datei. Der Name enthält das Ersatzzeichen "
           u"\u201E\uFFFD\u201C: Ein Name, der kein gültiges UTF-8 ist, lässt sich im "
           u"Dialog nicht wählen; ziehen Sie die Datei stattdessen auf das Fenster."_s;
}

QString ErrorMessage::displayKeptNote(const QString &boxText, bool checked)
{
    return u"Die Anzeige zeigt weiter die letzte gelungene Auswertung; \u201E%1\u201C ist darum "
           u"wieder %2."_s.arg(boxText, checked ? u"eingeschaltet"_s : u"ausgeschaltet"_s);
}

QString ErrorMessage::outOfMemoryReason()
{
    return u"Für die Auswertung reicht der Arbeitsspeicher nicht."_s;
}

QString ErrorMessage::unexpectedReason()
{
    return u"Bei der Auswertung ist ein unerwarteter Fehler aufgetreten."_s;
}

QString ErrorMessage::wrappable(const QString &text)
{
    // A zero-width space after each separator and within long names: the
    // box wraps a line only where it may break one, and would clip the rest.
    constexpr qsizetype LongestUnbroken = 24;
    QString wrappable;
    wrappable.reserve(text.size() + text.size() / 8);
    qsizetype unbroken = 0;
    for (const QChar c : text) {
        wrappable.append(c);
        if (c.isSpace()) {
            unbroken = 0;
        } else if (c == u'/' || c == u'\\' || ++unbroken >= LongestUnbroken) {
            // Never inside a surrogate pair.
            if (!c.isHighSurrogate()) {
                wrappable.append(QChar(0x200B));
                unbroken = 0;
            }
        }
    }
    return wrappable;
}

void ErrorMessage::show(QWidget *parent, const QString &path, const QString &reason)
{
    warn(parent, u"Auswertung fehlgeschlagen"_s, text(path, reason), text(wrappable(path), reason));
}

QString ErrorMessage::outOfMemoryText()
{
    return u"Für diesen Schritt reicht der Arbeitsspeicher nicht. Das Fenster zeigt weiter, "
           u"was es zuvor zeigte."_s;
}

void ErrorMessage::showOutOfMemory(QWidget *parent) noexcept
{
    try {
        const QString message = outOfMemoryText();
        warn(parent, u"Zu wenig Arbeitsspeicher"_s, message, message);
    } catch (const std::bad_alloc &) {
    }
}

QString ErrorMessage::openDialogRefusedText()
{
    return u"Der Dialog zum Öffnen lässt sich nicht zeigen: Es sind schon so viele Dateien "
           u"geöffnet, wie das System erlaubt. Das Fenster zeigt weiter, was es zuvor zeigte."_s;
}

void ErrorMessage::showOpenDialogRefused(QWidget *parent)
{
    const QString message = openDialogRefusedText();
    warn(parent, u"Zu viele offene Dateien"_s, message, message);
}

QString ErrorMessage::dropRefusalReason(const DroppedFile &drop)
{
    switch (drop.refusal.value_or(DropRefusal::NoFileName)) {
    case DropRefusal::SeveralFiles:
        return u"Es sind %1 Dateien auf einmal; das Fenster lädt immer nur eine. Ziehen Sie "
               u"eine Datei allein auf das Fenster."_s.arg(drop.count);
    case DropRefusal::NotOnThisMachine:
        return u"\u201E%1\u201C ist keine Datei dieses Rechners; das Fenster liest nur "
               u"Dateien, die hier gespeichert sind."_s.arg(drop.address);
    case DropRefusal::NoFileName:
        return u"\u201E%1\u201C nennt keinen gültigen Dateinamen."_s.arg(drop.address);
    case DropRefusal::Folder:
        return u"\u201E%1\u201C ist ein Ordner, keine Datei."_s.arg(drop.address);
    }
    return unexpectedReason();
}

QString ErrorMessage::copyNotOfferedReason()
{
    return u"Das Programm, aus dem die Datei kommt, bietet sie nur zum Verschieben oder "
           u"Verknüpfen an; das Fenster nimmt Dateien nur als Kopie an."_s;
}

QString ErrorMessage::dropRefusedText(const QString &reason)
{
    return u"Was auf das Fenster gezogen wurde, wird nicht geladen.\n\n%1"_s.arg(reason);
}

void ErrorMessage::showDropRefusal(QWidget *parent, const QString &reason)
{
    const QString message = dropRefusedText(reason);
    warn(parent, u"Ablage abgelehnt"_s, message, wrappable(message));
}

void ErrorMessage::setCapture(QStringList *sink)
{
    capture = sink;
}
