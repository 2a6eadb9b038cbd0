/*
 * Opens the single settings window, deferring to the opening gate when one is set. openNow builds
 * the window on first use, places and shows it, then reports it to the onOpened callback.
 */
#include "app/SettingsWindowOpener.h"

#include "app/WindowPlacement.h"
#include "capture/PanelOpeningGate.h"
#include "settings/SettingsWindow.h"

SettingsWindowOpener::SettingsWindowOpener(std::function<SettingsServices()> services)
    : m_services(std::move(services))
{
}

SettingsWindowOpener::~SettingsWindowOpener() = default;

void SettingsWindowOpener::openSettings()
{
    if (!m_openingGate) {
        openNow();
        return;
    }
    m_openingGate->open(&m_guard, [this] { openNow(); });
}

void SettingsWindowOpener::openNow()
{
    // Built once; later openings reuse it, so the services function is called only on the first
    // opening.
    if (!m_window) {
        // Its icon is the program's (set once the first window is up).
        m_window = std::make_unique<SettingsWindow>(m_services());
    }
    WindowPlacement::openOnOpeningScreen(m_window.get());
    m_window->openSettings();
    WindowPlacement::keepInsideWhileMapping(m_window.get());
    if (m_onOpened)
        m_onOpened(m_window.get());
}
