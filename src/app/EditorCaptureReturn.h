#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class CaptureStore;

// Without a tray the editor is the way into the program. A system capture
// hides the program's windows so they stay out of the picture; this brings
// the editor back once the capture is over, however it ended (taken,
// abandoned pick, failure), in the state it had (shown or minimised) and
// without taking the keyboard from the quick preview that may have just
// opened. With a tray nothing comes back: the tray is the way in.
class EditorCaptureReturn : public QObject
{
    Q_OBJECT

public:
    EditorCaptureReturn(CaptureStore *store, std::function<bool()> hasTray, QObject *parent = nullptr);

    // The window to bring back; until it is set nothing comes back.
    void setEditor(QWidget *editor);

    // The capture store's hideWindows step: notes whether the editor was on
    // screen, then hides the program's own windows.
    void hideForCapture();

private:
    void captureStateChanged();
    void bringBack();

    CaptureStore *m_store;
    std::function<bool()> m_hasTray;
    QPointer<QWidget> m_editor;
    bool m_hidden = false;
    bool m_wasMinimized = false;
};
