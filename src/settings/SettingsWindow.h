#pragma once

#include "platform/SettingsOpener.h"
#include "settings/SettingsServices.h"

#include <QWidget>

class VelmoraxSettingsView;

// The settings window: the settings view at its fixed 680 × 660, as large
// as the window may be. In a window that its screen shows smaller (the
// program's windows never ask for more than that) the tabs stay at the top
// and the pane below them scrolls; each opening starts at the top of the
// pane. Opening
// shows it, or brings it to the front when it is already open; closing (its
// close button, Escape or Ctrl+W) hides it (the panes see that as going
// away) and keeps it for the next opening. It opens with the keyboard in it
// (in the address field when signed out, else on the tabs) and its ring
// shows where from the start, not only once a key has moved the focus.
class SettingsWindow : public QWidget, public SettingsOpener
{
    Q_OBJECT

public:
    static inline const QString windowTitleText = QStringLiteral("Velmorax Settings");

    explicit SettingsWindow(const SettingsServices &services, QWidget *parent = nullptr);

    VelmoraxSettingsView *view() const { return m_view; }

    void openSettings() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    VelmoraxSettingsView *m_view;
};
