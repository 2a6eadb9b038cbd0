#pragma once

#include "capture/PanelOpeningGate.h"
#include "platform/EditorPresenter.h"

#include <QHash>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class AppActivation;
class NotificationHub;
class QScreen;
class ScreenInfo;

// Moves the program between tray mode (only the tray icon and the floating
// quick previews show) and editor mode (the editor window in front).
//
// Every change of mode is announced through the hub as
// "VelmoraxDidEnterMenuBarMode" or "VelmoraxDidLeaveMenuBarMode", also when
// the program is already in that mode. Main thread only.
class WindowPresenter : public QObject, public EditorPresenter
{
    Q_OBJECT

public:
    static inline const QString quickCaptureTitle = QStringLiteral("Velmorax Quick Capture");
    static inline const QString didEnterMenuBarMode = QStringLiteral("VelmoraxDidEnterMenuBarMode");
    static inline const QString didLeaveMenuBarMode = QStringLiteral("VelmoraxDidLeaveMenuBarMode");

    WindowPresenter(AppActivation *activation, NotificationHub *hub, QObject *parent = nullptr);

    // Where showEditor() opens: while a capture's picture is being taken,
    // the editor comes forward once it has been taken. Until it is set, at once.
    void setOpeningGate(PanelOpeningGate *gate) { m_openingGate = gate; }

    // Windows that showEditor() may bring forward, in the order they were
    // made (the editor first). Windows that are deleted drop out by themselves.
    void addWindow(QWidget *window);

    // Hides every top-level window except the quick-preview panels (titled
    // exactly "Velmorax Quick Capture"), switches to the tray policy and
    // announces it. The pins it hides come back with the next showEditor().
    void hideEditorToMenuBar();
    // What closing the editor does (its close button, the window manager's
    // close): as hideEditorToMenuBar(), but open pins stay on screen, as
    // the quick previews do; the user pinned them to keep them in sight
    // while working elsewhere.
    void closeEditorToMenuBar();
    // hideEditorToMenuBar(), then hides the program.
    void prepareForBackgroundUse();
    // Switches to the regular policy, announces it, shows again the pins
    // that hiding took away, and brings the first
    // window that can take the keyboard to the front, at least 920 × 620 and
    // inside its screen's available area, title bar and borders included
    // (checked again while the window manager places it). A window that a
    // tiling window manager tiles keeps the place and size it gives.
    //
    // A hidden window comes back where the user left it: on the same
    // monitor, at the same place and size in points, wherever the pointer
    // is (the tray, a quick preview or the history on another monitor).
    // Only a window that was never shown, or whose monitor is gone, opens on
    // the monitor under the pointer. The same holds for any other showing of
    // these windows (the editor brought back after a capture).
    void showEditor() override;

    // From now on, whenever screens come, go or change, the program's shown
    // windows stay on them: a window whose frame is no longer inside the
    // visible frame of its screen (its monitor went away, or became smaller)
    // is put there, the windows showEditor() brings forward by the same rule
    // as there, the others (Settings, dialogs) moved the least and shrunk
    // where they are larger. Checked again while the window manager moves
    // windows on its own after the change. The floating panels and pins
    // follow the screens themselves; a window a tiling window manager tiles
    // is left where it puts it, as are minimised, maximised and full-screen
    // windows. Every ordinary window of the program asks for no larger a
    // minimum than its screen's visible frame and keeps its size in points
    // when it comes onto a screen of another scale (WindowFit).
    void followScreens(const ScreenInfo &screens);
    // What followScreens() does on each change, once.
    void keepWindowsOnScreens();

    // The frame (top-left coordinates, decorations included) a window is given
    // so that it is at least 920 × 620 and lies inside visibleArea; the
    // visible area wins over the minimum; a resized frame keeps its left and
    // bottom edges, then it is moved inside (right, then left; top, then
    // bottom). Without a visible area the frame comes back unchanged.
    static QRectF keepWindowVisible(const QRectF &frame, const std::optional<QRectF> &visibleArea);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where a window was when it was last hidden: its monitor (by name), its
    // client geometry in points from that monitor's top-left corner (none
    // for a maximised or full-screen window) and the decorations it had.
    struct Place
    {
        QString screen;
        QRect geometry;
        QMargins decorations;
    };

    void hideWindows(bool keepPins);
    void bringEditorForward();
    void placeVisibly(QWidget *window);
    bool presented(const QWidget *window) const;
    void noteHidden(QWidget *window);
    // Puts a hidden window back on the monitor it was left on, at its place
    // there; that monitor, or null when it is gone (or the window was never
    // shown).
    QScreen *returnToPlace(QWidget *window);

    AppActivation *m_activation;
    NotificationHub *m_hub;
    QList<QPointer<QWidget>> m_windows;
    // Pins hidden with the editor, shown again with it. Pins the user closes
    // meanwhile are deleted and drop out by themselves.
    QList<QPointer<QWidget>> m_hiddenPins;
    QHash<const QWidget *, Place> m_places;
    bool m_followingScreens = false;
    QPointer<PanelOpeningGate> m_openingGate;
};
