#include "settings/SettingsWindow.h"

#include "settings/VelmoraxSettingsView.h"

#include <QAction>
#include <QShowEvent>
#include <QVBoxLayout>

SettingsWindow::SettingsWindow(const SettingsServices &services, QWidget *parent)
    : QWidget(parent, Qt::Window), m_view(new VelmoraxSettingsView(services, this))
{
    setWindowTitle(windowTitleText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window asks for the view's size; made smaller than that (a screen
    // that shows less), the view keeps its tabs in view and scrolls the pane.
    layout->addWidget(m_view);
    setMinimumSize(m_view->maximumSize());
    setMaximumSize(m_view->maximumSize());
    resize(m_view->maximumSize());

    // Escape and the desktop's close keys (Ctrl+W) close it from anywhere in
    // it. While a shortcut is being recorded the recorder sees every key
    // first: Escape then ends the recording and Ctrl+W is recorded.
    auto *closing = new QAction(this);
    QList<QKeySequence> keys{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence &close : QKeySequence::keyBindings(QKeySequence::Close)) {
        if (!keys.contains(close))
            keys << close;
    }
    closing->setShortcuts(keys);
    closing->setShortcutContext(Qt::WindowShortcut);
    connect(closing, &QAction::triggered, this, &QWidget::close);
    addAction(closing);
}

void SettingsWindow::openSettings()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void SettingsWindow::showEvent(QShowEvent *event)
{
    // The stock controls (the tabs) ring their focus only once the keyboard
    // has moved it in this window; a keyboard user who has just opened it
    // must see where it is too.
    setAttribute(Qt::WA_KeyboardFocusChange);
    // Each opening starts at the top of its pane, wherever the last one
    // was scrolled to.
    if (!event->spontaneous())
        m_view->scrollPanesToStart();
    QWidget::showEvent(event);
}
