#pragma once

#include "platform/StillVideoWriter.h"

#include <QMutex>

#include <memory>

class MediaModule;

// StillVideoWriter through the media module's writer. A write waits for the
// module's load when it has not ended yet; without the module every write
// fails with MediaModule::failureText() and leaves `path` alone.
class ModuleStillVideoWriter : public StillVideoWriter
{
public:
    explicit ModuleStillVideoWriter(MediaModule *module) : m_module(module) {}
    ~ModuleStillVideoWriter() override;

    QString write(const QImage &image, const QString &path) override;

private:
    MediaModule *m_module;
    QMutex m_mutex;
    std::unique_ptr<StillVideoWriter> m_writer;
};
