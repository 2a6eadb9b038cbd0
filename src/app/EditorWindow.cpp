#include "app/EditorWindow.h"

#include "account/VelmoraxBackend.h"
#include "app/ShellActions.h"
#include "app/StartingFocus.h"
#include "app/VelmoraxServices.h"
#include "app/WindowPresenter.h"
#include "model/EditorState.h"
#include "shortcuts/ShortcutSettings.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>

EditorWindow::EditorWindow(VelmoraxServices *services, ShellActions *actions, WindowPresenter *presenter,
                           std::function<bool()> trayAvailable, QWidget *parent)
    : QMainWindow(parent),
      m_services(services),
      m_actions(actions),
      m_presenter(presenter),
      m_trayAvailable(std::move(trayAvailable))
{
    setWindowTitle(QStringLiteral("Velmorax"));
    // The minimum of 920 × 620 belongs to the content (the root view sets
    // it); the window adds its menu bar on top of that.
    resize(1280, 820);

    m_appMenu = menuBar()->addMenu(QStringLiteral("Velmorax"));
    rebuildAppMenu();
    // Like the tray menu: the update and account state of the moment.
    connect(m_appMenu, &QMenu::aboutToShow, this, &EditorWindow::rebuildAppMenu);
    connect(m_services, &VelmoraxServices::changed, this, &EditorWindow::rebuildAppMenu);
    connect(m_services->backend(), &VelmoraxBackend::sessionChanged, this, &EditorWindow::rebuildAppMenu);

    m_fileMenu = menuBar()->addMenu(QStringLiteral("File"));
    rebuildFileMenu();
    // Key equivalents follow the user's shortcuts; Delete follows the selection.
    connect(m_services->shortcutSettings(), &ShortcutSettings::shortcutChanged, this,
            &EditorWindow::rebuildFileMenu);
    connect(m_services->editorState(), &EditorState::selectedAnnotationIDChanged, this,
            &EditorWindow::rebuildFileMenu);
    // The window itself holds the keyboard until a control takes it (its
    // menus' key equivalents work from anywhere in it): Qt would otherwise
    // put it on the first control of the tab chain, unringed.
    setFocus(Qt::OtherFocusReason);
}

void EditorWindow::setRoot(QWidget *root, QWidget *firstControl)
{
    if (QWidget *old = takeCentralWidget())
        old->deleteLater();
    setCentralWidget(root);
    // Each showing puts the keyboard where the user sees it: on the control
    // that had it, or on the root's first control, ringed.
    delete m_startingFocus;
    m_startingFocus = firstControl ? new StartingFocus(this, firstControl) : nullptr;
}

void EditorWindow::rebuildAppMenu()
{
    // Never under the pointer while open: aboutToShow rebuilds it first.
    if (m_appMenu->isVisible())
        return;
    m_actions->fill(m_appMenu, ShellMenus::appMenu(m_actions->trayMenuState()));
}

void EditorWindow::rebuildFileMenu()
{
    const bool hasSelection = m_services->editorState()->selectedAnnotationID().has_value();
    m_actions->fill(m_fileMenu, ShellMenus::fileMenu(*m_services->shortcutSettings(), hasSelection));
}

void EditorWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (m_trayAvailable && m_trayAvailable())
        m_presenter->closeEditorToMenuBar();
    else
        showMinimized();
}
