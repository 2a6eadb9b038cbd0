#include "platform/ModuleStillVideoWriter.h"

#include "platform/MediaComponents.h"
#include "platform/MediaModule.h"

ModuleStillVideoWriter::~ModuleStillVideoWriter() = default;

QString ModuleStillVideoWriter::write(const QImage &image, const QString &path)
{
    const MediaModule::Loaded loaded = m_module->wait();
    if (!loaded.components)
        return MediaModule::failureText(loaded.error);
    StillVideoWriter *writer = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_writer)
            m_writer = loaded.components->makeStillVideoWriter();
        writer = m_writer.get();
    }
    return writer->write(image, path);
}
