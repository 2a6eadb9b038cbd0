#pragma once

#include "platform/TiledWindowCovers.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class CaptureStore;

// A system capture takes the program's windows out of the picture. Those a
// tiling window manager lays out stay in their places under covers that show
// the desktop's background, so the user's other windows keep theirs; the
// covers go once the capture is over, however it ended. The others are
// hidden.
//
// Without a tray the editor is the way into the program: a hidden editor is
// brought back once the capture is over, however it ended (taken, abandoned
// pick, failure), in the state it had (shown or minimised) and without
// taking the keyboard from the quick preview that may have just opened. With
// a tray a hidden editor stays hidden: the tray is the way in.
class EditorCaptureReturn : public QObject
{
    Q_OBJECT

public:
    EditorCaptureReturn(CaptureStore *store, std::function<bool()> hasTray, QObject *parent = nullptr);

    // The window to bring back; until it is set nothing comes back.
    void setEditor(QWidget *editor);

    // The capture store's hideWindows step: covers or hides the program's
    // own windows and notes whether the editor went off the screen.
    void hideForCapture();

private:
    void captureStateChanged();
    void bringBack();

    CaptureStore *m_store;
    std::function<bool()> m_hasTray;
    QPointer<QWidget> m_editor;
    TiledWindowCovers m_covers;
    bool m_hidden = false;
    bool m_wasMinimized = false;
};
