#pragma once

class AppUpdateChecker;
class HotKeyDiversion;
class KeyMonitor;
class ScreenRecordingPermissionStore;
class SettingsStore;
class ShortcutSettings;
class VelmoraxBackend;

// The program's shared objects the settings window shows and changes. All
// but hotKeys are required; none is owned and all outlive the window.
struct SettingsServices
{
    ShortcutSettings *shortcuts = nullptr;
    VelmoraxBackend *backend = nullptr;
    AppUpdateChecker *updateChecker = nullptr;
    ScreenRecordingPermissionStore *screenRecording = nullptr;
    // The stored switches (the Privacy pane's).
    SettingsStore *settings = nullptr;
    // Key presses for the shortcut recorder.
    KeyMonitor *keys = nullptr;
    // Where the recorder takes the system-wide shortcuts while it records.
    HotKeyDiversion *hotKeys = nullptr;
};
