/*
 * Dispatches ShellCommand values to the presenter, the services, the settings opener or the quit
 * callback, and turns MenuEntry lists into menu actions that call run. fill rebuilds a menu from
 * scratch with a fresh action per item. The single Settings action is reused instead, so its
 * shortcut and connection outlive every rebuild. trayMenuState reads the update checker and
 * backend at call time to feed the menu builders.
 */
#include "app/ShellActions.h"

#include "account/VelmoraxBackend.h"
#include "app/VelmoraxServices.h"
#include "app/WindowPresenter.h"
#include "model/EditorState.h"
#include "platform/SettingsOpener.h"
#include "update/AppUpdateChecker.h"

#include <QAction>
#include <QMenu>

ShellActions::ShellActions(VelmoraxServices *services, WindowPresenter *presenter, SettingsOpener *settings,
                           std::function<void()> quit, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_presenter(presenter)
    , m_settings(settings)
    , m_quit(std::move(quit))
    , m_settingsAction(new QAction(QStringLiteral("Settings\u2026"), this))
{
    // fill only changes this action's text and enabled state, never its keys, so these are the
    // only shortcuts it ever carries.
    m_settingsAction->setShortcuts(ShellMenus::settingsKeys());
    connect(m_settingsAction, &QAction::triggered, this, [this] { run(ShellCommand::openSettings); });
}

void ShellActions::run(ShellCommand command)
{
    switch (command) {
    case ShellCommand::openEditor:
        m_presenter->showEditor();
        return;
    case ShellCommand::hideToMenuBar:
        m_presenter->hideEditorToMenuBar();
        return;
    case ShellCommand::captureArea:
        m_services->capture(CaptureMode::area);
        return;
    case ShellCommand::captureApp:
        m_services->capture(CaptureMode::app);
        return;
    case ShellCommand::captureWindow:
        m_services->capture(CaptureMode::window);
        return;
    case ShellCommand::captureFullScreen:
        m_services->capture(CaptureMode::fullscreen);
        return;
    case ShellCommand::captureTimer:
        m_services->capture(CaptureMode::timer);
        return;
    case ShellCommand::showLauncher:
        m_services->showCaptureLauncher();
        return;
    case ShellCommand::showHistory:
        m_services->showCaptureHistory();
        return;
    case ShellCommand::simulateLocalCapture:
        m_services->simulateLocalCapture();
        return;
    case ShellCommand::deleteSelectedAnnotation:
        m_services->editorState()->deleteSelectedAnnotation();
        return;
    case ShellCommand::updateNow:
        m_services->updateNow();
        return;
    case ShellCommand::syncPresets:
        m_services->backend()->loadPresets();
        return;
    case ShellCommand::signIn:
    // signIn shares this path, so signing in opens the settings window.
    case ShellCommand::openSettings:
        // Without an opener both commands do nothing.
        if (!m_settings)
            return;
        // Not under the capture history or the launcher (Ctrl+, pressed
        // there, or the tray menu chosen while one is open): they close first.
        if (m_services)
            m_services->closeCapturePanelsThen([settings = m_settings] { settings->openSettings(); });
        else
            m_settings->openSettings();
        return;
    case ShellCommand::quit:
        if (m_quit)
            m_quit();
        return;
    }
}

void ShellActions::fill(QMenu *menu, const QList<MenuEntry> &entries)
{
    // Actions made by addAction belong to the menu, so clearing deletes the previous items and
    // their connections; the shared Settings action is not deleted.
    menu->clear();
    for (const MenuEntry &entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::separator:
            menu->addSeparator();
            break;
        case MenuEntry::Kind::text: {
            // Labels such as the version or account line come from data; "A&B" becomes "A&&B" and
            // shows as A&B.
            QAction *line = menu->addAction(ShellMenus::escapedMenuText(entry.label));
            line->setEnabled(false);
            break;
        }
        case MenuEntry::Kind::item: {
            if (entry.command == ShellCommand::openSettings) {
                // Not the menu's own: clearing the menu leaves it to the
                // windows that hold it.
                m_settingsAction->setText(ShellMenus::escapedMenuText(entry.label));
                m_settingsAction->setEnabled(entry.enabled);
                // Added, not recreated, so the constructor's triggered connection stays; this
                // entry's keys are ignored.
                menu->addAction(m_settingsAction);
                break;
            }
            QAction *action = menu->addAction(ShellMenus::escapedMenuText(entry.label));
            action->setEnabled(entry.enabled);
            if (!entry.keys.isEmpty())
                action->setShortcuts(entry.keys);
            const ShellCommand command = entry.command;
            // The command is copied into the lambda, so each action runs its own entry's command
            // after the entries list is gone.
            connect(action, &QAction::triggered, this, [this, command] { run(command); });
            break;
        }
        }
    }
}

// Read fresh on each call; EditorWindow calls this on every app-menu rebuild, so the menu follows
// the current update and session state.
TrayMenuState ShellActions::trayMenuState() const
{
    TrayMenuState state;
    state.isUpdateAvailable = m_services->updateChecker()->isUpdateAvailable();
    state.isInstallingUpdate = m_services->updateChecker()->isInstallingUpdate();
    state.latestVersionLabel = m_services->updateChecker()->latestVersionLabel();
    state.isSignedIn = m_services->backend()->isSignedIn();
    state.accountLabel = m_services->backend()->accountLabel();
    return state;
}
