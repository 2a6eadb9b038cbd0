#pragma once

#include "platform/ModuleService.h"
#include "platform/VideoFrameReader.h"



class MediaModule;

// VideoFrameReader through the media module's reader. A read waits for the
// module's load when it has not ended yet (the wait counts against the
// timeout); without the module every read gives a null image and
// unavailableReason() says why.
class ModuleVideoFrameReader : public VideoFrameReader
{
public:
    explicit ModuleVideoFrameReader(MediaModule *module)
        : m_module(module), m_reader(module, &MediaComponents::makeVideoFrameReader)
    {
    }
    ~ModuleVideoFrameReader() override;

    Still still(const QString &path, int maxDimension, std::chrono::milliseconds timeout) override;
    // MediaModule::failureText() once the module failed to load.
    QString unavailableReason() const override;

private:
    MediaModule *m_module;
    ModuleService<VideoFrameReader> m_reader;
};
