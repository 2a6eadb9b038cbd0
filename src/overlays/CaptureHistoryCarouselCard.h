#pragma once

#include "overlays/CaptureHistoryCarouselItem.h"

#include <QPointF>
#include <QWidget>

#include <functional>

class DragStarter;
class HistoryNotchActionBar;
class QGraphicsOpacityEffect;
class QVariantAnimation;

// One card of the history carousel: the entry's picture (132 × 99, cropped
// to fill, radius 16) with its badge ("Last", "Clip"), a deeper shadow and
// 2.5 % larger when selected. Hovering shows the action bar along the bottom
// edge; a click selects; pulling an entry that has a file drags the file out
// (copy only; a drop changes nothing here).
//
// Motion: selection changes run over the duration the caller gives (scale,
// shadow); hovering slides the bar up from the bottom edge with a fade and
// back (0.14 s); an inserted or removed card fades, scales from 0.96 and
// moves in from (out to) the top edge, the carousel placing it by
// topEdgeOffset(). All on the smooth spring curve.
//
// The widget is larger than the card by `margin` on every side so the shadow
// and the enlargement have room; cardRect() is the card inside it.
class CaptureHistoryCarouselCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cardWidth = 132;
    static constexpr int cardHeight = 99;
    static constexpr int margin = 14;
    static constexpr qreal selectedScale = 1.025;
    static constexpr qreal insertionScale = 0.96;

    CaptureHistoryCarouselCard(const CaptureHistoryCarouselItem &item, DragStarter *drags, QWidget *parent = nullptr);

    const CaptureHistoryCarouselItem &item() const { return m_item; }
    void setItem(const CaptureHistoryCarouselItem &item);
    bool isSelected() const { return m_isSelected; }
    // animationMs 0: at once.
    void setSelected(bool selected, int animationMs = 0);
    bool isHovering() const { return m_isHovering; }
    void setHovering(bool hovering);
    bool offersDrag() const;
    // The few words a card without a picture shows (why it has none);
    // none: a plain card. They are wrapped to the card, in a smaller font
    // where they would not fit, and hidden while the bar shows: nothing of
    // them lies under it (the carousel's notice says it all meanwhile).
    void setPlaceholderProvider(std::function<QString(const CaptureHistoryCarouselItem &)> provider)
    {
        m_placeholderProvider = std::move(provider);
        update();
    }
    QString placeholder() const { return m_placeholderProvider ? m_placeholderProvider(m_item) : QString(); }
    // Where the placeholder's words lie in the card (widget coordinates),
    // the font they are drawn in, and how opaque they are now (0 while the
    // bar is in place).
    QRectF placeholderArea() const;
    QFont placeholderFont() const;
    qreal placeholderOpacity() const;
    // Asked as a drag starts: the file it carries; empty starts none. Unset:
    // the entry's file.
    void setDragFileProvider(std::function<QUrl(const CaptureHistoryCarouselItem &)> provider)
    {
        m_dragFileProvider = std::move(provider);
    }
    QRect cardRect() const;

    // The animated values: 0 … 1 from unselected to selected, from no bar to
    // the bar in place, from gone to present.
    qreal selection() const { return m_selection; }
    qreal hover() const { return m_hover; }
    qreal presence() const { return m_presence; }
    qreal scale() const;
    qreal shadowOpacity() const;
    qreal shadowRadius() const;
    // How far above its place the card is drawn while it comes or goes.
    qreal topEdgeOffset() const;

    // Plays the insertion over msecs (the card starts gone).
    void appear(int msecs);
    // Plays the removal over msecs, then calls done.
    void disappear(int msecs, std::function<void()> done);

    QVariantAnimation *selectionAnimation() const { return m_selectionAnimation; }
    QVariantAnimation *hoverAnimation() const { return m_hoverAnimation; }
    QVariantAnimation *presenceAnimation() const { return m_presenceAnimation; }
    HistoryNotchActionBar *actionBar() const { return m_bar; }

signals:
    void selectRequested();
    void openRequested();
    void copyRequested();
    void removeRequested();
    // presence() moved: the carousel re-places the card.
    void presenceChanged();
    // isHovering() changed.
    void hoveringChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setSelection(qreal value);
    void setHover(qreal value);
    void setPresence(qreal value);

    CaptureHistoryCarouselItem m_item;
    DragStarter *m_drags;
    HistoryNotchActionBar *m_bar;
    QGraphicsOpacityEffect *m_barOpacity;
    QVariantAnimation *m_selectionAnimation;
    QVariantAnimation *m_hoverAnimation;
    QVariantAnimation *m_presenceAnimation;
    std::function<void()> m_onGone;
    std::function<QUrl(const CaptureHistoryCarouselItem &)> m_dragFileProvider;
    std::function<QString(const CaptureHistoryCarouselItem &)> m_placeholderProvider;
    bool m_isSelected = false;
    bool m_isHovering = false;
    qreal m_selection = 0;
    qreal m_hover = 0;
    qreal m_presence = 1;
    bool m_pressed = false;
    bool m_dragged = false;
};
