#pragma once

#include "model/DeviceFrameArtwork.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>

// The photographic device overlays the preview shows, decoded once per file:
// a picture is read again only when its path, modification time or size
// changed. The file is looked up in "Resources/DeviceFrames" with the
// resource locator on every call (a file that appears or goes away shows at
// the next evaluation). Main thread only.
class DeviceFrameOverlays
{
public:
    // The overlay picture of `artwork`; a null image when the file is missing
    // or cannot be decoded.
    QImage overlay(const DeviceFrameArtwork &artwork);
    // How many times a file was decoded (tests).
    int decodeCount() const { return m_decodes; }

private:
    struct Entry
    {
        QDateTime modified;
        qint64 size = -1;
        QImage image;
    };
    QHash<QString, Entry> m_entries;
    int m_decodes = 0;
};
