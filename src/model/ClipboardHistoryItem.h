#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QUuid>

// What the clipboard held: an image, a text or a file.
struct ClipboardHistoryPayload
{
    enum class Kind { image, text, file };

    static ClipboardHistoryPayload fromImage(const QImage &image) { return {Kind::image, image, {}, {}}; }
    static ClipboardHistoryPayload fromText(const QString &text) { return {Kind::text, {}, text, {}}; }
    static ClipboardHistoryPayload fromFile(const QUrl &url) { return {Kind::file, {}, {}, url}; }

    Kind kind;
    QImage image; // Kind::image only
    QString text; // Kind::text only
    QUrl file;    // Kind::file only
};

// One entry of the clipboard history. A fresh id at every construction.
struct ClipboardHistoryItem
{
    ClipboardHistoryItem(const QString &title, const QDateTime &date, const QImage &preview,
                         const ClipboardHistoryPayload &payload)
        : id(QUuid::createUuid()), title(title), date(date), preview(preview), payload(payload)
    {
    }

    QUuid id;
    QString title;
    QDateTime date;
    QImage preview;
    ClipboardHistoryPayload payload;
};
