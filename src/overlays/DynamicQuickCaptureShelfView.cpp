/*
 * Keeps a horizontal row of cards in step with the store's quick-preview items inside a notch
 * shell, and animates list changes and sideways scrolling. syncItems compares the store's list
 * with m_order and gives each card a Motion (a from and a to Placement). Cards of removed items
 * move into m_leaving. It then either runs m_listAnimation or, when the shell is not fully open,
 * settles everything at once through finishListChange. Each animation tick sets m_listProgress,
 * and layoutCards draws every card at currentPlacement minus the hidden scroll bar's value.
 * Placements are kept at scroll offset 0, so scrolling never disturbs a running motion.
 */
#include "overlays/DynamicQuickCaptureShelfView.h"

#include "capture/CaptureStore.h"
#include "overlays/DynamicQuickCaptureShelfCard.h"
#include "overlays/QuickCaptureOverlayView.h"
#include "preview/DynamicNotchOverlayGeometry.h"
#include "preview/SmoothAnimation.h"

#include <QPropertyAnimation>
#include <QRegion>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>

namespace {
constexpr qreal shelfRadius = 26;
}

DynamicQuickCaptureShelfView::DynamicQuickCaptureShelfView(CaptureStore *store, DynamicNotchPresentationState *state,
                                                           Callbacks callbacks, DragStarter *dragStarter,
                                                           QWidget *parent)
    : DynamicNotchShellView(state, DynamicNotchOverlayGeometry::quickPreviewSize, shelfRadius, parent),
      m_store(store), m_callbacks(std::move(callbacks)), m_dragStarter(dragStarter),
      m_listAnimation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    showCollapsedLayer(false);
    resize(QuickCaptureOverlayView::notchSize);
    // The row's offset lives in a hidden scroll bar, which the wheel and the
    // scroll back to the start animate.
    m_scrollBar = new QScrollBar(Qt::Horizontal, this);
    m_scrollBar->hide();
    m_scrollBar->setRange(0, 0);
    m_scrollAnimation = new QPropertyAnimation(m_scrollBar, "value", this);
    m_scrollAnimation->setDuration(scrollDurationMs);
    m_scrollAnimation->setEasingCurve(SmoothAnimation::curve());
    // Card positions subtract the scroll value, so every change of it, whether from the wheel or
    // the scroll animation, lays the cards out again.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this] { layoutCards(); });
    connect(m_listAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_listProgress = value.toReal();
        layoutCards();
    });
    // At the end of a list change, leaving cards are deleted and every motion is settled on its
    // target.
    connect(m_listAnimation, &QVariantAnimation::finished, this, [this] { finishListChange(); });
    if (store)
        connect(store, &CaptureStore::quickPreviewItemsChanged, this, [this] { syncItems(); });
    // The cards show once the shell is open.
    connect(this, &DynamicNotchShellView::shellChanged, this, [this] { layoutCards(); });
    // Builds cards for items already in the store; if the shell is not open yet, they take their
    // places at once.
    syncItems();
}

QSize DynamicQuickCaptureShelfView::itemSize(int count)
{
    // The single large card fills the centre; from two items on, smaller cards share the row.
    return count <= 1 ? QSize(292, 124) : QSize(142, 92);
}

qreal DynamicQuickCaptureShelfView::carouselViewportWidth()
{
    return DynamicNotchOverlayGeometry::expandedBodyWidth(DynamicNotchOverlayGeometry::quickPreviewSize.width());
}

QRectF DynamicQuickCaptureShelfView::viewportRect() const
{
    // The height is at least 104: one item gives 124 + 8 = 132, several give 92 + 8 = 100, raised
    // to 104.
    const qreal height = std::max<qreal>(itemSize(int(m_order.size())).height() + 8, 104);
    const qreal width = carouselViewportWidth();
    return QRectF(this->width() / 2.0 - width / 2, topPadding, width, height);
}

qreal DynamicQuickCaptureShelfView::contentWidth(int count)
{
    const QSize item = itemSize(count);
    // For three items: 44 + 3 × 142 + 4 × 10 = 510, wider than the 400 viewport. For one: 44 + 292
    // + 20 = 356. For none: 54.
    return 2 * carouselEdgeInset + count * item.width() + (count + 1) * spacing;
}

QRectF DynamicQuickCaptureShelfView::slotRect(int index, int count) const
{
    const QSize item = itemSize(count);
    const qreal viewportHeight = std::max<qreal>(item.height() + 8, 104);
    const qreal viewportWidth = carouselViewportWidth();
    const qreal content = contentWidth(count);
    // Centred while there is one card, from the leading edge with more.
    const qreal start = count <= 1 ? std::max<qreal>(0, (viewportWidth - content) / 2) : 0;
    // For index 1 of 3 in a 500-wide view: 250 − 200 + 0 + 22 + 10 + 152 = 234.
    const qreal x = width() / 2.0 - viewportWidth / 2 + start + carouselEdgeInset + spacing
        + index * (item.width() + spacing);
    // Cards are centred vertically in the viewport: for small cards, 54 + (104 − 92) / 2 = 60.
    const qreal y = topPadding + (viewportHeight - item.height()) / 2;
    return QRectF(QPointF(x, y), QSizeF(item));
}

