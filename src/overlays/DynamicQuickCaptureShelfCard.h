#pragma once

#include "model/QuickCapturePreviewItem.h"

#include <QWidget>

#include <functional>

class DragStarter;
class NotchImageActionBar;
class ScreenshotFileDragSource;

// One card of the notch shelf: the capture filling a rounded rectangle
// (radius 16) with its drop shadow, the drag-out layer over it and, while the
// pointer is over the card, the action bar along its lower edge. The widget
// reaches `shadowMargins` beyond the card so the shadow is not cut.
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
    };

    static constexpr QMargins shadowMargins{12, 6, 12, 18};

    DynamicQuickCaptureShelfCard(const QuickCapturePreviewItem &item, const QSize &size, Actions actions,
                                 DragStarter *dragStarter, QWidget *parent = nullptr);

    QUuid itemId() const { return m_item.id; }
    // The card's own rectangle inside the widget.
    QRect cardRect() const;
    QSize cardSize() const { return m_size; }
    void setCardSize(const QSize &size);
    // Places the card (not the shadow margins) at topLeft in the parent.
    void placeCard(const QPoint &topLeft);
    bool isHovering() const { return m_isHovering; }
    void setHovering(bool hovering);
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
    ScreenshotFileDragSource *m_dragSource;
    NotchImageActionBar *m_bar;
};
