#pragma once

#include <QtGlobal>

#include <filesystem>
#include <optional>

QT_BEGIN_NAMESPACE
class QMimeData;
QT_END_NAMESPACE

// The path of the one local file that a drag carries, exactly as its URL
// gives it (byte for byte; on Windows as UTF-16 text); nullopt for several files, a folder, a
// remote address, a file of another machine or anything that is no file at all.
std::optional<std::filesystem::path> DroppedLocalFile(const QMimeData *data);
