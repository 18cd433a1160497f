#pragma once

#include <QString>

#include <optional>

QT_BEGIN_NAMESPACE
class QMimeData;
QT_END_NAMESPACE

// The path of the one local file that a drag carries; nullopt for several
// files, a folder, a remote address or anything that is no file at all.
std::optional<QString> DroppedLocalFile(const QMimeData *data);
