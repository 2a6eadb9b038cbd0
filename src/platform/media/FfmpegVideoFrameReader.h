#pragma once

#include "platform/VideoFrameReader.h"

#include <atomic>

// VideoFrameReader on FFmpeg (libavformat, libavcodec, libswscale).
// firstFrame() decodes in a worker thread of its own and waits for it at most
// the timeout; when the wait ends first it raises a flag that FFmpeg's
// interrupt callback reads, so the worker stops at its next I/O and frees what
// it holds. The worker owns its state, so a late answer harms nobody.
class FfmpegVideoFrameReader : public VideoFrameReader
{
public:
    Still still(const QString &path, int maxDimension, std::chrono::milliseconds timeout) override;

    // The decode itself, on the calling thread: returns a null image as soon as
    // `cancelled` is seen set. Only local files are opened (the "file"
    // protocol), whatever the path's text looks like.
    static Still decodeFirstFrame(const QString &path, int maxDimension, const std::atomic_bool &cancelled);
};
