#pragma once

#include "model/QuickCapturePreviewItem.h"

#include <QWidget>

#include <functional>

class DragStarter;
class NotchImageActionBar;
class QVariantAnimation;
class ScreenshotFileDragSource;

// One card of the notch shelf: the capture filling a rounded rectangle
// (radius 16) with its drop shadow, the drag-out layer over it and, while the
// pointer is over the card, the action bar along its lower edge. The widget
// reaches `shadowMargins` beyond the card so the shadow is not cut.
// Hovering animates with the smooth 0.14 s curve (hoverAnimation()): the bar
// slides up from the card's lower edge while fading in, and back out. The
// shelf fades and scales the whole card (setAppearance()) while it comes
// into or leaves the row.
class DynamicQuickCaptureShelfCard : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> onCopy;
        std::function<void()> onCopyAndSave;
        std::function<void()> onEdit;
        std::function<void()> onDelete;
        std::function<void()> onDragOut;
        // The file the drag-out carries, asked as it starts; empty refuses
        // it. Unset: the item's file.
        std::function<QUrl()> dragFile;
    };

    static constexpr QMargins shadowMargins{12, 6, 12, 18};

    DynamicQuickCaptureShelfCard(const QuickCapturePreviewItem &item, const QSize &size, Actions actions,
                                 DragStarter *dragStarter, QWidget *parent = nullptr);

    QUuid itemId() const { return m_item.id; }
    // Takes the item's latest record (the same id): its picture is shown
    // and dragged out from now on.
    void setItem(const QuickCapturePreviewItem &item);
    // The card's own rectangle inside the widget.
    QRect cardRect() const;
    QSize cardSize() const { return m_size; }
    void setCardSize(const QSize &size);
    // Places the card (not the shadow margins) at topLeft in the parent.
    void placeCard(const QPoint &topLeft);
    bool isHovering() const { return m_isHovering; }
    void setHovering(bool hovering);
    // 0 ... 1: how far the action bar has come in.
    qreal hoverProgress() const { return m_hoverProgress; }
    QVariantAnimation *hoverAnimation() const { return m_hoverAnimation; }
    // The card drawn at `opacity`, scaled by `scale` about its centre.
    void setAppearance(qreal opacity, qreal scale);
    qreal appearanceOpacity() const { return m_opacity; }
    qreal appearanceScale() const { return m_scale; }
    NotchImageActionBar *actionBar() const { return m_bar; }
    ScreenshotFileDragSource *dragSource() const { return m_dragSource; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void layoutChildren();

    QuickCapturePreviewItem m_item;
    QSize m_size;
    bool m_isHovering = false;
    qreal m_hoverProgress = 0;
    qreal m_opacity = 1;
    qreal m_scale = 1;
    QVariantAnimation *m_hoverAnimation;
    ScreenshotFileDragSource *m_dragSource;
    NotchImageActionBar *m_bar;
};
