#include "overlays/CaptureHistoryCarouselView.h"

#include "canvas/SymbolIcon.h"
#include "overlays/CaptureHistoryCarouselCard.h"
#include "overlays/CaptureHistoryModel.h"
#include "overlays/OverlayLook.h"
#include "preview/DynamicNotchOverlayGeometry.h"
#include "preview/DynamicNotchPresentationState.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr qreal topSpace = 52;
constexpr qreal bottomSpace = 10;
constexpr int cardStride = CaptureHistoryCarouselCard::cardWidth + 10;

} // namespace

CaptureHistoryCarouselView::CaptureHistoryCarouselView(CaptureHistoryModel *model,
                                                       DynamicNotchPresentationState *state, DragStarter *drags,
                                                       QWidget *parent)
    : DynamicNotchShellView(state, DynamicNotchOverlayGeometry::historyCarouselSize, 28, parent), m_model(model),
      m_drags(drags), m_strip(new QWidget(this)), m_scrollAnimation(new QVariantAnimation(this))
{
    m_scrollAnimation->setDuration(scrollAnimationMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setOffset(value.toReal()); });

    connect(m_model, &CaptureHistoryModel::listsChanged, this, &CaptureHistoryCarouselView::rebuildCards);
    connect(m_model, &CaptureHistoryModel::selectionChanged, this, &CaptureHistoryCarouselView::refreshSelection);
    // The cards show while the body is expanded.
    connect(state, &DynamicNotchPresentationState::isExpandedChanged, this, [this] {
        m_strip->setVisible(presentationState() && presentationState()->isExpanded() && !m_cards.isEmpty());
        update();
    });
    rebuildCards();
}

QRectF CaptureHistoryCarouselView::viewportRect() const
{
    const QRectF shell(QPointF((width() - DynamicNotchOverlayGeometry::historyCarouselSize.width()) / 2, 0),
                       DynamicNotchOverlayGeometry::historyCarouselSize);
    const qreal available = shell.height() - topSpace - bottomSpace;
    return QRectF(shell.center().x() - viewportWidth / 2, shell.top() + topSpace + (available - viewportHeight) / 2,
                  viewportWidth, viewportHeight);
}

bool CaptureHistoryCarouselView::showsEmptyState() const
{
    return m_cards.isEmpty();
}

CaptureHistoryCarouselCard *CaptureHistoryCarouselView::card(const QUuid &id) const
{
    for (CaptureHistoryCarouselCard *card : m_cards) {
        if (card->item().id() == id)
            return card;
    }
    return nullptr;
}

QList<qreal> CaptureHistoryCarouselView::cardPositions() const
{
    QList<qreal> positions;
    if (m_cards.size() == 1) {
        positions.append((viewportWidth - CaptureHistoryCarouselCard::cardWidth) / 2);
        return positions;
    }
    for (int i = 0; i < m_cards.size(); ++i)
        positions.append(leadingSpacer + spacing + i * cardStride);
    return positions;
}

qreal CaptureHistoryCarouselView::contentWidth() const
{
    if (m_cards.isEmpty())
        return viewportWidth;
    // Spacer, gap, the cards with their gaps, gap, spacer.
    const qreal row = 2 * (leadingSpacer + spacing) + m_cards.size() * cardStride - spacing;
    return std::max(viewportWidth, row);
}

qreal CaptureHistoryCarouselView::maximumOffset() const
{
    return std::max<qreal>(0, contentWidth() - viewportWidth);
}

void CaptureHistoryCarouselView::rebuildCards()
{
    const QList<CaptureHistoryCarouselItem> items = m_model->carouselItems();
    QList<CaptureHistoryCarouselCard *> cards;
    QList<CaptureHistoryCarouselCard *> old = m_cards;
    for (const CaptureHistoryCarouselItem &item : items) {
        // A card keeps its identity (and hover state) while the list changes.
        auto found = std::find_if(old.begin(), old.end(),
                                  [&item](CaptureHistoryCarouselCard *c) { return c->item().id() == item.id(); });
        CaptureHistoryCarouselCard *card = nullptr;
        if (found != old.end()) {
            card = *found;
            old.erase(found);
            card->setItem(item);
        } else {
            card = new CaptureHistoryCarouselCard(item, m_drags, m_strip);
            const QUuid id = item.id();
            connect(card, &CaptureHistoryCarouselCard::selectRequested, this,
                    [this, id] { m_model->setSelectedID(id, CaptureHistoryModel::moveAnimationMs); });
            connect(card, &CaptureHistoryCarouselCard::openRequested, this, [this, card] {
                m_model->openCarouselItem(card->item());
            });
            connect(card, &CaptureHistoryCarouselCard::copyRequested, this, [this, card] {
                m_model->copyCarouselItem(card->item());
            });
            connect(card, &CaptureHistoryCarouselCard::removeRequested, this, [this, card] {
                m_model->removeItem(card->item());
            });
            card->show();
        }
        cards.append(card);
    }
    for (CaptureHistoryCarouselCard *card : old)
        card->deleteLater();
    for (CaptureHistoryCarouselCard *card : old)
        card->hide();
    m_cards = cards;

    const QUuid first = items.isEmpty() ? QUuid() : items.first().id();
    const bool firstChanged = first != m_firstID;
    m_firstID = first;
    layoutCards();
    refreshSelection(0);
    if (firstChanged && !first.isNull() && m_appeared)
        scrollTo(0, true);
    m_strip->setVisible(presentationState() && presentationState()->isExpanded() && !m_cards.isEmpty());
    update();
}

