#pragma once

#include <QPixmap>
#include <QString>

class QWidget;

// Starts dragging a file out of the program: a copy-only drag carrying the
// file's URL, shown with a picture. Returns once the drag has ended; true when
// a target took it. Main thread only.
class DragStarter
{
public:
    virtual ~DragStarter() = default;
    virtual bool startFileDrag(QWidget *source, const QString &path, const QPixmap &picture) = 0;
};

// The real drag: QDrag with the file's URL, copy action only.
class QtDragStarter : public DragStarter
{
public:
    bool startFileDrag(QWidget *source, const QString &path, const QPixmap &picture) override;
};
