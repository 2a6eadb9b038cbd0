#include "platform/DragStarter.h"

#include <QDrag>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

bool QtDragStarter::startFileDrag(QWidget *source, const QString &path, const QPixmap &picture)
{
    auto *drag = new QDrag(source);
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    drag->setMimeData(data);
    if (!picture.isNull())
        drag->setPixmap(picture);
    return drag->exec(Qt::CopyAction) != Qt::IgnoreAction;
}
