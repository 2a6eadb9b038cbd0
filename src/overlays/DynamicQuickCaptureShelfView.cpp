#include "overlays/DynamicQuickCaptureShelfView.h"

#include "capture/CaptureStore.h"
#include "overlays/DynamicQuickCaptureShelfCard.h"
#include "overlays/QuickCaptureOverlayView.h"
#include "preview/DynamicNotchOverlayGeometry.h"

#include <QPropertyAnimation>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
constexpr qreal shelfRadius = 26;
}

DynamicQuickCaptureShelfView::DynamicQuickCaptureShelfView(CaptureStore *store, DynamicNotchPresentationState *state,
                                                           Callbacks callbacks, DragStarter *dragStarter,
                                                           QWidget *parent)
    : DynamicNotchShellView(state, DynamicNotchOverlayGeometry::quickPreviewSize, shelfRadius, parent),
      m_store(store), m_callbacks(std::move(callbacks)), m_dragStarter(dragStarter)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(QuickCaptureOverlayView::notchSize);
    // The row's offset lives in a hidden scroll bar, which the wheel and the
    // scroll back to the start animate.
    m_scrollBar = new QScrollBar(Qt::Horizontal, this);
    m_scrollBar->hide();
    m_scrollBar->setRange(0, 0);
    m_scrollAnimation = new QPropertyAnimation(m_scrollBar, "value", this);
    m_scrollAnimation->setDuration(scrollDurationMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this] { layoutCards(); });
    if (store)
        connect(store, &CaptureStore::quickPreviewItemsChanged, this, [this] { syncItems(); });
    if (state) {
        connect(state, &DynamicNotchPresentationState::isExpandedChanged, this, [this] { layoutCards(); });
        connect(state, &DynamicNotchPresentationState::isVisibleChanged, this, [this] { layoutCards(); });
    }
    syncItems();
}

QSize DynamicQuickCaptureShelfView::itemSize(int count)
{
    return count <= 1 ? QSize(292, 124) : QSize(142, 92);
}

qreal DynamicQuickCaptureShelfView::carouselViewportWidth()
{
    return DynamicNotchOverlayGeometry::expandedBodyWidth(DynamicNotchOverlayGeometry::quickPreviewSize.width());
}

QRectF DynamicQuickCaptureShelfView::viewportRect() const
{
    const qreal height = std::max<qreal>(itemSize(int(m_order.size())).height() + 8, 104);
    const qreal width = carouselViewportWidth();
    return QRectF(this->width() / 2.0 - width / 2, topPadding, width, height);
}

qreal DynamicQuickCaptureShelfView::contentWidth(int count)
{
    const QSize item = itemSize(count);
    return 2 * carouselEdgeInset + count * item.width() + (count + 1) * spacing;
}

QRectF DynamicQuickCaptureShelfView::cardRect(int index) const
{
    const int count = int(m_order.size());
    const QSize item = itemSize(count);
    const QRectF viewport = viewportRect();
    const qreal content = contentWidth(count);
    // Centred while there is one card, from the leading edge with more.
    const qreal start = count <= 1 ? std::max<qreal>(0, (viewport.width() - content) / 2) : 0;
    const qreal x = viewport.left() + start + carouselEdgeInset + spacing + index * (item.width() + spacing)
        - m_scrollBar->value();
    const qreal y = viewport.top() + (viewport.height() - item.height()) / 2;
    return QRectF(QPointF(x, y), QSizeF(item));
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
    const QUuid previousFirst = m_order.isEmpty() ? QUuid() : m_order.first();
    const bool hadCards = !m_cards.isEmpty();
    QList<QUuid> order;
    const QSize size = itemSize(int(items.size()));
    for (const QuickCapturePreviewItem &item : items) {
        order.append(item.id);
        DynamicQuickCaptureShelfCard *card = m_cards.value(item.id);
        if (!card) {
            const QUuid id = item.id;
            auto bind = [this, id](std::function<void(const QUuid &)> Callbacks::*member) {
                return [this, id, member] {
                    if (const auto &action = m_callbacks.*member)
                        action(id);
                };
            };
            DynamicQuickCaptureShelfCard::Actions actions{bind(&Callbacks::onCopy), bind(&Callbacks::onCopyAndSave),
                                                          bind(&Callbacks::onEdit), bind(&Callbacks::onDelete),
                                                          bind(&Callbacks::onDragOut)};
            card = new DynamicQuickCaptureShelfCard(item, size, actions, m_dragStarter, this);
            m_cards.insert(item.id, card);
        }
        card->setCardSize(size);
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (!order.contains(it.key())) {
            it.value()->hide();
            it.value()->deleteLater();
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    m_order = order;
    const int maximum = int(std::ceil(std::max<qreal>(0, contentWidth(int(order.size())) - carouselViewportWidth())));
    m_scrollBar->setRange(0, maximum);
    // A new capture at the front brings the row back to its start.
    if (hadCards && !order.isEmpty() && order.first() != previousFirst && m_scrollBar->value() != 0) {
        m_scrollAnimation->stop();
        m_scrollAnimation->setStartValue(m_scrollBar->value());
        m_scrollAnimation->setEndValue(0);
        m_scrollAnimation->start();
    }
    layoutCards();
}

void DynamicQuickCaptureShelfView::layoutCards()
{
    const bool shown = presentationState() && presentationState()->isVisible() && presentationState()->isExpanded();
    for (int i = 0; i < m_order.size(); ++i) {
        DynamicQuickCaptureShelfCard *card = m_cards.value(m_order.at(i));
        card->placeCard(cardRect(i).topLeft().toPoint());
        card->setVisible(shown);
    }
}

void DynamicQuickCaptureShelfView::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    m_scrollAnimation->stop();
    m_scrollBar->setValue(m_scrollBar->value() - step / 2);
    event->accept();
}

void DynamicQuickCaptureShelfView::resizeEvent(QResizeEvent *event)
{
    DynamicNotchShellView::resizeEvent(event);
    layoutCards();
}
