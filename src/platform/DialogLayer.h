#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <optional>

class QCoreApplication;
class QWidget;
class QWindow;

// The program's dialogs as the desktop handles them: every top-level QDialog
// (the save dialog, the folder chooser, the open panels, message boxes, the
// preset dialogs and the confirmations Qt's own dialogs open).
//
// Stacking: the pins and the floating panels lie in the window manager's
// "above" layer, over other programs' windows. A dialog that opens while one
// of them is up joins that layer before it is mapped, so it comes up over
// them, and is raised again once mapped; raiseDialogs() puts the open dialogs
// back on top when the panels restack (LevelRegistry::restacked). Panels the
// window manager does not manage (the notch panels) go below the dialog in
// front, and back on top once the last dialog has closed (dialogsClosed()).
// The pins and panels keep their layer throughout. With nothing of ours
// floating, a dialog stacks as any program's dialog does.
//
// Owner: a dialog belongs to the window it was opened from, the one the user
// works in (ownerForNewDialog()): its parent, so the window manager keeps it
// above that window (also above a full-screen one) and hands it the
// keyboard. Its frame is centred on that window's frame (DialogPlacement) as
// it shows, and asked for again once mapped, with its own decorations. A
// dialog opened with none of those windows in use (from a quick preview or
// the tray while the editor is hidden) stands on its own: once mapped it is
// raised and given the keyboard. A window manager may take its owner out of
// full screen to show it (i3 does, when Qt asks it to activate the modal
// dialog): the owner goes back to full screen once the dialog has closed.
//
// Input: only what the user gives a dialog answers it. A key that was
// already down when the dialog showed or took the focus (a Return pressed in
// another window and still held while the click that opened the dialog went
// through) does nothing in the dialog until it is released and pressed again:
// its repeats would otherwise press the default button, or type into the name
// field. Such a key is known from the X server's keyboard at those two
// moments, or from a release the dialog sees without having seen its press.
//
// Use: the composition root makes one for the application; it watches every
// dialog from then on. Main thread only. Without an X server (offscreen)
// nothing is stacked, and only a release seen without its press marks a key
// as held.
class DialogLayer : public QObject
{
    Q_OBJECT

public:
    explicit DialogLayer(QCoreApplication *app, QObject *parent = nullptr);
    ~DialogLayer() override;

    // A top-level dialog.
    static bool isDialog(const QObject *object);
    // The parent for a dialog opened now: the program's window that has the
    // keyboard when it is a shown, normal window of the program (the editor,
    // Settings, another dialog), not a floating panel, pin or tray icon;
    // null when none of those has it.
    static QWidget *ownerForNewDialog();

    // Puts every open dialog above our floating windows, the modal one in
    // front last.
    void raiseDialogs();

signals:
    // The last dialog closed after panels had been put below it: they
    // belong on top again (LevelRegistry::restack).
    void dialogsClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dialogShowing(QWidget *dialog);
    void windowShowing(QWindow *window);
    void windowExposed(QWindow *window);
    void dialogHidden();
    // Puts the owner of a dialog that has closed back in full screen when
    // it was there as the dialog opened and is no more.
    void restoreFullScreen(QWidget *dialog);
    // Puts `dialog` into the floating windows' layer when one of them is up.
    // Returns whether it lies there.
    bool joinFloatingLayer(QWidget *dialog, bool mapped);
    // Counts every key down now as held since before (read from the server).
    void noteKeysDown();
    // Whether the key event must not reach the dialog.
    bool heldSinceBefore(QObject *watched, QEvent *event);

    // The longest a repeat's press follows its release.
    static constexpr quint32 repeatGapMs = 10;

    QCoreApplication *m_app;
    QList<QPointer<QWidget>> m_inFloatingLayer;
    // Dialogs shown and not yet exposed.
    QList<QPointer<QWidget>> m_awaitingMap;
    // Dialogs shown over a full-screen owner, with that owner.
    QHash<QWidget *, QPointer<QWidget>> m_fullScreenOwners;
    bool m_panelsBelowDialog = false;
    // X key codes held since before the dialog showed or took the focus,
    // with the time of their last release seen (none yet: still held).
    QHash<quint32, std::optional<quint32>> m_heldKeys;
    // Keys pressed while a dialog had the focus: the user's.
    QSet<quint32> m_pressedHere;
};
