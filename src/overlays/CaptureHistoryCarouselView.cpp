/*
 * A notch-shell view showing the model's merged history as a horizontally scrolling row of cards.
 * rebuildCards reconciles card widgets with the model's carouselItems by id and records each
 * card's start and target x (m_fromX, m_toX), which m_layoutProgress blends while the row slides.
 * layoutCards turns those x values, the scroll offset m_offset and each card's topEdgeOffset into
 * widget positions inside m_strip, a layer masked to the expanded shell's outline. Removed cards
 * stay in m_leaving, at a frozen x, until their disappear callback deletes them. Changes nobody
 * asked for while the pointer is over the view are held until leaveEvent. refreshNotice sizes a
 * label under the cards and grows the expanded body to hold it.
 */
#include "overlays/CaptureHistoryCarouselView.h"

#include "canvas/SymbolIcon.h"
#include "overlays/CaptureHistoryCarouselCard.h"
#include "overlays/CaptureHistoryModel.h"
#include "overlays/OverlayLook.h"
#include "preview/SmoothAnimation.h"
#include "preview/DynamicNotchOverlayGeometry.h"
#include "preview/DynamicNotchPresentationState.h"
#include "preview/DynamicNotchShape.h"

#include <QCursor>
#include <QEasingCurve>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The bands of the body above and below the region in which the viewport is centred vertically.
constexpr qreal topSpace = 52;
constexpr qreal bottomSpace = 10;
// Distance between the left edges of neighbouring cards: 132 plus a 10-pixel gap, so 142.
constexpr int cardStride = CaptureHistoryCarouselCard::cardWidth + 10;
// The collapsed row's size at full expansion, as it shrinks while the shell opens.
constexpr qreal collapsedRowScaleX = 0.68;
constexpr qreal collapsedRowScaleY = 0.78;
// The notice's distance from the viewport's foot, the body's margin below
// it, and its inset from the viewport's sides (the body's rounded lower
// corners reach into the viewport's width).
constexpr int noticeGap = 4;
constexpr int noticeFoot = 12;
constexpr int noticeInset = 14;

// The body without a notice.
QSizeF plainBodySize()
{
    return DynamicNotchOverlayGeometry::historyCarouselSize;
}

qreal mix(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

} // namespace

CaptureHistoryCarouselView::CaptureHistoryCarouselView(CaptureHistoryModel *model,
                                                       DynamicNotchPresentationState *state, DragStarter *drags,
                                                       QWidget *parent)
    : DynamicNotchShellView(state, DynamicNotchOverlayGeometry::historyCarouselSize, 28, parent), m_model(model),
      m_drags(drags), m_strip(new QWidget(this)), m_scrollAnimation(new QVariantAnimation(this)),
      m_layoutAnimation(new QVariantAnimation(this)), m_notice(new QLabel(this))
{
    m_notice->setObjectName(QStringLiteral("carouselNotice"));
    m_notice->setFont(OverlayLook::font(11, QFont::Medium));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(12, 3, 12, 3);
    m_notice->setStyleSheet(QStringLiteral("#carouselNotice { color: rgba(255, 255, 255, 235); "
                                           "background: rgba(0, 0, 0, 200); border-radius: 9px; }"));
    m_notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_notice->hide();
    // A copy or drag that waits for the check for sensitive text, or was
    // refused, says so under the cards.
    connect(m_model, &CaptureHistoryModel::noticeChanged, this, &CaptureHistoryCarouselView::refreshNotice);
    m_scrollAnimation->setDuration(scrollAnimationMs);
    m_scrollAnimation->setEasingCurve(SmoothAnimation::curve());
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setOffset(value.toReal()); });
    connect(m_layoutAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_layoutProgress = value.toReal();
        layoutCards();
    });

    connect(m_model, &CaptureHistoryModel::listsChanged, this, &CaptureHistoryCarouselView::rebuildCards);
    connect(m_model, &CaptureHistoryModel::selectionChanged, this,
            [this](int animationMs) { refreshSelection(animationMs, true); });
    // The live cards show once the shell is fully open; while it grows or
    // shrinks the expanded layer is drawn transformed in paintContent().
    connect(this, &DynamicNotchShellView::shellChanged, this, &CaptureHistoryCarouselView::updateLayerVisibility);
    rebuildCards();
}

QRectF CaptureHistoryCarouselView::expandedShellRect() const
{
    return QRectF(QPointF((width() - expandedSize().width()) / 2, 0), expandedSize());
}

