#pragma once

#include "preview/DynamicNotchShellView.h"

#include <QHash>
#include <QList>
#include <QUuid>

class CaptureHistoryCarouselCard;
class CaptureHistoryModel;
class DragStarter;
class QLabel;
class QVariantAnimation;

// The top-centre form of the capture-history overlay: a notch shell that
// grows from the pill (showing the "photo.stack" symbol, a bar and a dot)
// into a 620 × 168 body holding a horizontal carousel of cards for the
// merged list, newest first, or "No captures yet" when it is empty.
//
// The carousel is a 496 × 108 viewport 52 below the shell's top. Cards are
// 132 × 99, 10 apart, after a 22-point leading spacer (the first card
// starts 32 in); a single card is centred. Scrolls (0.18 s) put their
// target at the viewport's left edge: the start when the first entry is
// selected or a new first entry arrives, otherwise the selected card.
// Cards and their shadows draw past the viewport's ends up to the shell's
// outline, which clips them.
//
// Motion: the cards and the empty state form the shell's expanded layer
// (fading in, growing from the top centre and sliding down as the shell
// opens); the pill's own row shrinks to 68 % × 78 % and fades; a list
// change that comes animated (a removal) slides the remaining cards to their
// new places while the removed card leaves and inserted ones arrive, over the
// change's duration; selection changes animate each card.
//
// A notice (what a Copy or drag made here waits for, or why it was refused;
// else why the card under the pointer shows no picture, whose own words
// give way to its bar) is wrapped in a line under the cards: the body grows
// downward to hold it whole, so nothing above it moves and no card's bar
// covers it.
//
// Nothing moves under the pointer: a list change the user did not make here
// (a capture's reading ended, the clipboard changed) while the pointer is
// over the carousel updates the cards in place and takes its order once the
// pointer leaves; the hover bar follows the pointer when cards move under
// it (a scroll).
class CaptureHistoryCarouselView : public DynamicNotchShellView
{
    Q_OBJECT

public:
    static constexpr qreal viewportWidth = 496;
    static constexpr qreal viewportHeight = 108;
    static constexpr qreal leadingSpacer = 22;
    static constexpr qreal spacing = 10;
    static constexpr int scrollAnimationMs = 180;

    CaptureHistoryCarouselView(CaptureHistoryModel *model, DynamicNotchPresentationState *state, DragStarter *drags,
                               QWidget *parent = nullptr);

    QList<CaptureHistoryCarouselCard *> cards() const { return m_cards; }
    CaptureHistoryCarouselCard *card(const QUuid &id) const;
    // Left edges of the cards in the scrolled row (row coordinates, 0 at the
    // leading spacer's start).
    QList<qreal> cardPositions() const;
    // Where each card is drawn now (row coordinates): its place, or on the
    // way to it while a list change slides the row.
    QList<qreal> displayedPositions() const;
    // Cards still playing their removal.
    QList<CaptureHistoryCarouselCard *> leavingCards() const { return m_leaving; }
    QVariantAnimation *layoutAnimation() const { return m_layoutAnimation; }
    // The layer holding the cards: the expanded shell's rectangle, clipped
    // to the shell's outline (its mask).
    QWidget *cardLayer() const { return m_strip; }
    qreal contentWidth() const;
    qreal scrollOffset() const { return m_offset; }
    // Where the running or last scroll goes.
    qreal scrollTarget() const { return m_scrollTarget; }
    QVariantAnimation *scrollAnimation() const { return m_scrollAnimation; }
    // The viewport in view coordinates.
    QRectF viewportRect() const;
    bool showsEmptyState() const;
    // The notice under the cards (see above), wrapped within the
    // viewport's width; hidden while there is none.
    QLabel *noticeLabel() const { return m_notice; }
    // What the notice says now: the model's notice, else the full
    // placeholder of the hovered card without a picture; empty: none.
    QString noticeText() const;
    // A list change that came while the pointer was over the carousel and
    // waits for it to leave (the cards keep their places meanwhile).
    bool holdsListChange() const { return m_heldChange; }

signals:
    // The body grew or shrank to hold the notice (expandedSize()): the
    // panel around it follows.
    void bodyResized();

protected:
    void paintContent(QPainter &painter, const QRectF &shellRect) override;
    void paintExpandedLayer(QPainter &painter) override;
    QList<QWidget *> expandedLayerWidgets() const override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void rebuildCards();
    // The pointer is over the carousel: nothing may move under it.
    bool pointerIsOver() const;
    // The cards shown keep their places; each shows its entry as it is now.
    void refreshHeldCards();
    // Each card shows its bar when the pointer is over it now (cards that
    // moved under a still pointer get no enter or leave of their own).
    void followPointer();
    void refreshNotice();
    // Where the notice with `text` lies (view coordinates), wrapped.
    QRect noticeGeometry(const QString &text) const;
    void layoutCards();
    void updateLayerVisibility();
    QRectF expandedShellRect() const;
    void refreshSelection(int animationMs, bool scroll);
    void scrollTo(qreal offset, bool animated);
    void setOffset(qreal offset);
    qreal maximumOffset() const;

    CaptureHistoryModel *m_model;
    DragStarter *m_drags;
    QWidget *m_strip;
    QList<CaptureHistoryCarouselCard *> m_cards;
    QList<CaptureHistoryCarouselCard *> m_leaving;
    // Row positions a list change slides from and to.
    QHash<CaptureHistoryCarouselCard *, qreal> m_fromX;
    QHash<CaptureHistoryCarouselCard *, qreal> m_toX;
    QUuid m_firstID;
    qreal m_offset = 0;
    qreal m_scrollTarget = 0;
    QVariantAnimation *m_scrollAnimation;
    qreal m_layoutProgress = 1;
    QVariantAnimation *m_layoutAnimation;
    bool m_appeared = false;
    bool m_heldChange = false;
    QLabel *m_notice;
};