QRectF DynamicQuickCaptureShelfView::cardRect(int index) const
{
    // Uses the final slot for the current list, not the animated placement.
    return slotRect(index, int(m_order.size())).translated(-m_scrollBar->value(), 0);
}

QList<DynamicQuickCaptureShelfCard *> DynamicQuickCaptureShelfView::leavingCards() const
{
    return m_leaving.values();
}

QList<QWidget *> DynamicQuickCaptureShelfView::expandedLayerWidgets() const
{
    QList<QWidget *> widgets;
    for (DynamicQuickCaptureShelfCard *card : m_leaving)
        widgets.append(card);
    for (DynamicQuickCaptureShelfCard *card : cards())
        widgets.append(card);
    return widgets;
}

DynamicQuickCaptureShelfView::Placement DynamicQuickCaptureShelfView::currentPlacement(const QUuid &id) const
{
    // An id with no motion yields an empty rectangle at opacity and scale 1.
    const Motion motion = m_motions.value(id);
    const qreal p = m_listProgress;
    // Linear between the two placements: an x going from 0 to 100 at progress 0.25 gives 25.
    const auto mix = [p](qreal a, qreal b) { return a + (b - a) * p; };
    const QRectF &a = motion.from.rect;
    const QRectF &b = motion.to.rect;
    return Placement{QRectF(mix(a.x(), b.x()), mix(a.y(), b.y()), mix(a.width(), b.width()),
                            mix(a.height(), b.height())),
                     mix(motion.from.opacity, motion.to.opacity), mix(motion.from.scale, motion.to.scale)};
}

void DynamicQuickCaptureShelfView::finishListChange()
{
    for (DynamicQuickCaptureShelfCard *card : std::as_const(m_leaving)) {
        card->hide();
        card->deleteLater();
    }
    // Motions of the leaving cards are dropped while their ids are still listed in m_leaving.
    for (auto it = m_leaving.cbegin(); it != m_leaving.cend(); ++it)
        m_motions.remove(it.key());
    m_leaving.clear();
    // With from equal to to, any later progress value draws each card at its settled place.
    for (Motion &motion : m_motions)
        motion.from = motion.to;
    m_listProgress = 1;
    layoutCards();
}

QList<DynamicQuickCaptureShelfCard *> DynamicQuickCaptureShelfView::cards() const
{
    QList<DynamicQuickCaptureShelfCard *> result;
    for (const QUuid &id : m_order)
        result.append(m_cards.value(id));
    return result;
}

