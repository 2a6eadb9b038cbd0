#pragma once

#include "platform/ModuleService.h"
#include "platform/StillVideoWriter.h"



class MediaModule;

// StillVideoWriter through the media module's writer. A write waits for the
// module's load when it has not ended yet; without the module every write
// fails with MediaModule::failureText() and leaves `path` alone.
class ModuleStillVideoWriter : public StillVideoWriter
{
public:
    explicit ModuleStillVideoWriter(MediaModule *module) : m_writer(module, &MediaComponents::makeStillVideoWriter) {}
    ~ModuleStillVideoWriter() override;

    QString write(const QImage &image, const QString &path) override;

private:
    ModuleService<StillVideoWriter> m_writer;
};
