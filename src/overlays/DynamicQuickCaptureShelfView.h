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
class QVariantAnimation;

// The notch shelf's content: a notch shell (500 × 212, radius 26) hanging
// from the top centre that holds a row of cards, one per item of the store's
// quickPreviewItems, newest first. One item: a 292 × 124 card centred in the
// 400-point viewport; two or more: 142 × 92 cards from the leading edge, 10
// apart, after a 22-point spacer; the row scrolls sideways when it is wider.
// Cards and their shadows are drawn past the viewport, up to the shell. A new
// capture at the front scrolls the row back to its start (0.18 s). Each card's
// actions call the view's closures with the item's id.
// A change of the list animates over the smooth 0.18 s curve
// (listAnimation()): remaining cards slide and resize to their new places,
// a new card comes down from above while fading in and scaling up from 0.96,
// a removed one goes up the same way and is deleted at the end. A change
// while the shell is not open places the cards at once.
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
        // The file an item's drag-out carries; empty refuses it. Unset: the item's file.
        std::function<QUrl(const QUuid &)> dragFile;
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
    // The listed cards, in list order (not the ones leaving).
    QList<DynamicQuickCaptureShelfCard *> cards() const;
    // Cards of removed items still fading out.
    QList<DynamicQuickCaptureShelfCard *> leavingCards() const;
    QVariantAnimation *listAnimation() const { return m_listAnimation; }
    QScrollBar *scrollBar() const { return m_scrollBar; }
    QPropertyAnimation *scrollAnimation() const { return m_scrollAnimation; }

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QList<QWidget *> expandedLayerWidgets() const override;

private:
    // Where a card is drawn, at the list animation's start and end.
    struct Placement
    {
        QRectF rect; // in row coordinates (scroll offset 0)
        qreal opacity = 1;
        qreal scale = 1;
    };
    struct Motion
    {
        Placement from;
        Placement to;
    };

    void syncItems();
    void layoutCards();
    QRectF slotRect(int index, int count) const;
    Placement currentPlacement(const QUuid &id) const;
    void finishListChange();

    QPointer<CaptureStore> m_store;
    Callbacks m_callbacks;
    DragStarter *m_dragStarter;
    QList<QUuid> m_order;
    QHash<QUuid, DynamicQuickCaptureShelfCard *> m_cards;
    QHash<QUuid, DynamicQuickCaptureShelfCard *> m_leaving;
    QHash<QUuid, Motion> m_motions;
    qreal m_listProgress = 1;
    QVariantAnimation *m_listAnimation;
    QScrollBar *m_scrollBar;
    QPropertyAnimation *m_scrollAnimation;
};
