#pragma once

#include "model/CaptureMode.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QUuid>

// One entry of the capture history. A fresh id at every construction.
struct CaptureItem
{
    CaptureItem(const QString &title, const QUrl &url, const QDateTime &date, const QImage &thumbnail,
                CaptureMode mode)
        : id(QUuid::createUuid()), title(title), url(url), date(date), thumbnail(thumbnail), mode(mode)
    {
    }

    QUuid id;
    QString title;
    QUrl url;
    QDateTime date;
    QImage thumbnail;
    CaptureMode mode;
};