void DynamicQuickCaptureShelfView::syncItems()
{
    const QList<QuickCapturePreviewItem> items = m_store ? m_store->quickPreviewItems() : QList<QuickCapturePreviewItem>();
    // Compared after the sync to tell whether a new item arrived at the front.
    const QUuid previousFirst = m_order.isEmpty() ? QUuid() : m_order.first();
    const bool hadCards = !m_cards.isEmpty();
    QList<QUuid> order;
    for (const QuickCapturePreviewItem &item : items) {
        order.append(item.id);
        // A card already shown takes its item's latest picture (sealed with
        // its redactions since), whether or not the order changes.
        if (DynamicQuickCaptureShelfCard *card = m_cards.value(item.id))
            card->setItem(item);
    }
    // Nothing moves unless the ids or their order changed.
    if (order == m_order && m_cards.size() == order.size())
        return;

    // Every card starts from where it is drawn now.
    QHash<QUuid, Placement> now;
    // Taken before m_motions is replaced, so cards caught mid-motion, leaving ones included, start
    // from where they are drawn.
    for (auto it = m_motions.cbegin(); it != m_motions.cend(); ++it)
        now.insert(it.key(), currentPlacement(it.key()));

    const int count = int(order.size());
    const QSize size = itemSize(count);
    QHash<QUuid, Motion> motions;
    for (int i = 0; i < count; ++i) {
        const QuickCapturePreviewItem &item = items.at(i);
        const Placement target{slotRect(i, count), 1, 1};
        DynamicQuickCaptureShelfCard *card = m_cards.value(item.id);
        if (!card) {
            const QUuid id = item.id;
            // The callback is looked up when the action fires, and an unset one does nothing.
            auto bind = [this, id](std::function<void(const QUuid &)> Callbacks::*member) {
                return [this, id, member] {
                    if (const auto &action = m_callbacks.*member)
                        action(id);
                };
            };
            DynamicQuickCaptureShelfCard::Actions actions{bind(&Callbacks::onCopy), bind(&Callbacks::onCopyAndSave),
                                                          bind(&Callbacks::onEdit), bind(&Callbacks::onDelete),
                                                          bind(&Callbacks::onDragOut), {}};
            // Without a dragFile callback, the card's dragFile action stays empty.
            if (m_callbacks.dragFile) {
                actions.dragFile = [this, id] {
                    return m_callbacks.dragFile ? m_callbacks.dragFile(id) : QUrl();
                };
            }
            card = new DynamicQuickCaptureShelfCard(item, size, actions, m_dragStarter, this);
            m_cards.insert(item.id, card);
            // Comes down from above its place, fading in and growing from 0.96.
            motions.insert(item.id, Motion{Placement{target.rect.translated(0, -target.rect.height()), 0, 0.96},
                                           target});
        } else {
            // Falls back to the target when no placement was recorded.
            motions.insert(item.id, Motion{now.value(item.id, target), target});
        }
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (!order.contains(it.key())) {
            // Goes up out of its place, fading out and shrinking to 0.96.
            const Placement from = now.value(it.key());
            // A leaving card takes no clicks while it fades.
            it.value()->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_leaving.insert(it.key(), it.value());
            motions.insert(it.key(), Motion{from, Placement{from.rect.translated(0, -from.rect.height()), 0, 0.96}});
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    // Cards already leaving from an earlier change keep their old end, restarted from where they
    // are now.
    for (auto it = m_leaving.cbegin(); it != m_leaving.cend(); ++it) {
        if (!motions.contains(it.key())) {
            const Placement from = now.value(it.key());
            motions.insert(it.key(), Motion{from, m_motions.value(it.key()).to});
        }
    }
    m_order = order;
    m_motions = motions;

    // For three items: 510 − 400 = 110; for one, 0, so the row cannot scroll.
    const int maximum = int(std::ceil(std::max<qreal>(0, contentWidth(count) - carouselViewportWidth())));
    m_scrollBar->setRange(0, maximum);
    // A new capture at the front brings the row back to its start.
    if (hadCards && !order.isEmpty() && order.first() != previousFirst && m_scrollBar->value() != 0) {
        m_scrollAnimation->stop();
        m_scrollAnimation->setStartValue(m_scrollBar->value());
        m_scrollAnimation->setEndValue(0);
        m_scrollAnimation->start();
    }

    // Nothing to watch while the shell is not open: the cards take their places.
    if (!isFullyOpen()) {
        m_listAnimation->stop();
        finishListChange();
        return;
    }
    // Progress restarts at 0, so each motion's from placement is drawn first.
    m_listProgress = 0;
    SmoothAnimation::start(m_listAnimation, 0, 1, SmoothAnimation::listChangeMs);
    layoutCards();
}

void DynamicQuickCaptureShelfView::layoutCards()
{
    const bool shown = isFullyOpen();
    const int offset = m_scrollBar->value();
    // Cards and their shadows reach past the viewport but not past the shell:
    // the part of a card outside the body is cut away (and takes no clicks).
    const QRegion shell = shown ? QRegion(hitShape().toFillPolygon().toPolygon(), Qt::WindingFill) : QRegion();
    const auto place = [&](const QUuid &id, DynamicQuickCaptureShelfCard *card) {
        const Placement placement = currentPlacement(id);
        card->setCardSize(placement.rect.size().toSize());
        card->placeCard(placement.rect.topLeft().toPoint() - QPoint(offset, 0));
        card->setAppearance(placement.opacity, placement.scale);
        if (shown) {
            // The shell moved into the card's coordinates and cut to the card; a card wholly
            // inside loses its mask.
            const QRegion inside = shell.translated(-card->pos()) & card->rect();
            if (inside == QRegion(card->rect()))
                card->clearMask();
            else
                card->setMask(inside);
        }
        // Cards are hidden until the shell is fully open.
        card->setVisible(shown);
    };
    for (const QUuid &id : std::as_const(m_order))
        place(id, m_cards.value(id));
    // Leaving cards are placed as well, so they keep animating out.
    for (auto it = m_leaving.cbegin(); it != m_leaving.cend(); ++it)
        place(it.key(), it.value());
}

void DynamicQuickCaptureShelfView::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // Horizontal motion wins; otherwise the vertical wheel scrolls the row sideways.
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    // A wheel turn takes over from a running scroll back to the start.
    m_scrollAnimation->stop();
    // A 120-unit notch moves 60 points; wheel down (negative) increases the value, and the scroll
    // bar clamps it to its range.
    m_scrollBar->setValue(m_scrollBar->value() - step / 2);
    event->accept();
}

void DynamicQuickCaptureShelfView::resizeEvent(QResizeEvent *event)
{
    DynamicNotchShellView::resizeEvent(event);
    // Slot x positions depend on width(), so a resize moves every card.
    layoutCards();
}
