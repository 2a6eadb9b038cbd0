#pragma once

#include <QDateTime>
#include <QImage>
#include <QUrl>
#include <QUuid>

// One capture shown in the quick preview and the shelf. Equal by id only.
struct QuickCapturePreviewItem
{
    QuickCapturePreviewItem(const QImage &image, const QUrl &fileURL, const QDateTime &date)
        : id(QUuid::createUuid()), image(image), fileURL(fileURL), date(date)
    {
    }

    QUuid id;
    QImage image;
    QUrl fileURL;
    QDateTime date;

    friend bool operator==(const QuickCapturePreviewItem &a, const QuickCapturePreviewItem &b)
    {
        return a.id == b.id;
    }
    friend bool operator!=(const QuickCapturePreviewItem &a, const QuickCapturePreviewItem &b) { return !(a == b); }
};
