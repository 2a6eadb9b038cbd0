#pragma once

#include <QImage>
#include <QString>

// Writes a still image as a three-second H.264 video in an MPEG-4 file: 90
// frames of 1/30 s, presentation times 0 … 89/30 s.
class StillVideoWriter
{
public:
    virtual ~StillVideoWriter() = default;

    // Blocks until the file is complete. Returns an empty string on success,
    // otherwise the reason, and then nothing is left at `path`: a file that
    // was there before keeps its content.
    virtual QString write(const QImage &image, const QString &path) = 0;
};
