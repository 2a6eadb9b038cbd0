#include "app/EditorWindow.h"

#include "app/ShellActions.h"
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

    QMenu *appMenu = menuBar()->addMenu(QStringLiteral("Velmorax"));
    QAction *settings = appMenu->addAction(QStringLiteral("Settings\u2026"));
    settings->setShortcut(QKeySequence::Preferences);
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, this, [this] { m_actions->run(ShellCommand::openSettings); });
    appMenu->addSeparator();
    QAction *quit = appMenu->addAction(QStringLiteral("Quit Velmorax"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, [this] { m_actions->run(ShellCommand::quit); });

    m_fileMenu = menuBar()->addMenu(QStringLiteral("File"));
    rebuildFileMenu();
    // Key equivalents follow the user's shortcuts; Delete follows the selection.
    connect(m_services->shortcutSettings(), &ShortcutSettings::shortcutChanged, this,
            &EditorWindow::rebuildFileMenu);
    connect(m_services->editorState(), &EditorState::selectedAnnotationIDChanged, this,
            &EditorWindow::rebuildFileMenu);
    // The window itself holds the keyboard when it is first activated (its
    // menus' key equivalents work from anywhere in it); a control takes it
    // once chosen, by Tab or a click. Qt would otherwise focus the first
    // control in the tab chain, which repaints it and the panel under it
    // just after the first frame. Without a focus policy of its own the
    // window takes focus without repainting.
    setFocus(Qt::OtherFocusReason);
}

void EditorWindow::setRoot(QWidget *root)
{
    if (QWidget *old = takeCentralWidget())
        old->deleteLater();
    setCentralWidget(root);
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
        m_presenter->hideEditorToMenuBar();
    else
        showMinimized();
}
