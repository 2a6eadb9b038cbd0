/*
 * Handles a widget that starts a file drag of a capture when the pointer moves with the left
 * button held after a press on it. It hands the drag to a DragStarter, which defaults to the
 * shared Qt one. If that starter reports an accepted drop, it runs the success callback.
 */
#include "preview/ScreenshotFileDragSource.h"

#include "preview/DragStarter.h"

#include <QMouseEvent>
#include <QPointer>

ScreenshotFileDragSource::ScreenshotFileDragSource(const QImage &image, const QUrl &fileURL,
                                                   std::function<void()> onSuccessfulDrag, DragStarter *starter,
                                                   QWidget *parent)
    : QWidget(parent), m_image(image), m_fileURL(fileURL), m_onSuccessfulDrag(std::move(onSuccessfulDrag)),
      m_starter(starter ? starter : &QtDragStarter::shared())
{
    // No system background is painted, so the picture under this layer stays visible.
    setAttribute(Qt::WA_NoSystemBackground);
}

void ScreenshotFileDragSource::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms the drag; any other button clears a pending one.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ScreenshotFileDragSource::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    // Disarming before the drag starts means one press starts at most one drag, even if later
    // moves arrive.
    m_pressed = false;
    // A set provider takes precedence over the stored URL. It is asked only at the moment the drag
    // starts.
    const QUrl file = m_fileProvider ? m_fileProvider() : m_fileURL;
    if (file.isEmpty())
        return;
    // The guard becomes null if this widget is destroyed while dragFile runs.
    QPointer<ScreenshotFileDragSource> self(this);
    const bool accepted = m_starter->dragFile(this, file, m_image);
    // The nested loop may have closed the owner; the action current now runs.
    if (accepted && self && self->m_onSuccessfulDrag)
        self->m_onSuccessfulDrag();
}

void ScreenshotFileDragSource::mouseReleaseEvent(QMouseEvent *)
{
    // Releasing without moving leaves nothing armed, so a plain click never starts a drag.
    m_pressed = false;
}
