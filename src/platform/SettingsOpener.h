#pragma once

// Opens the settings window, or brings it to the front when it is open.
class SettingsOpener
{
public:
    virtual ~SettingsOpener() = default;
    virtual void openSettings() = 0;
};
