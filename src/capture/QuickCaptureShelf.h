#pragma once

#include <QObject>
#include <QRectF>
#include <QUrl>
#include <QUuid>

#include <functional>

// The shelf of recent captures that hangs from a notched screen's top edge,
// as the capture store drives it. It lists the store's quickPreviewItems.
// Main thread.
class QuickCaptureShelf : public QObject
{
    Q_OBJECT

public:
    // Item actions carry the item's id; onClose is called once, when the
    // shelf has closed.
    struct Callbacks
    {
        std::function<void(const QUuid &)> onCopy;
        std::function<void(const QUuid &)> onCopyAndSave;
        std::function<void(const QUuid &)> onEdit;
        std::function<void(const QUuid &)> onDelete;
        std::function<void(const QUuid &)> onDragOut;
        std::function<void()> onClose;
        // Asked as an item's drag-out starts: the file it carries; empty
        // refuses the drag (the store has said why). Unset: the item's file.
        std::function<QUrl(const QUuid &)> dragFile;
    };

    using QObject::QObject;

    // Shows the shelf (opening it when hidden, refreshing it when shown).
    virtual void show() = 0;
    // Closes the shelf, animated or at once; completion runs after the close.
    virtual void dismiss(bool animated, std::function<void()> completion) = 0;
    // The open shelf's rectangle on the screen (global coordinates); empty
    // while it is not on screen.
    virtual QRectF frame() const = 0;
};
