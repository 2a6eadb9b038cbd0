#pragma once

class DragStarter;
class EditorPresenter;
class KeyMonitor;
class LevelRegistry;
class NotificationHub;
class Scheduler;
class ScreenInfo;

// What the history overlay and the capture launcher use, made once by the
// composition root; every pointer must outlive the overlays. drags may be
// null (the history's cards then offer no drag-out); editor may be null (no
// editor is shown).
struct OverlayServices
{
    const ScreenInfo *screens = nullptr;
    Scheduler *scheduler = nullptr;
    KeyMonitor *keys = nullptr;
    NotificationHub *hub = nullptr;
    LevelRegistry *levels = nullptr;
    EditorPresenter *editor = nullptr;
    DragStarter *drags = nullptr;
};
