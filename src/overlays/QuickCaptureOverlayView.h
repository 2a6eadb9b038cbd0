#pragma once

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class DragStarter;
class DynamicNotchPresentationState;
class PreviewActionButton;
class QVariantAnimation;
class ScreenshotFileDragSource;

// The content of one quick-preview panel: the capture's thumbnail with the
// drag-out layer over it and the column of "Copy", "Copy and save", "Open in
// Velmorax" and "Delete screenshot".
// - classic (356 × 189): the 300 × 169 thumbnail at the lower-left corner;
//   the column appears to its right while the pointer is over the card.
// - notch (500 × 212): a notch shell that follows the presentation state's
//   flags, with the title "Screenshot Taken", a 300 × 132 thumbnail and the
//   column, always there, brighter while hovered.
// Thumbnails fill their frame and are cut, never letterboxed. The owner
// tells the view whether the pointer is over it with setHovering() (the
// panel's pointer over its whole hit area: the classic card's whole frame,
// the notch shell). Hover changes animate with the smooth 0.16 s curve
// (hoverAnimation()): the classic column fades in scaling from 0.96 about
// its leading edge, the notch column brightens. The view only reports the
// user's actions through its callbacks.
class QuickCaptureOverlayView : public QWidget
{
    Q_OBJECT

public:
    struct Callbacks
    {
        std::function<void()> onCopy;
        std::function<void()> onCopyAndSave;
        std::function<void()> onEdit;
        std::function<void()> onDelete;
        std::function<void()> onSuccessfulDrag;
        // The file the drag-out carries, asked as it starts; empty refuses
        // it. Unset: the capture file.
        std::function<QUrl()> dragFile;
    };

    static constexpr QSize classicSize{356, 189};
    static constexpr QSize notchSize{500, 212};
    static constexpr QSize classicPreviewSize{300, 169};
    static constexpr QSize notchPreviewSize{300, 132};
    // The classic card's thumbnail corners.
    static constexpr qreal classicPreviewRadius = 18;

    QuickCaptureOverlayView(bool usesDynamicNotch, DynamicNotchPresentationState *presentationState,
                            const QImage &image, const QUrl &fileURL, Callbacks callbacks,
                            DragStarter *dragStarter = nullptr, QWidget *parent = nullptr);

    bool usesDynamicNotch() const { return m_usesDynamicNotch; }
    // The picture the thumbnail shows and a drag-out carries as its image.
    const QImage &image() const { return m_image; }
    void setImage(const QImage &image);
    bool isHovering() const { return m_isHovering; }
    void setHovering(bool hovering);
    // 0 ... 1: how far the hover look has come in.
    qreal hoverProgress() const { return m_hoverProgress; }
    QVariantAnimation *hoverAnimation() const { return m_hoverAnimation; }
    QWidget *buttonColumn() const { return m_column; }
    // The thumbnail's frame in view coordinates (notch: while expanded).
    QRectF thumbnailRect() const;
    QList<PreviewActionButton *> buttons() const { return m_buttons; }
    ScreenshotFileDragSource *dragSource() const { return m_dragSource; }
    // The notch shell (null for the classic card).
    QWidget *notchShell() const { return m_shell; }

    // Scale-to-fill: image's part that fills target with its aspect ratio.
    static QRectF fillSourceRect(const QSizeF &imageSize, const QSizeF &target);
    // The thumbnail's two rims: light outside, dark 1 point inside.
    static void paintPreviewEdge(QPainter &painter, const QRectF &rect, qreal radius);
    static void paintThumbnail(QPainter &painter, const QImage &image, const QRectF &rect, qreal radius);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutChildren();

    bool m_usesDynamicNotch;
    QPointer<DynamicNotchPresentationState> m_state;
    QImage m_image;
    bool m_isHovering = false;
    qreal m_hoverProgress = 0;
    QVariantAnimation *m_hoverAnimation;
    QWidget *m_shell = nullptr;
    QWidget *m_column = nullptr;
    ScreenshotFileDragSource *m_dragSource = nullptr;
    QList<PreviewActionButton *> m_buttons;
};
