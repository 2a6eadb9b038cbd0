#include "inspector/WallpaperThumbnails.h"

#include <QSet>

#include <cmath>

WallpaperThumbnails::WallpaperThumbnails(int size)
    : m_size(size)
{
}

QPixmap WallpaperThumbnails::thumbnail(const QImage &image, qreal devicePixelRatio)
{
    if (image.isNull())
        return {};
    const int ratioKey = int(std::lround(devicePixelRatio * 100));
    QHash<int, QPixmap> &byRatio = m_cache[image.cacheKey()];
    const auto found = byRatio.constFind(ratioKey);
    if (found != byRatio.constEnd())
        return *found;
    const int pixels = std::max(1, int(std::ceil(m_size * devicePixelRatio)));
    const QImage filled = image.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage square = filled.copy((filled.width() - pixels) / 2, (filled.height() - pixels) / 2, pixels, pixels);
    QPixmap pixmap = QPixmap::fromImage(square);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    byRatio.insert(ratioKey, pixmap);
    return pixmap;
}

void WallpaperThumbnails::retainOnly(const QList<QImage> &keep)
{
    QSet<qint64> keys;
    for (const QImage &image : keep)
        keys.insert(image.cacheKey());
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (keys.contains(it.key()))
            ++it;
        else
            it = m_cache.erase(it);
    }
}
