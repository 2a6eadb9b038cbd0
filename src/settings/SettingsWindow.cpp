#include "settings/SettingsWindow.h"

#include "settings/VelmoraxSettingsView.h"

#include <QAction>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

SettingsWindow::SettingsWindow(const SettingsServices &services, QWidget *parent)
    : QWidget(parent, Qt::Window), m_view(new VelmoraxSettingsView(services, this))
{
    setWindowTitle(windowTitleText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view keeps its size; a window made smaller than it (a screen
    // that shows less) scrolls it.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignCenter);
    // Not a stop of its own for the keyboard: Tab goes from the panes to the tabs.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(m_view);
    layout->addWidget(scroll);
    setMinimumSize(m_view->size());
    setMaximumSize(m_view->size());
    resize(m_view->size());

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
    QWidget::showEvent(event);
}
