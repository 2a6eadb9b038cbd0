#pragma once

#include "render/Picture.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

class NotificationHub;
class VideoPlayerPort;

// The canvas's looping video backdrop: plays one file muted and without
// controls, over and over, and hands its pictures to the canvas, which paints
// them as the export paints the video's poster: filling the canvas, centred
// and cut to it.
//
// The layer exists while the canvas chooses the video backdrop: creating it
// is its appearance (playback starts unless the editor is hidden), destroying
// it its disappearance (the player lets go of the file). While the editor is
// hidden to the tray ("VelmoraxDidEnterMenuBarMode" until
// "VelmoraxDidLeaveMenuBarMode" on the hub) or otherwise out of sight
// (setEditorVisible(false): closed, hidden or minimised) the player is paused
// and holds no file, so nothing is decoded; it plays again when the editor
// is back. Every configuration starts at the first frame.
//
// At the end of the file the player stands still; on a later turn of the
// event loop it is moved back to the start and played again (never from
// inside the end notification itself).
class LoopingVideoBackground : public QObject
{
    Q_OBJECT

public:
    static QString enterMenuBarModeNotification();
    static QString leaveMenuBarModeNotification();

    LoopingVideoBackground(const QString &path, std::unique_ptr<VideoPlayerPort> player, NotificationHub *hub,
                           QObject *parent = nullptr);
    ~LoopingVideoBackground() override;

    QString path() const { return m_path; }
    // A new path is played at once (from its start), unless the editor is
    // hidden to the tray: then it is used when the editor comes back.
    void setPath(const QString &path);

    bool isInMenuBarMode() const { return m_isInMenuBarMode; }
    // Whether the editor window is in sight; the workspace tells.
    void setEditorVisible(bool visible);
    bool isEditorVisible() const { return m_editorVisible; }
    bool hasEndObserver() const { return bool(m_endObserver); }
    VideoPlayerPort *player() const { return m_player.get(); }

    // The latest picture; null while there is none.
    QImage frame() const { return m_frame; }
    // The same, as the canvas draws it (made once per picture).
    Picture picture() const { return m_picture; }

signals:
    // A new picture arrived (or the picture went away).
    void frameChanged();

private:
    void configurePlayer();
    void releasePlayer();
    void removeEndObserver();
    bool isPlaying() const { return !m_isInMenuBarMode && m_editorVisible; }
    // Plays or releases as isPlaying() now says, when that changed.
    void follow(bool wasPlaying);

    QString m_path;
    std::unique_ptr<VideoPlayerPort> m_player;
    QMetaObject::Connection m_endObserver;
    // Counts configurations and releases: a restart planned for an earlier one is dropped.
    quint64 m_generation = 0;
    bool m_isInMenuBarMode = false;
    bool m_editorVisible = true;
    QImage m_frame;
    Picture m_picture;
};
