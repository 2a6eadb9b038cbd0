#include "platform/ModuleVideoFrameReader.h"

#include "platform/MediaModule.h"

#include <QElapsedTimer>

ModuleVideoFrameReader::~ModuleVideoFrameReader() = default;

QImage ModuleVideoFrameReader::firstFrame(const QString &path, int maxDimension, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    VideoFrameReader *reader = m_reader.wait();
    if (!reader)
        return QImage();
    const auto left = timeout - std::chrono::milliseconds(clock.elapsed());
    if (left <= std::chrono::milliseconds(0))
        return QImage();
    return reader->firstFrame(path, maxDimension, left);
}

QString ModuleVideoFrameReader::unavailableReason() const
{
    const std::optional<MediaModule::Loaded> loaded = m_module->ready();
    return loaded && !loaded->components ? MediaModule::failureText(loaded->error) : QString();
}
