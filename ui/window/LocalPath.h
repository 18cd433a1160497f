#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QUrl>

#include <filesystem>
#include <optional>
#include <string_view>

// A file's path as the file system holds it. On Windows that is UTF-16 text,
// which a QString holds as it is. Elsewhere it is bytes, which need not be
// UTF-8: text from the toolkit (the open dialog's answer) becomes the bytes
// the toolkit would open; shown as text, bytes that are not UTF-8 become
// U+FFFD.
inline std::filesystem::path LocalPathFromText(const QString &text)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(text).toStdWString();
#else
    return QFile::encodeName(text).toStdString();
#endif
}

inline QString LocalPathText(const std::filesystem::path &path)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

// The path that a local file's URL names; nullopt for an empty name or one
// with a zero in it, which would end the name early and open another file.
inline std::optional<std::filesystem::path> LocalPathFromFileUrl(const QUrl &url)
{
#ifdef Q_OS_WIN
    const QString text = url.toLocalFile();
    if (text.isEmpty() || text.contains(QChar(u'\0')))
        return std::nullopt;
    return LocalPathFromText(text);
#else
    // Decoded from the URL's own percent-encoding rather than by
    // toLocalFile(), which replaces bytes that are not UTF-8.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (bytes.isEmpty() || bytes.contains('\0'))
        return std::nullopt;
    return std::filesystem::path(bytes.toStdString());
#endif
}

// Whether the name may have lost bytes on its way through text: one that is
// not UTF-8 comes back from the open dialog with U+FFFD in their place, and
// no such file is found. Names on Windows are text and lose nothing.
inline bool MayHaveLostBytes(const std::filesystem::path &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    constexpr std::string_view replacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8
    return path.native().find(replacement) != std::string::npos;
#endif
}
