#include "FileDrop.h"

#include "LocalPath.h"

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
    std::optional<std::filesystem::path> path = LocalPathFromFileUrl(url);
    std::error_code error;
    if (!path || std::filesystem::is_directory(*path, error))
        return std::nullopt;
    return path;
}