QList<QWidget *> CaptureHistoryCarouselView::expandedLayerWidgets() const
{
    // Leaving cards keep the layer alive, so their removal animation stays visible after the last
    // card is gone.
    if (m_cards.isEmpty() && m_leaving.isEmpty())
        return {};
    return {m_strip};
}

QRectF CaptureHistoryCarouselView::viewportRect() const
{
    // Where it lies in the body without a notice: a notice grows the body
    // below it.
    const QRectF shell = expandedShellRect();
    // The viewport is centred in the body height left after the top and bottom bands, using the
    // plain body height. A notice only extends the body downward and does not move the cards.
    const qreal available = plainBodySize().height() - topSpace - bottomSpace;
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
    // A lone card is centred in the viewport. Otherwise cards start after the leading spacer and
    // gap, at steps of 142, in content coordinates before the scroll offset.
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
    // Never narrower than the viewport, so maximumOffset() is 0 whenever all cards fit.
    return std::max(viewportWidth, row);
}

qreal CaptureHistoryCarouselView::maximumOffset() const
{
    return std::max<qreal>(0, contentWidth() - viewportWidth);
}

QList<qreal> CaptureHistoryCarouselView::displayedPositions() const
{
    QList<qreal> positions;
    for (CaptureHistoryCarouselCard *card : m_cards)
        positions.append(mix(m_fromX.value(card), m_toX.value(card), m_layoutProgress));
    return positions;
}

bool CaptureHistoryCarouselView::pointerIsOver() const
{
    // underMouse alone can lag; checking the cursor against the view's rect as well makes holding
    // a change depend on where the pointer really is.
    return isVisible() && underMouse() && rect().contains(mapFromGlobal(QCursor::pos()));
}

void CaptureHistoryCarouselView::refreshHeldCards()
{
    for (CaptureHistoryCarouselCard *card : std::as_const(m_cards)) {
        // Existing cards only get their entries' new content, with no reordering. A card whose
        // entry is gone from the model keeps its old item until the held change is applied.
        if (const std::optional<CaptureHistoryCarouselItem> entry = m_model->entry(card->item().id()))
            card->setItem(*entry);
    }
    refreshNotice();
}

