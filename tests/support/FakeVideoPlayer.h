#pragma once

#include "platform/VideoPlayerPort.h"

#include <QStringList>

// A video player that records what it is asked ("source <path>", "play",
// "pause", "clear", "seekToStart"); the test ends the file with finish().
// `log`, when given, receives the same entries and outlives the player.
class FakeVideoPlayer : public VideoPlayerPort
{
public:
    explicit FakeVideoPlayer(QStringList *log = nullptr)
        : m_log(log)
    {
    }

    void setSource(const QString &path) override
    {
        record(QStringLiteral("source ") + path);
        source = path;
    }
    void clear() override
    {
        record(QStringLiteral("clear"));
        source.clear();
    }
    bool hasMedia() const override { return !source.isEmpty(); }
    void play() override { record(QStringLiteral("play")); }
    void pause() override { record(QStringLiteral("pause")); }
    void seekToStart() override { record(QStringLiteral("seekToStart")); }

    void finish() { emit endReached(); }
    void deliver(const QImage &frame) { emit frameChanged(frame); }

    QStringList calls;
    QString source;

private:
    void record(const QString &entry)
    {
        calls.append(entry);
        if (m_log)
            m_log->append(entry);
    }

    QStringList *m_log;
};
