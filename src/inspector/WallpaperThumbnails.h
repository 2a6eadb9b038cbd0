#pragma once

#include <QHash>
#include <QImage>
#include <QPixmap>

// Square thumbnails of background pictures: the picture scaled to fill the
// square (aspect kept, the overflow cut off evenly), made once per picture
// and pixel ratio. A large photo is scaled down only once, not on every paint
// or rebuild of its tile. Main thread only.
class WallpaperThumbnails
{
public:
    explicit WallpaperThumbnails(int size = 42);

    int size() const { return m_size; }
    // The thumbnail of `image` at `devicePixelRatio`; null for a null image.
    QPixmap thumbnail(const QImage &image, qreal devicePixelRatio);
    // Forgets the thumbnails of every picture not in `keep`.
    void retainOnly(const QList<QImage> &keep);
    int cachedCount() const { return int(m_cache.size()); }

private:
    int m_size;
    // cacheKey of the picture → (pixel ratio × 100 → thumbnail)
    QHash<qint64, QHash<int, QPixmap>> m_cache;
};
