#include "settings/SettingsWindow.h"

#include "settings/VelmoraxSettingsView.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(const SettingsServices &services, QWidget *parent)
    : QWidget(parent, Qt::Window), m_view(new VelmoraxSettingsView(services, this))
{
    setWindowTitle(windowTitleText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFixedSize(m_view->size());
}

void SettingsWindow::openSettings()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}
