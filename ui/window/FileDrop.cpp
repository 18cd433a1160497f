#include "FileDrop.h"

#include "LocalPath.h"

#include <QMimeData>
#include <QSysInfo>
#include <QUrl>

#include <system_error>

using namespace Qt::Literals::StringLiterals;

std::optional<DroppedFile> ExamineDrop(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty())
        return std::nullopt;
    const QString address = urls.constFirst().toDisplayString(QUrl::PreferLocalFile);
    const auto refused = [&](DropRefusal why) {
        return DroppedFile{{}, why, urls.size(), address};
    };
    if (urls.size() != 1)
        return refused(DropRefusal::SeveralFiles);
    const QUrl &url = urls.constFirst();
    const QString host = url.host();
    if (!url.isLocalFile()
        || (!host.isEmpty() && host != u"localhost"_s && host != QSysInfo::machineHostName()))
        return refused(DropRefusal::NotOnThisMachine);
    std::optional<std::filesystem::path> path = LocalPathFromFileUrl(url);
    if (!path) // shown encoded: a zero in it would end the text
        return DroppedFile{{}, DropRefusal::NoFileName, 1, url.toString(QUrl::FullyEncoded)};
    std::error_code error;
    if (std::filesystem::is_directory(*path, error))
        return DroppedFile{std::move(*path), DropRefusal::Folder, 1, address};
    return DroppedFile{std::move(*path), std::nullopt, 1, address};
}
