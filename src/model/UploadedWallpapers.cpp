/*
 * Keeps uploaded wallpaper paths in QSettings and turns them into entries with tile-sized
 * pictures. load and loadInBackground read each picture and hand it to entriesOf, which drops
 * paths whose picture is null while the stored list stays unchanged. add builds its entry from an
 * image already in memory, publishes three steps and saves the paths.
 */
#include "model/UploadedWallpapers.h"

#include "model/PictureFileReader.h"

#include <QPromise>
#include <QThreadPool>
#include <QVariant>

#include <vector>

namespace UploadedWallpapers {

QStringList storedPaths(QSettings *settings)
{
    if (!settings)
        return {};
    const QVariant value = settings->value(QLatin1String(pathsKey));
    // An INI file returns a one-element list as a plain string. A variant list with any non-string
    // element, or any other type, reads as empty.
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

namespace {

QImage tilePicture(const QString &path)
{
    return PictureFileReader::readScaledDown(path, PictureFileReader::thumbnailSide);
}

QList<UploadedWallpaper> entriesOf(const QStringList &paths, const std::vector<QImage> &pictures)
{
    QList<UploadedWallpaper> entries;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // A null picture, including the slot a cancelled task leaves, yields no entry; the rest
        // keep the order of paths.
        if (!pictures.at(size_t(i)).isNull())
            entries.append(UploadedWallpaper::make(paths.at(i), pictures.at(size_t(i))));
    }
    return entries;
}

} // namespace

QList<UploadedWallpaper> load(QSettings *settings)
{
    const QStringList paths = storedPaths(settings);
    std::vector<QImage> pictures;
    for (const QString &path : paths)
        pictures.push_back(tilePicture(path));
    return entriesOf(paths, pictures);
}

QFuture<QList<UploadedWallpaper>> loadInBackground(const QStringList &paths, QThreadPool *pool,
                                                   std::shared_ptr<std::atomic_bool> cancelled)
{
    // Each file is read by its own task into its own slot; the last task to
    // end hands the list over.
    struct Shared
    {
        QPromise<QList<UploadedWallpaper>> promise;
        QStringList paths;
        std::vector<QImage> pictures;
        std::atomic_int remaining{0};
    };
    // Every task captures this shared state, so it outlives this function until the last task
    // ends.
    auto shared = std::make_shared<Shared>();
    shared->paths = paths;
    shared->pictures.resize(size_t(paths.size()));
    shared->remaining = int(paths.size());
    shared->promise.start();
    QFuture<QList<UploadedWallpaper>> future = shared->promise.future();
    // With no paths no task would ever finish the promise, so the empty result is delivered here.
    if (paths.isEmpty()) {
        shared->promise.addResult(QList<UploadedWallpaper>());
        shared->promise.finish();
        return future;
    }
    for (qsizetype i = 0; i < paths.size(); ++i) {
        pool->start([shared, cancelled, i] {
            // Cancellation is checked only before reading; a read already under way completes.
            if (!cancelled->load())
                shared->pictures[size_t(i)] = tilePicture(shared->paths.at(i));
            // fetch_sub returns the previous count, so exactly one task sees 1, after every other
            // task has filled its slot. With three paths the counts go 3, 2, 1, and the task
            // seeing 1 publishes.
            if (shared->remaining.fetch_sub(1) == 1) {
                shared->promise.addResult(entriesOf(shared->paths, shared->pictures));
                shared->promise.finish();
            }
        });
    }
    return future;
}

QList<UploadedWallpaper> add(QSettings *settings, const QList<UploadedWallpaper> &current,
                             const QImage &image, const QString &path,
                             const std::function<void(const QList<UploadedWallpaper> &)> &assign)
{
    const UploadedWallpaper entry =
        UploadedWallpaper::make(path, PictureFileReader::scaledDown(image, PictureFileReader::thumbnailSide));
    auto publish = [&](const QList<UploadedWallpaper> &list) {
        if (assign)
            assign(list);
    };

    QList<UploadedWallpaper> list = current;
    list.removeIf([&](const UploadedWallpaper &existing) { return existing.path == path; });
    publish(list);

    list.prepend(entry);
    publish(list);

    // Example: eight entries plus a new path make nine, and the oldest is dropped. assign still
    // runs when nothing is trimmed.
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
