/*
 * Derives every shown property of an entry from its one record. std::visit reads the fields that
 * all three record types have (id, date). Chains of get_if handle fields named differently per
 * type, falling through to the clipboard record last, which the code assumes is then held.
 */
#include "overlays/CaptureHistoryCarouselItem.h"

QUuid CaptureHistoryCarouselItem::id() const
{
    return std::visit([](const auto &record) { return record.id; }, m_record);
}

QImage CaptureHistoryCarouselItem::image() const
{
    if (const auto *item = quick())
        return item->image;
    if (const auto *item = capture())
        return item->thumbnail;
    return clipboard()->preview;
}

QUrl CaptureHistoryCarouselItem::fileURL() const
{
    if (const auto *item = quick())
        return item->fileURL;
    if (const auto *item = capture())
        return item->url;
    const ClipboardHistoryPayload &payload = clipboard()->payload;
    // Only clipboard entries of the file kind have a file; clipboard images and texts return an
    // empty URL.
    return payload.kind == ClipboardHistoryPayload::Kind::file ? payload.file : QUrl();
}

QDateTime CaptureHistoryCarouselItem::date() const
{
    return std::visit([](const auto &record) { return record.date; }, m_record);
}

QString CaptureHistoryCarouselItem::badge() const
{
    // source() casts the variant's index, so the enum's order must match the variant's
    // alternatives: quick, history, clipboard.
    switch (source()) {
    case Source::quick:
        return QStringLiteral("Last");
    case Source::clipboard:
        return QStringLiteral("Clip");
    case Source::history:
        break;
    }
    return {};
}
