#include "platform/QtVideoPlayer.h"

#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

QtVideoPlayer::QtVideoPlayer(QObject *parent)
    : VideoPlayerPort(parent)
    , m_player(new QMediaPlayer(this))
    , m_sink(new QVideoSink(this))
{
    m_player->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        if (!hasMedia())
            return;
        emit frameChanged(frame.isValid() ? frame.toImage() : QImage());
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            emit endReached();
    });
}

QtVideoPlayer::~QtVideoPlayer()
{
    m_player->stop();
}

void QtVideoPlayer::setSource(const QString &path)
{
    m_player->setSource(QUrl::fromLocalFile(path));
}

void QtVideoPlayer::clear()
{
    m_player->stop();
    m_player->setSource(QUrl());
    emit frameChanged(QImage());
}

bool QtVideoPlayer::hasMedia() const
{
    return !m_player->source().isEmpty();
}

void QtVideoPlayer::play()
{
    m_player->play();
}

void QtVideoPlayer::pause()
{
    m_player->pause();
}

void QtVideoPlayer::seekToStart()
{
    m_player->setPosition(0);
}
