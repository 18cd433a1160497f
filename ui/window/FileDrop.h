#pragma once

#include <QString>
#include <QtGlobal>

#include <filesystem>
#include <optional>

QT_BEGIN_NAMESPACE
class QMimeData;
QT_END_NAMESPACE

// Why the window does not take what is dropped on it.
enum class DropRefusal {
    SeveralFiles,     // more than one address
    NotOnThisMachine, // a remote address, or a file of another machine
    NoFileName,       // an empty name, or one with a zero in it
    Folder,
};

// What a drag of addresses carries: the path of the one local file, exactly
// as its URL gives it (byte for byte; on Windows as UTF-16 text), or why it
// is refused.
struct DroppedFile {
    std::filesystem::path path; // empty where refused, but for a folder
    std::optional<DropRefusal> refusal;
    qsizetype count = 0; // addresses in all
    QString address;     // the first one, as the user would read it
};

// nullopt for a drag without addresses (text, a picture): no file was meant.
std::optional<DroppedFile> ExamineDrop(const QMimeData *data);
