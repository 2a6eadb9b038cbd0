#pragma once

#include "platform/VideoFrameReader.h"

#include <QMutex>

#include <memory>

class MediaModule;

// VideoFrameReader through the media module's reader. A read waits for the
// module's load when it has not ended yet (the wait counts against the
// timeout); without the module every read gives a null image and
// unavailableReason() says why.
class ModuleVideoFrameReader : public VideoFrameReader
{
public:
    explicit ModuleVideoFrameReader(MediaModule *module) : m_module(module) {}
    ~ModuleVideoFrameReader() override;

    QImage firstFrame(const QString &path, int maxDimension = 1800,
                      std::chrono::milliseconds timeout = std::chrono::seconds(4)) override;
    // MediaModule::failureText() once the module failed to load.
    QString unavailableReason() const override;

private:
    MediaModule *m_module;
    QMutex m_mutex;
    std::unique_ptr<VideoFrameReader> m_reader;
};
