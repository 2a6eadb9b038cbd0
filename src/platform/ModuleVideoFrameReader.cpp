/*
 * Waits for the module's reader, then reads a still with whatever part of the timeout the wait
 * left.
 */
#include "platform/ModuleVideoFrameReader.h"

#include "platform/MediaModule.h"

#include <QElapsedTimer>

ModuleVideoFrameReader::~ModuleVideoFrameReader() = default;

VideoFrameReader::Still ModuleVideoFrameReader::still(const QString &path, int maxDimension,
                                                      std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    VideoFrameReader *reader = m_reader.wait();
    if (!reader)
        return {};
    // For example, a 5000 ms timeout with a 1200 ms wait leaves 3800 ms, while a wait that used up
    // all of it returns a null still.
    const auto left = timeout - std::chrono::milliseconds(clock.elapsed());
    if (left <= std::chrono::milliseconds(0))
        return {};
    return reader->still(path, maxDimension, left);
}

QString ModuleVideoFrameReader::unavailableReason() const
{
    const std::optional<MediaModule::Loaded> loaded = m_module->ready();
    return loaded && !loaded->components ? MediaModule::failureText(loaded->error) : QString();
}
