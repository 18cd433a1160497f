#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <filesystem>

// A file's path as the file system holds it: bytes, which need not be UTF-8.
// Text from the toolkit (the open dialog's answer) becomes the bytes the
// toolkit would open; shown as text, bytes that are not UTF-8 become U+FFFD.
inline std::filesystem::path LocalPathFromText(const QString &text)
{
    return QFile::encodeName(text).toStdString();
}

inline QString LocalPathText(const std::filesystem::path &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}
