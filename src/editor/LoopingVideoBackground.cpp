#include "editor/LoopingVideoBackground.h"

#include "platform/NotificationHub.h"
#include "platform/VideoPlayerPort.h"

#include <QPainter>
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
    connect(m_player.get(), &VideoPlayerPort::frameChanged, this, [this](const QImage &frame) {
        m_frame = frame;
        m_scaled = QImage();
        emit frameChanged();
    });
    if (hub) {
        hub->observe(enterMenuBarModeNotification(), this, [this](const QVariant &) {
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
    ++m_generation;
    if (!m_frame.isNull()) {
        m_frame = QImage();
        m_scaled = QImage();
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

void LoopingVideoBackground::paint(QPainter &painter, const QRectF &target)
{
    if (m_frame.isNull() || target.isEmpty())
        return;
    const QSizeF fitted = QSizeF(m_frame.size()).scaled(target.size(), Qt::KeepAspectRatio);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QSize pixels = (fitted * ratio * painter.transform().m11()).toSize();
    const qint64 key = m_frame.cacheKey();
    if (m_scaled.isNull() || m_scaledKey != key || m_scaled.size() != pixels) {
        m_scaled = pixels.isEmpty() ? QImage() : m_frame.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaledKey = key;
    }
    if (m_scaled.isNull())
        return;
    const QRectF place(target.center().x() - fitted.width() / 2, target.center().y() - fitted.height() / 2,
                       fitted.width(), fitted.height());
    painter.drawImage(place, m_scaled);
}