void CaptureHistoryCarouselView::rebuildCards()
{
    // A change made as one animated step (a removal) slides the row and
    // plays the cards' insertion and removal; any other is shown at once.
    const int msecs = m_appeared ? m_model->listAnimationMs() : 0;
    // A change that nobody here asked for (a capture's reading ended, the
    // clipboard changed) moves no card under the pointer: the cards show
    // their entries as they are now, and the new order waits until the
    // pointer leaves. The user's own removal plays at once.
    if (m_appeared && msecs == 0 && pointerIsOver()) {
        // The flag makes leaveEvent call rebuildCards once the pointer leaves.
        m_heldChange = true;
        refreshHeldCards();
        return;
    }
    m_heldChange = false;
    QHash<CaptureHistoryCarouselCard *, qreal> current;
    // Records each card's x as drawn now, so a slide interrupted by another change starts from
    // where the card is, not from its old target. Leaving cards use their frozen x.
    for (CaptureHistoryCarouselCard *card : std::as_const(m_cards))
        current.insert(card, mix(m_fromX.value(card), m_toX.value(card), m_layoutProgress));
    for (CaptureHistoryCarouselCard *card : std::as_const(m_leaving))
        current.insert(card, m_toX.value(card));

    const QList<CaptureHistoryCarouselItem> items = m_model->carouselItems();
    QList<CaptureHistoryCarouselCard *> cards;
    QList<CaptureHistoryCarouselCard *> old = m_cards;
    for (const CaptureHistoryCarouselItem &item : items) {
        // A card keeps its identity (and hover state) while the list changes.
        auto found = std::find_if(old.begin(), old.end(),
                                  [&item](CaptureHistoryCarouselCard *c) { return c->item().id() == item.id(); });
        CaptureHistoryCarouselCard *card = nullptr;
        // Each old card is taken out of old when matched, so a second item with the same id gets a
        // new card. What is left in old afterwards is the removed cards.
        if (found != old.end()) {
            card = *found;
            old.erase(found);
            card->setItem(item);
        } else {
            card = new CaptureHistoryCarouselCard(item, m_drags, m_strip);
            card->setDragFileProvider(
                [this](const CaptureHistoryCarouselItem &entry) { return m_model->dragFile(entry); });
            card->setPlaceholderProvider(
                [this](const CaptureHistoryCarouselItem &entry) { return m_model->placeholderCaption(entry); });
            const QUuid id = item.id();
            // The id is fixed for the card's life, because a card is reused only for an item with
            // the same id. The other handlers read card->item() when called, so they see the
            // newest content.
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
            connect(card, &CaptureHistoryCarouselCard::presenceChanged, this, &CaptureHistoryCarouselView::layoutCards);
            // The card's own words give way to its bar: the notice speaks for it.
            connect(card, &CaptureHistoryCarouselCard::hoveringChanged, this,
                    &CaptureHistoryCarouselView::refreshNotice);
            card->show();
            if (msecs > 0)
                card->appear(msecs);
        }
        cards.append(card);
    }
    m_cards = cards;
    for (CaptureHistoryCarouselCard *card : std::as_const(old)) {
        const qreal x = current.value(card);
        m_fromX.insert(card, x);
        m_toX.insert(card, x);
        // A removed card is frozen where it was drawn (from and to equal), fades out there, and
        // cleans its own map entries once gone. Without animation it is dropped at once.
        if (msecs > 0) {
            m_leaving.append(card);
            card->disappear(msecs, [this, card] {
                m_leaving.removeOne(card);
                m_fromX.remove(card);
                m_toX.remove(card);
                card->hide();
                card->deleteLater();
                updateLayerVisibility();
            });
        } else {
            m_fromX.remove(card);
            m_toX.remove(card);
            card->hide();
            card->deleteLater();
        }
    }

    const QList<qreal> positions = cardPositions();
    for (int i = 0; i < m_cards.size(); ++i) {
        CaptureHistoryCarouselCard *card = m_cards.at(i);
        m_toX.insert(card, positions.at(i));
        // New cards start in their place.
        m_fromX.insert(card, current.value(card, positions.at(i)));
    }
    m_layoutProgress = 0;
    // Progress is reset to 0 before the animation starts, so layoutCards below draws every kept
    // card at its starting x.
    SmoothAnimation::startOrApply(m_layoutAnimation, 0, 1, msecs, [this](qreal value) { m_layoutProgress = value; });

    const QUuid first = items.isEmpty() ? QUuid() : items.first().id();
    const bool firstChanged = first != m_firstID;
    m_firstID = first;
    layoutCards();
    refreshSelection(msecs, false);
    // A new entry at the front (for example a fresh capture) scrolls the row back to the start.
    // Otherwise a shrunken row only clamps a scroll target that now lies past the end.
    if (firstChanged && !first.isNull() && m_appeared)
        scrollTo(0, true);
    else if (m_scrollTarget > maximumOffset())
        scrollTo(maximumOffset(), msecs > 0);
    refreshNotice();
    updateLayerVisibility();
    update();
}

void CaptureHistoryCarouselView::updateLayerVisibility()
{
    const bool open = isFullyOpen();
    const bool hasCards = !m_cards.isEmpty() || !m_leaving.isEmpty();
    // The strip shows only when the shell is fully open and some card, present or leaving, exists.
    // During the open and close animations the shell draws the layer itself.
    m_strip->setVisible(open && hasCards);
    const bool notice = open && !m_notice->text().isEmpty();
    if (notice != m_notice->isVisible()) {
        m_notice->setVisible(notice);
        // The notice is placed only by layoutCards while it is visible, so showing it needs a
        // layout pass.
        layoutCards();
    }
}

