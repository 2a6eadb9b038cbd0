/*
 * Keeps a player looping one file while the editor is in view and lets go of the file otherwise.
 * Hub notifications and setEditorVisible() flip the two flags behind isPlaying(), and follow()
 * configures or releases the player only when that result changes. Each configuration sets the
 * source, plays, and installs an end observer that replays on a later event-loop turn. A
 * generation counter discards restarts queued for an earlier configuration.
 */
#include "editor/LoopingVideoBackground.h"

#include "platform/NotificationHub.h"
#include "platform/VideoPlayerPort.h"

#include <QTimer>

QString LoopingVideoBackground::enterMenuBarModeNotification()
{
    return QStringLiteral("VelmoraxDidEnterMenuBarMode");
}

QString LoopingVideoBackground::leaveMenuBarModeNotification()
{
    return QStringLiteral("VelmoraxDidLeaveMenuBarMode");
}

LoopingVideoBackground::LoopingVideoBackground(const QString &path, std::unique_ptr<VideoPlayerPort> player,
                                               NotificationHub *hub, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_player(std::move(player))
{
    // Builds the drawable picture once per incoming frame; a null frame clears it, so frame() and
    // picture() stay in agreement.
    connect(m_player.get(), &VideoPlayerPort::frameChanged, this, [this](const QImage &frame) {
        m_frame = frame;
        m_picture = frame.isNull() ? Picture() : Picture(frame);
        emit frameChanged();
    });
    if (hub) {
        hub->observe(enterMenuBarModeNotification(), this, [this](const QVariant &) {
            // Reads the old playing state before the flag changes, so follow() can tell whether
            // playback must start or stop.
            const bool was = isPlaying();
            m_isInMenuBarMode = true;
            follow(was);
        });
        hub->observe(leaveMenuBarModeNotification(), this, [this](const QVariant &) {
            const bool was = isPlaying();
            m_isInMenuBarMode = false;
            follow(was);
        });
    }
    configurePlayer();
}

void LoopingVideoBackground::setEditorVisible(bool visible)
{
    const bool was = isPlaying();
    m_editorVisible = visible;
    follow(was);
}

void LoopingVideoBackground::follow(bool wasPlaying)
{
    if (isPlaying() == wasPlaying)
        return;
    if (isPlaying())
        configurePlayer();
    else
        releasePlayer();
}

LoopingVideoBackground::~LoopingVideoBackground()
{
    releasePlayer();
}

void LoopingVideoBackground::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    if (isPlaying())
        configurePlayer();
}

void LoopingVideoBackground::configurePlayer()
{
    removeEndObserver();
    m_player->setSource(m_path);
    // The captured generation lets a queued restart notice a later configuration or release and do
    // nothing.
    const quint64 generation = ++m_generation;
    m_endObserver = connect(m_player.get(), &VideoPlayerPort::endReached, this, [this, generation] {
        QTimer::singleShot(0, this, [this, generation] {
            if (generation != m_generation)
                return;
            m_player->seekToStart();
            m_player->play();
        });
    });
    m_player->play();
}

void LoopingVideoBackground::releasePlayer()
{
    m_player->pause();
    m_player->clear();
    removeEndObserver();
    // Bumping here drops any restart already queued for the released configuration.
    ++m_generation;
    // Signals only when a picture was showing, so repeated releases stay silent.
    if (!m_frame.isNull()) {
        m_frame = QImage();
        m_picture = Picture();
        emit frameChanged();
    }
}

void LoopingVideoBackground::removeEndObserver()
{
    if (m_endObserver) {
        disconnect(m_endObserver);
        m_endObserver = {};
    }
}
