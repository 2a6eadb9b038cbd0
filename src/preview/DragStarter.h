#pragma once

#include <QImage>
#include <QUrl>

class QWidget;

// Starts the drag of a saved capture file out of the program and tells
// whether a target accepted it. The real one runs QDrag::exec(), a nested
// event loop that returns when the drop is done; tests may swap in a fake.
class DragStarter
{
public:
    virtual ~DragStarter() = default;

    // Drags fileURL from source with image (scaled into the source's size) as
    // the drag picture; copy only. True when a target accepted the drop.
    virtual bool dragFile(QWidget *source, const QUrl &fileURL, const QImage &image) = 0;
};

// The drag of a real QDrag: text/uri-list of the file and image/png of the
// file's own bytes, read only when a target asks for them. The data stays
// readable after dragFile() returns and after the source widget is gone, as
// long as the target is still reading it (on X11 that is after the release).
class QtDragStarter : public DragStarter
{
public:
    bool dragFile(QWidget *source, const QUrl &fileURL, const QImage &image) override;

    // The one the views use when they are given none.
    static QtDragStarter &shared();
};