void CaptureHistoryCarouselView::layoutCards()
{
    // The layer covers the expanded shell and is cut to its outline, so
    // shadows and the selected card's enlargement reach the shell's edge
    // and no further.
    const QRectF shell = expandedShellRect();
    const QRect layer = shell.toRect();
    // The mask is rebuilt only when the shell's rectangle changes, not on every scroll or
    // animation step.
    if (m_strip->geometry() != layer) {
        m_strip->setGeometry(layer);
        const DynamicNotchShape outline{28, DynamicNotchShape::expandedShoulderDepth};
        m_strip->setMask(QRegion(outline.path(QRectF(QPointF(), shell.size())).toFillPolygon().toPolygon(),
                                 Qt::WindingFill));
    }
    const QRectF viewport = viewportRect().translated(-layer.topLeft());
    // The widget's top that centres the 99-high card, not its margin, in the viewport.
    // topEdgeOffset then lifts coming and going cards above it.
    const qreal top = viewport.top() + (viewportHeight - CaptureHistoryCarouselCard::cardHeight) / 2
                      - CaptureHistoryCarouselCard::margin;
    auto place = [&](CaptureHistoryCarouselCard *card) {
        const qreal x = mix(m_fromX.value(card), m_toX.value(card), m_layoutProgress);
        // Subtracting the margin lines the card's own rect up with its content x. A card at x 0
        // with offset 0 has its widget left 14 pixels left of the viewport, so the card itself
        // starts at the viewport's edge.
        card->move(qRound(viewport.left() + x - m_offset - CaptureHistoryCarouselCard::margin),
                   qRound(top - card->topEdgeOffset()));
    };
    // Leaving cards are placed before the present ones. The selected card is raised last so its
    // enlargement and shadow lie over its neighbours.
    for (CaptureHistoryCarouselCard *card : std::as_const(m_leaving))
        place(card);
    for (CaptureHistoryCarouselCard *card : std::as_const(m_cards))
        place(card);
    for (CaptureHistoryCarouselCard *card : std::as_const(m_cards)) {
        if (card->isSelected())
            card->raise();
    }
    // Cards may have just moved under a still pointer, so hover is recomputed from the cursor's
    // position.
    followPointer();
    if (m_notice->isVisible()) {
        m_notice->setGeometry(noticeGeometry(m_notice->text()));
        m_notice->raise();
    }
    // With the strip hidden, the view paints the layer itself, so it repaints to follow the
    // layout.
    if (!m_strip->isVisible())
        update();
}

void CaptureHistoryCarouselView::followPointer()
{
    if (!m_strip->isVisible() || !underMouse())
        return;
    const QPoint pointer = QCursor::pos();
    // Uses the same rounded shape as the card's press test, so the corners and the shadow margin
    // don't count as hover.
    for (CaptureHistoryCarouselCard *card : std::as_const(m_cards)) {
        if (card->isHidden())
            continue;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(card->cardRect()), 16, 16);
        card->setHovering(shape.contains(card->mapFromGlobal(pointer)));
    }
}

QString CaptureHistoryCarouselView::noticeText() const
{
    // What the user's own Copy or drag here waits for, or why it was refused.
    if (const QString notice = m_model->notice(); !notice.isEmpty())
        return notice;
    // Why the card under the pointer shows no picture, and what to do.
    for (const CaptureHistoryCarouselCard *card : m_cards) {
        if (card->isHovering()) {
            if (const QString why = m_model->placeholderText(card->item()); !why.isEmpty())
                return why;
        }
    }
    return QString();
}

QRect CaptureHistoryCarouselView::noticeGeometry(const QString &text) const
{
    // As wide as its text, at most the viewport's width less the insets,
    // wrapped in as many lines as that takes, just under the cards (their
    // bars lie on the cards).
    const QMargins padding = m_notice->contentsMargins();
    const int widest = int(viewportWidth) - 2 * noticeInset;
    // The label's natural one-line width: text advance plus 24 of padding plus 2 pixels of slack.
    // For example, a 200-pixel text gives 226 unless the inset viewport width is smaller, in which
    // case the text wraps and heightForWidth gives the taller height.
    const int natural = m_notice->fontMetrics().horizontalAdvance(text) + padding.left() + padding.right() + 2;
    const int width = std::min(widest, natural);
    const int height = m_notice->heightForWidth(width);
    const QRectF area = viewportRect();
    // Centred under the viewport, 4 pixels below its bottom edge.
    return QRect(qRound(area.center().x() - width / 2.0), qRound(area.bottom()) + noticeGap, width, height);
}

void CaptureHistoryCarouselView::refreshNotice()
{
    const QString notice = noticeText();
    if (m_notice->text() != notice)
        m_notice->setText(notice);
    // The body grows to hold the notice whole, and shrinks back without one.
    QSizeF body = plainBodySize();
    if (!notice.isEmpty())
        body.setHeight(std::max<qreal>(body.height(), noticeGeometry(notice).bottom() + 1 + noticeFoot));
    // bodyResized is emitted only on a real change, so a repeated call with the same notice causes
    // no resize.
    if (body != expandedSize()) {
        setExpandedSize(body);
        emit bodyResized();
    }
    m_notice->setVisible(!notice.isEmpty() && isFullyOpen());
    layoutCards();
}

void CaptureHistoryCarouselView::leaveEvent(QEvent *event)
{
    DynamicNotchShellView::leaveEvent(event);
    // The pointer left: the change that waited for it takes its place now.
    if (m_heldChange)
        rebuildCards();
}

