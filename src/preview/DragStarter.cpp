#include "preview/DragStarter.h"

#include <QCoreApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace {

// A file's URL and, on request, its PNG bytes (never read before a target asks).
class CaptureFileMimeData : public QMimeData
{
public:
    explicit CaptureFileMimeData(const QUrl &fileURL) : m_fileURL(fileURL) { setUrls({fileURL}); }

    QStringList formats() const override
    {
        return {QStringLiteral("text/uri-list"), QStringLiteral("image/png")};
    }

    bool hasFormat(const QString &mimeType) const override { return formats().contains(mimeType); }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        if (mimeType == QLatin1String("image/png")) {
            QFile file(m_fileURL.toLocalFile());
            if (!file.open(QIODevice::ReadOnly))
                return {};
            return file.readAll();
        }
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    QUrl m_fileURL;
};

} // namespace

bool QtDragStarter::dragFile(QWidget *source, const QUrl &fileURL, const QImage &image)
{
    // Another X11 program reads the dropped data only after the release, from
    // the drag object, while the view that started the drag may already be
    // closed and deleted: the drag belongs to the application, not to the
    // view. Qt's X11 drag deletes it once the target reports that it has
    // finished (or gave up waiting for that); a drag that no target took is
    // deleted here.
    QPointer<QDrag> drag = new QDrag(QCoreApplication::instance());
    drag->setMimeData(new CaptureFileMimeData(fileURL));
    if (!image.isNull() && source && !source->size().isEmpty()) {
        const qreal ratio = source->devicePixelRatioF();
        QPixmap picture = QPixmap::fromImage(
            image.scaled(source->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        picture.setDevicePixelRatio(ratio);
        drag->setPixmap(picture);
        drag->setHotSpot(source->mapFromGlobal(QCursor::pos()));
    }
    const bool accepted = drag->exec(Qt::CopyAction, Qt::CopyAction) != Qt::IgnoreAction;
    if (!accepted && drag)
        drag->deleteLater();
    return accepted;
}

QtDragStarter &QtDragStarter::shared()
{
    static QtDragStarter starter;
    return starter;
}
