#pragma once

#include "editor/CanvasWorkspace.h"
#include "editor/TopEditorBar.h"

#include <QPointer>
#include <QWidget>

class AppUpdateChecker;
class BottomQuickBar;
class CaptureActions;
class CaptureStore;
class EditorState;
class NotificationHub;
class PermissionStore;
class SettingsOpener;
class SettingsStore;
class UpdateNowBanner;

// The editor window's root: the inspector sidebar on the left (its slot is
// 23 % of the root's width, 224 to 310 points), on the right the top bar
// (124 points high from a root 1060 wide, else 116), the canvas workspace and
// the bottom bar (70), drawn top bar over canvas over bottom bar, all on a
// vertical gradient from 0x151617 to 0x202124. The update banner floats 14
// points below the top centre of the whole root while an update is available
// and does not exist otherwise; it stays centred whenever its size or the
// root's changes. Where it would cover the top bar's gear or export controls
// (a root too narrow for it beside them), it floats 14 points below the top
// bar instead, still centred; in a root narrower than the banner itself it
// keeps 14 points from either side and shortens its texts. An installation
// it started that fails says why in the editor's status line.
//
// The window asks for 920 × 620; given less (tiling window managers decide
// the size), the panes share what there is: the sidebar narrows first, so
// that the bars keep their controls on screen (the top bar's rows scroll, with
// a chevron at each end that brings the rest into view),
// and the canvas fits the space left.
//
// Hooks: hidden → the permission polling ends; every activation of the
// application → one update check; shown → the update monitor starts; the
// permission turning ready (not its first value) → the permission polling ends.
class ContentView : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        EditorState *editorState = nullptr;
        CaptureStore *captureStore = nullptr;
        CaptureActions *captureActions = nullptr;
        PermissionStore *permission = nullptr;
        AppUpdateChecker *updateChecker = nullptr;
        SettingsOpener *settingsOpener = nullptr;
        // Holds "canvasZoom".
        SettingsStore *settings = nullptr;
        // Carries the tray-mode notifications to the video backdrop.
        NotificationHub *notifications = nullptr;
        CanvasWorkspace::VideoPlayerFactory videoPlayers;
        TopEditorBar::SmartRedact smartRedact;
    };

    explicit ContentView(const Services &services, QWidget *parent = nullptr);
    ~ContentView() override;

    // Puts the inspector sidebar into the left slot (replacing and deleting
    // what was there).
    void setSidebar(QWidget *sidebar);
    QWidget *sidebar() const { return m_sidebar; }
    TopEditorBar *topBar() const { return m_topBar; }
    CanvasWorkspace *workspace() const { return m_workspace; }
    BottomQuickBar *bottomBar() const { return m_bottomBar; }
    // The control the keyboard starts on: the first of the top bar's row 1,
    // where the rows begin (Tab goes on through them and the sidebar).
    QWidget *firstControl() const { return m_topBar->firstControl(); }
    // Null while no update is available.
    UpdateNowBanner *banner() const { return m_banner; }

    QSize minimumSizeHint() const override { return QSize(920, 620); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void relayout();
    void updateBanner();
    // The banner's width: its content's, at most the root's less margins.
    void fitBanner();
    void placeBanner();
    // The top bar's gear and export controls, in the root's coordinates.
    QRect topBarFixedControls() const;
    // The narrowest right column whose bars show all their fixed controls.
    int rightColumnMinimum() const;

    Services m_services;
    QWidget *m_sidebar;
    TopEditorBar *m_topBar;
    CanvasWorkspace *m_workspace;
    BottomQuickBar *m_bottomBar;
    QPointer<UpdateNowBanner> m_banner;
    int m_rightMinimum = 0;
    bool m_lastReady = false;
    // Shown and not painted since: the update monitor begins after that paint.
    bool m_monitorOnPaint = false;
};