void CaptureHistoryCarouselView::refreshSelection(int animationMs, bool scroll)
{
    const std::optional<QUuid> selected = m_model->selectedID();
    for (CaptureHistoryCarouselCard *card : std::as_const(m_cards)) {
        card->setSelected(selected && card->item().id() == *selected, animationMs);
        if (card->isSelected())
            card->raise();
    }
    // Scrolls only for selection moves the model reports, and only after the first show. Rebuilds
    // pass false and keep the current scroll.
    if (!scroll || !selected || !m_appeared)
        return;
    const int index = int(std::find_if(m_cards.cbegin(), m_cards.cend(),
                                       [&selected](CaptureHistoryCarouselCard *c) {
                                           return c->item().id() == *selected;
                                       })
                          - m_cards.cbegin());
    // The index equals the size when the selected id has no card.
    if (index >= m_cards.size())
        return;
    // Puts the selected card's slot at the viewport's left edge. The first card scrolls to 0
    // instead, so the leading spacer stays in view. scrollTo clamps the end of the row.
    scrollTo(index == 0 ? 0 : cardPositions().at(index), true);
}

void CaptureHistoryCarouselView::scrollTo(qreal offset, bool animated)
{
    offset = std::clamp<qreal>(offset, 0, maximumOffset());
    // The target is kept even while the animation runs, so rebuildCards can clamp where the scroll
    // is heading, not just where it is.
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
    // Only the first show counts. It turns on animations and held changes, tells the model, and
    // snaps the row to the start.
    if (m_appeared)
        return;
    m_appeared = true;
    m_model->appear();
    scrollTo(0, false);
}

void CaptureHistoryCarouselView::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // Horizontal scrolling wins when there is any; otherwise the vertical wheel scrolls the row.
    // Each unit of angle moves half a pixel, so a +120 notch moves 60 pixels toward the start.
    const qreal step = delta.x() != 0 ? delta.x() : delta.y();
    // The wheel takes over from any scroll animation, and the target follows the wheel's clamped
    // offset.
    m_scrollAnimation->stop();
    setOffset(std::clamp<qreal>(m_offset - step / 2, 0, maximumOffset()));
    m_scrollTarget = m_offset;
    event->accept();
}

void CaptureHistoryCarouselView::paintContent(QPainter &painter, const QRectF &shellRect)
{
    const qreal expansion = this->expansion();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal baseOpacity = painter.opacity();

    // The collapsed layer ("photo.stack", a bar and a dot): shown while
    // visible and not expanded; it shrinks about the shell's top centre as
    // the shell opens.
    const qreal collapsedOpacity = this->collapsedOpacity();
    // The collapsed row fades by collapsedOpacity and shrinks about the shell's top centre. At
    // full expansion it is 0.68 times as wide and 0.78 times as tall.
    if (collapsedOpacity > 0) {
        painter.save();
        painter.setOpacity(baseOpacity * collapsedOpacity);
        const QPointF topCentre(shellRect.center().x(), shellRect.top());
        painter.translate(topCentre);
        painter.scale(mix(1, collapsedRowScaleX, expansion), mix(1, collapsedRowScaleY, expansion));
        painter.translate(-topCentre);
        const QPointF centre = shellRect.center();
        const QImage symbol = SymbolIcon::image(QStringLiteral("photo.stack"), 15, OverlayLook::white(0.82),
                                                devicePixelRatioF());
        // The row is 82 wide: a 15-pixel symbol, an 8 gap, a 46 × 4 capsule, an 8 gap and a
        // 5-pixel dot, centred on the shell.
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
}

void CaptureHistoryCarouselView::paintExpandedLayer(QPainter &painter)
{
    const QRectF shell = expandedShellRect();
    // The cards are the layer's widgets; this draws the empty state.
    if (!m_cards.isEmpty() || !m_leaving.isEmpty())
        return;
    // The same band as the viewport's: the plain body height less the top and bottom bands, never
    // negative.
    const QRectF area(shell.left(), shell.top() + topSpace, shell.width(),
                      std::max<qreal>(0, plainBodySize().height() - topSpace - bottomSpace));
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
    // The text starts after the 19-pixel symbol and an 8 gap. Its box has 2 pixels of slack so its
    // last glyph is not clipped.
    painter.drawText(QRectF(x + 27, area.top(), textWidth + 2, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text);
}
