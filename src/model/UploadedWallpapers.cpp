#include "model/UploadedWallpapers.h"

#include "model/PictureFileReader.h"

#include <QVariant>

namespace UploadedWallpapers {

QStringList storedPaths(QSettings *settings)
{
    if (!settings)
        return {};
    const QVariant value = settings->value(QLatin1String(pathsKey));
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString path = value.toString();
        if (path.isEmpty())
            return {};
        return {path};
    }
    case QMetaType::QStringList:
        return value.toStringList();
    case QMetaType::QVariantList: {
        QStringList paths;
        for (const QVariant &element : value.toList()) {
            if (element.typeId() != QMetaType::QString)
                return {};
            paths.append(element.toString());
        }
        return paths;
    }
    default:
        return {};
    }
}

void savePaths(QSettings *settings, const QStringList &paths)
{
    if (!settings)
        return;
    settings->setValue(QLatin1String(pathsKey), paths);
    settings->sync();
}

QList<UploadedWallpaper> load(QSettings *settings)
{
    QList<UploadedWallpaper> entries;
    for (const QString &path : storedPaths(settings)) {
        const QImage image = PictureFileReader::read(path);
        if (image.isNull())
            continue;
        entries.append(UploadedWallpaper::make(path, image));
    }
    return entries;
}

QList<UploadedWallpaper> add(QSettings *settings, const QList<UploadedWallpaper> &current,
                             const QImage &image, const QString &path,
                             const std::function<void(const QList<UploadedWallpaper> &)> &assign)
{
    const UploadedWallpaper entry = UploadedWallpaper::make(path, image);
    auto publish = [&](const QList<UploadedWallpaper> &list) {
        if (assign)
            assign(list);
    };

    QList<UploadedWallpaper> list = current;
    list.removeIf([&](const UploadedWallpaper &existing) { return existing.path == path; });
    publish(list);

    list.prepend(entry);
    publish(list);

    if (list.size() > maximumCount)
        list.erase(list.begin() + maximumCount, list.end());
    publish(list);

    QStringList paths;
    for (const UploadedWallpaper &kept : list)
        paths.append(kept.path);
    savePaths(settings, paths);
    return list;
}

} // namespace UploadedWallpapers
