#include "preview/DragStarter.h"

#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QPixmap>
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
    auto *drag = new QDrag(source);
    drag->setMimeData(new CaptureFileMimeData(fileURL));
    if (!image.isNull() && source && !source->size().isEmpty()) {
        const qreal ratio = source->devicePixelRatioF();
        QPixmap picture = QPixmap::fromImage(
            image.scaled(source->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        picture.setDevicePixelRatio(ratio);
        drag->setPixmap(picture);
        drag->setHotSpot(source->mapFromGlobal(QCursor::pos()));
    }
    return drag->exec(Qt::CopyAction, Qt::CopyAction) != Qt::IgnoreAction;
}

QtDragStarter &QtDragStarter::shared()
{
    static QtDragStarter starter;
    return starter;
}
