#include "FileDrop.h"

#include <QByteArray>
#include <QMimeData>
#include <QSysInfo>
#include <QUrl>

#include <system_error>

using namespace Qt::Literals::StringLiterals;

std::optional<std::filesystem::path> DroppedLocalFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return std::nullopt;
    const QUrl &url = urls.constFirst();
    const QString host = url.host();
    if (!host.isEmpty() && host != u"localhost"_s && host != QSysInfo::machineHostName())
        return std::nullopt;
    // Decoded from the URL's own percent-encoding rather than by
    // toLocalFile(), which replaces bytes that are not UTF-8.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    // A zero byte would end the name early and open another file.
    if (bytes.isEmpty() || bytes.contains('\0'))
        return std::nullopt;
    std::filesystem::path path(bytes.toStdString());
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return std::nullopt;
    return path;
}
