#pragma once

#include "preview/DynamicNotchShellView.h"

#include <QHash>
#include <QPointer>
#include <QUuid>

#include <functional>

class CaptureStore;
class DragStarter;
class DynamicQuickCaptureShelfCard;
class QPropertyAnimation;
class QScrollBar;

// The notch shelf's content: a notch shell (500 × 212, radius 26) hanging
// from the top centre that holds a row of cards, one per item of the store's
// quickPreviewItems, newest first. One item: a 292 × 124 card centred in the
// 400-point viewport; two or more: 142 × 92 cards from the leading edge, 10
// apart, after a 22-point spacer; the row scrolls sideways when it is wider.
// Cards and their shadows are drawn past the viewport, up to the shell. A new
// capture at the front scrolls the row back to its start (0.18 s). Each card's
// actions call the view's closures with the item's id.
class DynamicQuickCaptureShelfView : public DynamicNotchShellView
{
    Q_OBJECT

public:
    struct Callbacks
    {
        std::function<void(const QUuid &)> onCopy;
        std::function<void(const QUuid &)> onCopyAndSave;
        std::function<void(const QUuid &)> onEdit;
        std::function<void(const QUuid &)> onDelete;
        std::function<void(const QUuid &)> onDragOut;
    };

    static constexpr qreal carouselEdgeInset = 22;
    static constexpr qreal spacing = 10;
    static constexpr qreal topPadding = 54;
    static constexpr int scrollDurationMs = 180;

    DynamicQuickCaptureShelfView(CaptureStore *store, DynamicNotchPresentationState *state, Callbacks callbacks,
                                 DragStarter *dragStarter = nullptr, QWidget *parent = nullptr);

    // 292 × 124 for at most one item, 142 × 92 for more.
    static QSize itemSize(int count);
    // 400: the expanded body's width.
    static qreal carouselViewportWidth();
    // The viewport in view coordinates (the view being the 500 × 212 panel).
    QRectF viewportRect() const;
    // The row's width: two spacers, the cards and the gaps between all.
    static qreal contentWidth(int count);
    // Card i's rectangle in view coordinates at the current scroll offset.
    QRectF cardRect(int index) const;
    QList<DynamicQuickCaptureShelfCard *> cards() const;
    QScrollBar *scrollBar() const { return m_scrollBar; }
    QPropertyAnimation *scrollAnimation() const { return m_scrollAnimation; }

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncItems();
    void layoutCards();

    QPointer<CaptureStore> m_store;
    Callbacks m_callbacks;
    DragStarter *m_dragStarter;
    QList<QUuid> m_order;
    QHash<QUuid, DynamicQuickCaptureShelfCard *> m_cards;
    QScrollBar *m_scrollBar;
    QPropertyAnimation *m_scrollAnimation;
};
