#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>

#include <functional>

// One floating quick-preview panel ("Velmorax Quick Capture") as the capture
// store drives it. Main thread.
class QuickCaptureOverlay : public QObject
{
    Q_OBJECT

public:
    // What the panel reports back. The four actions close the panel after
    // reporting; onClose follows every close.
    struct Callbacks
    {
        std::function<void()> onCopy;
        std::function<void()> onCopyAndSave;
        std::function<void()> onEdit;
        std::function<void()> onDelete;
        std::function<void()> onClose;
        // Asked as a drag-out starts: the file it carries; empty refuses the
        // drag (the store has said why). Unset: the panel's capture file.
        std::function<QUrl()> dragFile;
    };

    using QObject::QObject;

    // Places the panel at stack place index (0 = lowest) of its screen's
    // stack and shows it without taking the focus.
    virtual void show(int index) = 0;
    virtual void moveToStackPosition(int index, bool animated) = 0;
    // Hides the panel without closing it, so that a capture does not show it;
    // show() brings it back.
    virtual void hideForCapture() = 0;
    virtual void close() = 0;
    // Shows `image` from now on in place of the picture the panel was made
    // with (its capture, now sealed with its redactions), and drags it out
    // as the drag image.
    virtual void setImage(const QImage &image) = 0;
    // The screen whose stack the panel is in (an index into the screens):
    // the one it stands on, or, before it is first shown, the one it will be
    // shown on; -1 when there is no screen. Each screen stacks its own
    // previews.
    virtual int stackScreen() const = 0;
};
