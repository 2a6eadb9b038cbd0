#include "platform/QtPasteboardReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QtPasteboardReader::QtPasteboardReader(QObject *parent)
    : QObject(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ++m_changeCount; });
}

QString QtPasteboardReader::passwordManagerHintType()
{
    return QStringLiteral("x-kde-passwordManagerHint");
}

PasteboardContent QtPasteboardReader::read() const
{
    PasteboardContent content;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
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
