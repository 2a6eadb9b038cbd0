#pragma once

#include "capture/PanelOpeningGate.h"
#include "platform/SettingsOpener.h"
#include "settings/SettingsServices.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class SettingsWindow;

// Opens the settings window, built on the first request with the program's
// shared objects and kept for the rest of the run. Asked for while a
// capture's picture is being taken (from the tray, or from the editor during
// a countdown), it opens once the picture has been taken.
class SettingsWindowOpener : public SettingsOpener
{
public:
    explicit SettingsWindowOpener(std::function<SettingsServices()> services);
    ~SettingsWindowOpener() override;

    // Where it opens; until it is set, at once.
    void setOpeningGate(PanelOpeningGate *gate) { m_openingGate = gate; }
    // Told the window each time it has been opened or brought forward.
    void setOnOpened(std::function<void(QWidget *)> opened) { m_onOpened = std::move(opened); }

    void openSettings() override;

    // The window once it has been built; null before.
    SettingsWindow *window() const { return m_window.get(); }

private:
    void openNow();

    std::function<SettingsServices()> m_services;
    std::function<void(QWidget *)> m_onOpened;
    std::unique_ptr<SettingsWindow> m_window;
    QPointer<PanelOpeningGate> m_openingGate;
    // Drops an opening still waiting when the opener goes.
    QObject m_guard;
};
