#pragma once

#include <QtGlobal>

#include <filesystem>
#include <optional>

QT_BEGIN_NAMESPACE
class QMimeData;
QT_END_NAMESPACE

// The path of the one local file that a drag carries, byte for byte as its
// URL gives it; nullopt for several files, a folder, a remote address, a
// file of another machine or anything that is no file at all.
std::optional<std::filesystem::path> DroppedLocalFile(const QMimeData *data);
