/*
 * Caches decoded overlay pictures by local path, reusing one while the file's modification time
 * and size match those recorded at its decode.
 */
#include "canvas/DeviceFrameOverlays.h"

#include "model/ResourceLocator.h"

#include <QFileInfo>
#include <QImageReader>

QImage DeviceFrameOverlays::overlay(const DeviceFrameArtwork &artwork)
{
    const QUrl location = ResourceLocator::url(artwork.overlayResourceName, QStringLiteral("png"),
                                               QStringLiteral("Resources/DeviceFrames"));
    // A resource that is not found, or is not a local file, gives a null image and leaves the
    // cache untouched.
    if (location.isEmpty() || !location.isLocalFile())
        return {};
    const QString path = location.toLocalFile();
    const QFileInfo info(path);
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    const auto found = m_entries.constFind(path);
    if (found != m_entries.constEnd() && found->modified == modified && found->size == size)
        return found->image;
    ++m_decodes;
    QImageReader reader(path);
    Entry entry{modified, size, reader.read()};
    if (!entry.image.isNull())
        entry.image = entry.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A failed decode is stored too, so an unreadable file is not read again until its time or
    // size changes.
    m_entries.insert(path, entry);
    return entry.image;
}