void CaptureHistoryCarouselView::layoutCards()
{
    // The strip reaches past the viewport by a card's margin so shadows and
    // the selected card's enlargement are not cut at the viewport's edges.
    const QRectF viewport = viewportRect();
    const int margin = CaptureHistoryCarouselCard::margin;
    m_strip->setGeometry(viewport.toRect().adjusted(-margin, -margin, margin, margin));
    const QList<qreal> positions = cardPositions();
    const qreal top = (viewportHeight - CaptureHistoryCarouselCard::cardHeight) / 2;
    for (int i = 0; i < m_cards.size(); ++i)
        m_cards.at(i)->move(qRound(positions.at(i) - m_offset), qRound(top));
    for (CaptureHistoryCarouselCard *card : std::as_const(m_cards)) {
        if (card->isSelected())
            card->raise();
    }
}

void CaptureHistoryCarouselView::refreshSelection(int animationMs)
{
    Q_UNUSED(animationMs)
    const std::optional<QUuid> selected = m_model->selectedID();
    for (CaptureHistoryCarouselCard *card : std::as_const(m_cards)) {
        card->setSelected(selected && card->item().id() == *selected);
        if (card->isSelected())
            card->raise();
    }
    if (!selected || !m_appeared)
        return;
    const int index = int(std::find_if(m_cards.cbegin(), m_cards.cend(),
                                       [&selected](CaptureHistoryCarouselCard *c) {
                                           return c->item().id() == *selected;
                                       })
                          - m_cards.cbegin());
    if (index >= m_cards.size())
        return;
    scrollTo(index == 0 ? 0 : cardPositions().at(index), true);
}

void CaptureHistoryCarouselView::scrollTo(qreal offset, bool animated)
{
    offset = std::clamp<qreal>(offset, 0, maximumOffset());
    m_scrollTarget = offset;
    m_scrollAnimation->stop();
    if (!animated) {
        setOffset(offset);
        return;
    }
    m_scrollAnimation->setStartValue(m_offset);
    m_scrollAnimation->setEndValue(offset);
    m_scrollAnimation->start();
}

void CaptureHistoryCarouselView::setOffset(qreal offset)
{
    m_offset = offset;
    layoutCards();
}

void CaptureHistoryCarouselView::resizeEvent(QResizeEvent *event)
{
    DynamicNotchShellView::resizeEvent(event);
    layoutCards();
}

void CaptureHistoryCarouselView::showEvent(QShowEvent *event)
{
    DynamicNotchShellView::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    m_model->appear();
    scrollTo(0, false);
}

void CaptureHistoryCarouselView::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    const qreal step = delta.x() != 0 ? delta.x() : delta.y();
    m_scrollAnimation->stop();
    setOffset(std::clamp<qreal>(m_offset - step / 2, 0, maximumOffset()));
    m_scrollTarget = m_offset;
    event->accept();
}

void CaptureHistoryCarouselView::paintContent(QPainter &painter, const QRectF &shellRect)
{
    const qreal expansion = this->expansion();
    painter.setRenderHint(QPainter::Antialiasing);

    // The collapsed layer: shown while visible and not expanded.
    const bool collapsedShown = presentationState() && presentationState()->isVisible()
                                && !presentationState()->isExpanded();
    const qreal collapsedOpacity = collapsedShown ? 1.0 - expansion : 0.0;
    if (collapsedOpacity > 0) {
        painter.save();
        painter.setOpacity(collapsedOpacity);
        const QPointF centre = shellRect.center();
        const QImage symbol = SymbolIcon::image(QStringLiteral("photo.stack"), 15, OverlayLook::white(0.82),
                                                devicePixelRatioF());
        const qreal rowWidth = 15 + 8 + 46 + 8 + 5;
        qreal x = centre.x() - rowWidth / 2;
        painter.drawImage(QRectF(x, centre.y() - 7.5, 15, 15), symbol);
        x += 15 + 8;
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(x, centre.y() - 2, 46, 4), 2, 2);
        painter.fillPath(capsule, OverlayLook::white(0.28));
        x += 46 + 8;
        painter.setBrush(OverlayLook::white(0.22));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(x, centre.y() - 2.5, 5, 5));
        painter.restore();
    }

    // The empty state of the expanded layer.
    if (m_cards.isEmpty() && expansion > 0) {
        painter.save();
        painter.setOpacity(expansion);
        const QRectF area(shellRect.left(), shellRect.top() + topSpace, shellRect.width(),
                          std::max<qreal>(0, shellRect.height() - topSpace - bottomSpace));
        const QString text = QStringLiteral("No captures yet");
        const QFont font = OverlayLook::font(13, QFont::Medium);
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text);
        const qreal rowWidth = 19 + 8 + textWidth;
        const qreal x = area.center().x() - rowWidth / 2;
        painter.drawImage(QRectF(x, area.center().y() - 9.5, 19, 19),
                          SymbolIcon::image(QStringLiteral("photo.stack"), 19, OverlayLook::white(0.46),
                                            devicePixelRatioF()));
        painter.setFont(font);
        painter.setPen(OverlayLook::white(0.76));
        painter.drawText(QRectF(x + 27, area.top(), textWidth + 2, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text);
        painter.restore();
    }
}
