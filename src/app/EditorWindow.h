#pragma once

#include <QMainWindow>

#include <functional>

class QMenu;
class ShellActions;
class StartingFocus;
class VelmoraxServices;
class WindowPresenter;

// The editor's window: its root view in the middle and the "Velmorax" and
// File menus (between them, everything the tray menu offers). Its close button never closes it: with a tray it goes back to
// the tray with the other windows (the pins stay on screen); without one it
// is minimised, since it is then the only way back into the program.
class EditorWindow : public QMainWindow
{
    Q_OBJECT

public:
    EditorWindow(VelmoraxServices *services, ShellActions *actions, WindowPresenter *presenter,
                 std::function<bool()> trayAvailable, QWidget *parent = nullptr);

    // The root view; replaces the one shown before (which is deleted).
    // `firstControl` (inside it) takes the keyboard when the window comes up
    // with no control holding it (see StartingFocus).
    void setRoot(QWidget *root, QWidget *firstControl = nullptr);

    QMenu *appMenu() const { return m_appMenu; }
    QMenu *fileMenu() const { return m_fileMenu; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void rebuildAppMenu();
    void rebuildFileMenu();

    VelmoraxServices *m_services;
    ShellActions *m_actions;
    WindowPresenter *m_presenter;
    std::function<bool()> m_trayAvailable;
    QMenu *m_appMenu = nullptr;
    QMenu *m_fileMenu = nullptr;
    StartingFocus *m_startingFocus = nullptr;
};
