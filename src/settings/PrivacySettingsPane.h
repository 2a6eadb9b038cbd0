#pragma once

#include "settings/SettingsPane.h"

class QLabel;
class SettingsStore;
class SettingsSwitch;

// The Privacy tab: one switch for the automatic redaction of sensitive text
// in new captures, stored under "Velmorax.autoRedactSensitiveText" (false
// while nothing is stored). The switch reads and writes the stored value
// directly and follows every change of it; the pane keeps no copy.
class PrivacySettingsPane : public SettingsPane
{
    Q_OBJECT

public:
    static inline const QString onCaption =
        QStringLiteral("New captures are checked on-device before the quick preview appears.");
    static inline const QString offCaption = QStringLiteral("Smart Redact is still available from the editor toolbar.");

    explicit PrivacySettingsPane(SettingsStore *settings, QWidget *parent = nullptr);

    SettingsSwitch *autoRedactSwitch() const { return m_switch; }
    QString caption() const;

protected:
    // The stored value may have changed behind the pane's back.
    void appeared() override { showStoredValue(); }

private:
    bool storedValue() const;
    void showStoredValue();

    SettingsStore *m_settings;
    SettingsSwitch *m_switch;
    QLabel *m_caption;
};
