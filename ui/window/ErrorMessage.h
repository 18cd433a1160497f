#pragma once

#include <QString>
#include <QStringList>

#include <logger/LoggerError.h>

class QWidget;
struct DroppedFile;

// The messages the window shows: a file could not be evaluated, memory or
// file descriptors ran short, or a drop was not taken.
class ErrorMessage {
public:
    // "Die Datei ... konnte nicht ausgewertet werden." followed by the reason.
    static QString text(const QString &path, const QString &reason);
    static QString reasonText(logger::LoggerErrorReason reason);
    // The reason's text, or lossyNameReason() where that is what it means.
    static QString reasonText(const logger::LoggerError &error);
    // A missing file whose name holds U+FFFD: most likely a name that was not
    // UTF-8 and lost its bytes on the way, not a file that is gone.
    static QString lossyNameReason();
    static QString outOfMemoryReason();
    // After a failed toggle: the display is the last one that could be shown,
    // and the box named boxText is back to the state that display was made with.
    static QString displayKeptNote(const QString &boxText, bool checked);
    static QString unexpectedReason();
    // A step of the window other than a load that memory did not suffice for.
    static QString outOfMemoryText();

    // The box of outOfMemoryText(); where not even that can be shown, nothing.
    static void showOutOfMemory(QWidget *parent) noexcept;

    // The open dialog refused: the process has too few file descriptors left.
    static QString openDialogRefusedText();
    static void showOpenDialogRefused(QWidget *parent);

    // Why a refused drop is not loaded; also the hint while it is dragged.
    static QString dropRefusalReason(const DroppedFile &drop);
    // A source that offers the file only to be moved or linked.
    static QString copyNotOfferedReason();
    // "Was auf das Fenster gezogen wurde, wird nicht geladen." and the reason.
    static QString dropRefusedText(const QString &reason);
    static void showDropRefusal(QWidget *parent, const QString &reason);

    // The text with break points (U+200B) where a box may wrap it: after
    // each folder separator and within every long run without a space.
    static QString wrappable(const QString &text);

    // A modal warning box naming the file, whole however long, and the reason.
    // Every box here is shown only where it can get the descriptors it needs
    // (DescriptorReserve); else nothing is shown.
    static void show(QWidget *parent, const QString &path, const QString &reason);

    // Test seam: while set, show() appends the text to *sink instead of
    // opening a modal box. nullptr shows boxes again.
    static void setCapture(QStringList *sink);
};
