#include "platform/QtPasteboard.h"

#include "platform/X11ClipboardReader.h"
#include "platform/X11EventClock.h"

#include "platform/PngWriter.h"

#include <QBuffer>
#include <QClipboard>
#include <QFuture>
#include <QGuiApplication>
#include <QMimeData>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A copied image whose PNG is made on another thread as soon as it is
// copied. A program that pastes asks for PNG, and Qt would encode it on the
// main thread right then, the windows standing still meanwhile (a fifth of
// a second for a laptop screen, more for a larger export). A request that
// comes before the encoding has ended waits for the rest of it; the other
// image types are made by Qt, when asked for, as before.
class ImageMimeData : public QMimeData
{
public:
    explicit ImageMimeData(const QImage &image)
        : m_png(QtConcurrent::run([image] {
              QByteArray bytes;
              QBuffer buffer(&bytes);
              buffer.open(QIODevice::WriteOnly);
              return PngWriter::write(image, &buffer, nullptr) ? bytes : QByteArray();
          }))
    {
        setImageData(image);
    }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        // Qt's own image type is PNG data too.
        const bool png = mimeType == QLatin1String("image/png") || mimeType == QLatin1String("application/x-qt-image");
        if (png && type == QMetaType(QMetaType::QByteArray)) {
            const QByteArray bytes = m_png.result();
            if (!bytes.isEmpty())
                return bytes;
        }
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    QFuture<QByteArray> m_png;
};

} // namespace

QtPasteboard::QtPasteboard(QClipboard *clipboard, QObject *parent)
    : QObject(parent)
    , m_clipboard(clipboard)
{
    if (qGuiApp && qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        m_clock = new X11EventClock(this);
}

QtPasteboard::~QtPasteboard() = default;

void QtPasteboard::follow(QObject *guard, const PasteboardLimits &limits, Receiver receiver)
{
    m_guard = guard;
    m_receiver = std::move(receiver);
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!m_following) {
        m_following = true;
        if (x11) {
            m_reader = new X11ClipboardReader(X11ClipboardReader::clientOf(x11->connection()), {}, this);
            connect(m_reader, &X11ClipboardReader::offered, this, &QtPasteboard::deliver);
            connect(m_reader, &X11ClipboardReader::ownOffer, this, &QtPasteboard::readOwn);
        } else {
            // Without X the clipboard is this process's alone.
            connect(m_clipboard, &QClipboard::dataChanged, this, &QtPasteboard::readOwn);
        }
    }
    if (m_reader)
        m_reader->follow(limits);
    else
        readOwn();
}

void QtPasteboard::readOwn()
{
    const bool x11 = m_reader != nullptr;
    // Another program may have taken the clipboard since: the reader follows
    // that owner, and its offer must not be read here, on the main thread.
    if (x11 && !m_clipboard->ownsClipboard())
        return;
    const QMimeData *data = m_clipboard->mimeData(QClipboard::Clipboard);
    // Qt stands for another program's offer with mime data of its own
    // (platform data that asks the owner on every read).
    if (!data || (x11 && data->inherits("QInternalMimeData")))
        return;
    PasteboardContent content;
    if (data->hasFormat(passwordManagerHintType())) {
        content.passwordManagerHint = true;
    } else {
        if (data->hasImage())
            content.image = qvariant_cast<QImage>(data->imageData());
        if (data->hasUrls())
            content.urls = data->urls();
        if (data->hasText())
            content.text = data->text();
    }
    deliver(content);
}

void QtPasteboard::deliver(const PasteboardContent &content)
{
    if (m_guard && m_receiver)
        m_receiver(content);
}

bool QtPasteboard::writeImage(const QImage &image)
{
    if (image.isNull())
        return false;
    return write(new ImageMimeData(image));
}

bool QtPasteboard::writeText(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    return write(data);
}

bool QtPasteboard::writeUrls(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return write(data);
}

bool QtPasteboard::write(QMimeData *data)
{
    // The clipboard takes ownership of data, also when the server refuses it.
    m_clipboard->setMimeData(data, QClipboard::Clipboard);
    return m_clipboard->mimeData(QClipboard::Clipboard) == data;
}

QString QtPasteboard::passwordManagerHintType()
{
    return QStringLiteral("x-kde-passwordManagerHint");
}
