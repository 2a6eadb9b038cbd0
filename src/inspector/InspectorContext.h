#pragma once

#include <functional>

class CaptureStore;
class PresetDialogs;
class Scheduler;
class EditorState;
class OpenPanels;
class SettingsOpener;
class ShortcutSettings;
class VelmoraxBackend;
class VideoFrameReader;

// What the inspector column and each of its sections work with. The column
// owns none of it; the composition root hands it in.
struct InspectorContext
{
    EditorState *editorState = nullptr;
    CaptureStore *captureStore = nullptr;
    VelmoraxBackend *backend = nullptr;
    ShortcutSettings *shortcutSettings = nullptr;
    // Opens the settings window (the preset row sends signed-out users there).
    SettingsOpener *settingsOpener = nullptr;
    // Abandons a video background that is still being prepared; set by the
    // column for its sections.
    std::function<void()> cancelPendingVideoLoad;
    // The preset row's naming and replace questions; null: Qt dialogs.
    PresetDialogs *presetDialogs = nullptr;
    // Reads the first frame of a chosen background video (off the GUI thread).
    VideoFrameReader *videoFrameReader = nullptr;
    // The photo and video choosers.
    OpenPanels *openPanels = nullptr;
    // Runs the work a section leaves for later (the check of the built-in
    // wallpapers' files) and shows the column's sections below its first
    // screenful: the program holds both until the editor's first frame.
    // Null: the check on the next turn of the event loop, and every section
    // shown from the start.
    Scheduler *scheduler = nullptr;
};
