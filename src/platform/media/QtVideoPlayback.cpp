/*
 * Plays a local file through a QMediaPlayer into a QVideoSink, converts each frame the sink
 * reports into a QImage and passes it to the frameChanged listener, and calls the endReached
 * listener when the player reports end of media. Either listener may be empty; each call checks
 * before invoking it.
 */
#include "platform/media/QtVideoPlayback.h"
#include "platform/media/QtVideoFrameConverter.h"

#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

QtVideoPlayback::QtVideoPlayback()
    : m_sink(std::make_unique<QVideoSink>())
    , m_player(std::make_unique<QMediaPlayer>())
    , m_converter(std::make_unique<QtVideoFrameConverter>())
{
    m_player->setVideoSink(m_sink.get());
    QObject::connect(m_sink.get(), &QVideoSink::videoFrameChanged, m_sink.get(), [this](const QVideoFrame &frame) {
        // Frames still arriving after clear() has emptied the source are dropped, so the null
        // image that clear() sends stays the last one shown.
        if (!hasMedia())
            return;
        // An invalid frame is passed on as a null image.
        frameChanged(frame.isValid() ? imageOf(frame) : QImage());
    });
    QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, m_player.get(),
                     [this](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::EndOfMedia && m_endReached)
                             m_endReached();
                     });
}

QtVideoPlayback::~QtVideoPlayback()
{
    // Members are destroyed in reverse order, converter first, so the player is stopped and
    // destroyed here; after that no frame can reach the callback once the converter is gone.
    m_player->stop();
    m_player.reset();
}

void QtVideoPlayback::setListeners(std::function<void(const QImage &)> frameChanged,
                                   std::function<void()> endReached)
{
    m_frameChanged = std::move(frameChanged);
    m_endReached = std::move(endReached);
}

QImage QtVideoPlayback::imageOf(const QVideoFrame &frame)
{
    // Qt's own conversion (another matrix than the stream's) is left for
    // what ours cannot read.
    QImage image = m_converter->toImage(frame);
    return image.isNull() ? frame.toImage() : image;
}

void QtVideoPlayback::frameChanged(const QImage &frame)
{
    if (m_frameChanged)
        m_frameChanged(frame);
}

void QtVideoPlayback::setSource(const QString &path)
{
    m_player->setSource(QUrl::fromLocalFile(path));
}

void QtVideoPlayback::clear()
{
    m_player->stop();
    // An empty source makes hasMedia() false, which the frame callback checks.
    m_player->setSource(QUrl());
    frameChanged(QImage());
}

bool QtVideoPlayback::hasMedia() const
{
    return !m_player->source().isEmpty();
}

void QtVideoPlayback::play()
{
    m_player->play();
}

void QtVideoPlayback::pause()
{
    m_player->pause();
}

void QtVideoPlayback::seekToStart()
{
    // Only the position changes: a paused player stays paused and a playing one keeps playing.
    m_player->setPosition(0);
}
