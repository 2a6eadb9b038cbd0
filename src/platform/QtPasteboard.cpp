#include "platform/QtPasteboard.h"

#include <QClipboard>
#include <QMimeData>

QtPasteboard::QtPasteboard(QClipboard *clipboard, QObject *parent)
    : QObject(parent)
    , m_clipboard(clipboard)
{
    connect(m_clipboard, &QClipboard::dataChanged, this, [this] { ++m_changeCount; });
}

bool QtPasteboard::writeImage(const QImage &image)
{
    if (image.isNull())
        return false;
    auto *data = new QMimeData;
    data->setImageData(image);
    return write(data);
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

PasteboardContent QtPasteboard::read() const
{
    PasteboardContent content;
    const QMimeData *data = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!data)
        return content;
    if (data->hasFormat(passwordManagerHintType())) {
        content.passwordManagerHint = true;
        return content;
    }
    if (data->hasImage())
        content.image = qvariant_cast<QImage>(data->imageData());
    if (data->hasUrls())
        content.urls = data->urls();
    if (data->hasText())
        content.text = data->text();
    return content;
}
