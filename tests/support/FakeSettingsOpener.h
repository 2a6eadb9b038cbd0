#pragma once

#include "platform/SettingsOpener.h"

// Counts the requests to open the settings window.
class FakeSettingsOpener : public SettingsOpener
{
public:
    void openSettings() override { ++opened; }
    int opened = 0;
};
