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
