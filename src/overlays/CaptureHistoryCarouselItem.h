#pragma once

#include "model/CaptureItem.h"
#include "model/ClipboardHistoryItem.h"
#include "model/QuickCapturePreviewItem.h"

#include <QMetaType>
#include <QString>

#include <variant>

// The direction of a selection move in the capture-history overlay; the
// payload of the move notification.
enum class CaptureHistorySelectionDirection {
    previous,
    next,
};
Q_DECLARE_METATYPE(CaptureHistorySelectionDirection)

// One entry of the history overlay's merged list: a capture still in the
// notch shelf, a saved capture, or a clipboard entry. Everything but the
// record itself is derived from it.
class CaptureHistoryCarouselItem
{
public:
    enum class Source { quick, history, clipboard };

    explicit CaptureHistoryCarouselItem(const QuickCapturePreviewItem &item) : m_record(item) {}
    explicit CaptureHistoryCarouselItem(const CaptureItem &item) : m_record(item) {}
    explicit CaptureHistoryCarouselItem(const ClipboardHistoryItem &item) : m_record(item) {}

    Source source() const { return Source(m_record.index()); }
    const QuickCapturePreviewItem *quick() const { return std::get_if<QuickCapturePreviewItem>(&m_record); }
    const CaptureItem *capture() const { return std::get_if<CaptureItem>(&m_record); }
    const ClipboardHistoryItem *clipboard() const { return std::get_if<ClipboardHistoryItem>(&m_record); }

    QUuid id() const;
    QImage image() const;
    // The entry's file; empty for clipboard images and texts.
    QUrl fileURL() const;
    QDateTime date() const;
    // "Last" for a shelf entry, "Clip" for a clipboard entry, empty otherwise.
    QString badge() const;

private:
    std::variant<QuickCapturePreviewItem, CaptureItem, ClipboardHistoryItem> m_record;
};
