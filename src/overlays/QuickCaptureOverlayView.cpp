/*
 * Lays out one quick-preview panel's content: a drag source over the thumbnail and a column of
 * four action buttons, plus in the notch style a NotchPreviewShell that paints the title,
 * thumbnail and column fill. A single hover animation feeds m_hoverProgress, and each step calls
 * layoutChildren(), which places the drag source and column and sets the column's opacity, scale
 * and visibility from that progress. In the notch style the shell's shellChanged signal also
 * reruns layoutChildren(), which shows the children only once the shell is fully open. The static
 * paint helpers serve both the classic paintEvent and the shell.
 */
#include "overlays/QuickCaptureOverlayView.h"

#include "canvas/ChromeLook.h"
#include "canvas/PanelDecoration.h"
#include "canvas/PanelShape.h"
#include "preview/DynamicNotchPresentationState.h"
#include "preview/DynamicNotchShellView.h"
#include "preview/ScreenshotFileDragSource.h"
#include "preview/SmoothAnimation.h"
#include "preview/SymbolActionButton.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr qreal previewRadius = 16;
constexpr qreal actionRailRadius = 18;
constexpr qreal notchShellRadius = 28;
constexpr qreal classicRailRadius = 19;
constexpr int columnWidth = 38;

// The notch layout's shell: the collapsed row, and the expanded layer's
// title, thumbnail and the column's fill; the view's child widgets sit on
// top once it is open.
class NotchPreviewShell : public DynamicNotchShellView
{
public:
    NotchPreviewShell(DynamicNotchPresentationState *state, QuickCaptureOverlayView *view)
        : DynamicNotchShellView(state, QSizeF(QuickCaptureOverlayView::notchSize), notchShellRadius, view),
          m_view(view)
    {
        showCollapsedLayer(true);
    }

    // Expanded positions, in shell coordinates (the shell is the view's
    // top 500 × 212; below it lies the room for its shadows).
    static QRectF titleRect() { return QRectF(0, 70, 500, 17); }
    // Its bottom, 99 + 132 = 231, reaches past the 212-high shell; layoutChildren() cuts the
    // widgets to the shell.
    static QRectF thumbnailRect() { return QRectF(76, 99, 300, 132); }
    static QRectF columnRect() { return QRectF(386, 99, columnWidth, 132); }

protected:
    void paintExpandedLayer(QPainter &painter) override
    {
        QFont font = this->font();
        font.setPixelSize(14);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.92));
        painter.drawText(titleRect(), Qt::AlignCenter, QStringLiteral("Screenshot Taken"));

        // Painted from the view's current image, so setImage() has to repaint the shell too.
        QuickCaptureOverlayView::paintThumbnail(painter, m_view->image(), thumbnailRect(), previewRadius);

        QPainterPath rail;
        rail.addRoundedRect(columnRect(), actionRailRadius, actionRailRadius);
        const qreal hover = m_view->hoverProgress();
        // The rail brightens with hover: alpha 0.075 at rest, 0.12 hovered, 0.0975 halfway.
        painter.fillPath(rail, QColor::fromRgbF(1, 1, 1, 0.075 + (0.12 - 0.075) * hover));
    }

    QList<QWidget *> expandedLayerWidgets() const override { return {m_view->buttonColumn()}; }

private:
    QuickCaptureOverlayView *m_view;
};

// The classic card's column of buttons. It stands over whatever lies behind
// the panel, so it carries a dark backing of its own (the panel material in
// its rounded shape, opaque: the windows behind cannot be read to blur, and
// a compositor would show them sharply through it): the white symbols stay
// readable over a light window as over a dark one, with a compositor or
// without. The notch column lies on the black shell, which draws its fill.
class ActionRail : public QWidget
{
public:
    ActionRail(bool backed, QWidget *parent) : QWidget(parent), m_backed(backed) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_backed)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor material = ChromeLook::panelMaterial();
        material.setAlphaF(1);
        painter.fillPath(PanelShape::path(QRectF(rect()), classicRailRadius), material);
    }

private:
    bool m_backed;
};

} // namespace

QuickCaptureOverlayView::QuickCaptureOverlayView(bool usesDynamicNotch,
                                                 DynamicNotchPresentationState *presentationState,
                                                 const QImage &image, const QUrl &fileURL, Callbacks callbacks,
                                                 DragStarter *dragStarter, QWidget *parent)
    : QWidget(parent), m_usesDynamicNotch(usesDynamicNotch), m_state(presentationState), m_image(image),
      m_hoverAnimation(new QVariantAnimation(this))
{
    // Translucent so only what the view and its children paint shows in the panel.
    setAttribute(Qt::WA_TranslucentBackground);
    // Every animation step relays out the children and repaints the shell, whose rail fill also
    // depends on the progress.
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverProgress = value.toReal();
        layoutChildren();
        if (m_shell)
            m_shell->update();
    });
    resize(usesDynamicNotch ? notchSize : classicSize);
    if (usesDynamicNotch) {
        m_shell = new NotchPreviewShell(presentationState, this);
        m_shell->setGeometry(rect());
        // Mouse events pass through the shell to the view and its other children.
        m_shell->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_dragSource = new ScreenshotFileDragSource(image, fileURL, callbacks.onSuccessfulDrag, dragStarter, this);
    if (callbacks.dragFile)
        m_dragSource->setFileProvider(callbacks.dragFile);
    m_column = new ActionRail(!usesDynamicNotch, this);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(4, usesDynamicNotch ? 10 : 9, 4, usesDynamicNotch ? 10 : 9);
    column->setSpacing(usesDynamicNotch ? 8 : 5);
    const struct
    {
        const char *symbol;
        const char *help;
        std::function<void()> action;
    } entries[] = {
        {"doc.on.doc", "Copy", callbacks.onCopy},
        {"square.and.arrow.down", "Copy and save", callbacks.onCopyAndSave},
        {"pencil", "Open in Velmorax", callbacks.onEdit},
        {"trash", "Delete screenshot", callbacks.onDelete},
    };
    column->addStretch(1);
    for (const auto &entry : entries) {
        auto *button =
            new PreviewActionButton(QString::fromLatin1(entry.symbol), QString::fromLatin1(entry.help), entry.action,
                                    m_column);
        column->addWidget(button, 0, Qt::AlignHCenter);
        m_buttons.append(button);
    }
    column->addStretch(1);
    new PanelDecoration(m_column, PanelDecoration::Kind::clearNativeGlass,
                        usesDynamicNotch ? actionRailRadius : classicRailRadius, true);
    // layoutChildren() finds this effect by cast and sets its opacity, so it must be installed
    // before the call at the end of the constructor.
    m_column->setGraphicsEffect(new QGraphicsOpacityEffect(m_column));
    // The notch layout's widgets show once the shell is open.
    if (m_shell)
        connect(static_cast<DynamicNotchShellView *>(m_shell), &DynamicNotchShellView::shellChanged, this,
                [this] { layoutChildren(); });
    layoutChildren();
}

void QuickCaptureOverlayView::setImage(const QImage &image)
{
    m_image = image;
    m_dragSource->setImage(image);
    update();
    if (m_shell)
        m_shell->update();
}

void QuickCaptureOverlayView::setHovering(bool hovering)
{
    // Unchanged state returns early, so a repeated report does not restart the animation.
    if (m_isHovering == hovering)
        return;
    m_isHovering = hovering;
    // Starts from the current progress, so a reversal mid-way continues from where the look is.
    SmoothAnimation::start(m_hoverAnimation, m_hoverProgress, hovering ? 1 : 0, SmoothAnimation::hoverPreviewMs);
}

QRectF QuickCaptureOverlayView::thumbnailRect() const
{
    if (m_usesDynamicNotch)
        return NotchPreviewShell::thumbnailRect();
    // Classic: the thumbnail sits at the bottom-left, at (0, 189 − 169 = 20, 300, 169).
    return QRectF(0, classicSize.height() - classicPreviewSize.height(), classicPreviewSize.width(),
                  classicPreviewSize.height());
}

void QuickCaptureOverlayView::layoutChildren()
{
    const QRect thumbnail = thumbnailRect().toRect();
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_column->graphicsEffect());
    if (m_usesDynamicNotch) {
        // The shell cuts the thumbnail and column at its lower edge (the
        // view reaches further down: its window's room for the shadows).
        const QRect shell(QPoint(0, 0), notchSize);
        const bool open = static_cast<DynamicNotchShellView *>(m_shell)->isFullyOpen();
        // Example: the thumbnail (76, 99, 300, 132) cut to the 500 × 212 shell becomes (76, 99,
        // 300, 113); the column (386, 99, 38, 132) becomes (386, 99, 38, 113).
        m_dragSource->setGeometry(thumbnail.intersected(shell));
        m_column->setGeometry(NotchPreviewShell::columnRect().toRect().intersected(shell));
        m_dragSource->setVisible(open);
        m_column->setVisible(open);
        // The column is always there, a little dimmer while not hovered.
        effect->setOpacity(0.82 + (1 - 0.82) * m_hoverProgress);
        return;
    }
    m_dragSource->setGeometry(thumbnail);
    m_dragSource->setVisible(true);
    // The column comes and goes fading and scaling from 0.96 about its
    // leading edge's middle.
    const qreal scale = 0.96 + 0.04 * m_hoverProgress;
    // QRect::right() is left + width − 1, so the column starts at 299 + 1 + 8 = 308 and ends at
    // 346, inside the 356 width.
    const QRectF column(thumbnail.right() + 1 + 8, thumbnail.top(), columnWidth, thumbnail.height());
    const qreal height = column.height() * scale;
    // At progress 0.5 the scale is 0.98: height 169 × 0.98 = 165.62 centred on y 104.5, so top
    // 21.69, and width 37.24 from the same left edge.
    m_column->setGeometry(QRectF(column.left(), column.center().y() - height / 2, column.width() * scale, height)
                              .toRect());
    effect->setOpacity(m_hoverProgress);
    // Hidden at progress 0, so the invisible column takes no clicks.
    m_column->setVisible(m_hoverProgress > 0);
}

QRectF QuickCaptureOverlayView::fillSourceRect(const QSizeF &imageSize, const QSizeF &target)
{
    // With an empty image or target the whole image is the source, which avoids a division by
    // zero.
    if (imageSize.isEmpty() || target.isEmpty())
        return QRectF(QPointF(0, 0), imageSize);
    // The larger ratio covers the target in both directions and the excess is cut equally on both
    // sides: a 1000 × 500 image into 300 × 132 gives scale max(0.3, 0.264) = 0.3, shown 1000 ×
    // 440, source (0, 30, 1000, 440).
    const qreal scale = std::max(target.width() / imageSize.width(), target.height() / imageSize.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    return QRectF(QPointF((imageSize.width() - shown.width()) / 2, (imageSize.height() - shown.height()) / 2), shown);
}

void QuickCaptureOverlayView::paintPreviewEdge(QPainter &painter, const QRectF &rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Plus lightens what lies below and Multiply darkens it, so the rims read over light and dark
    // pictures alike.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12), 1));
    // Half-pixel insets put the 1-wide pens on pixel centres; the inner rim's radius shrinks by 1
    // to stay concentric, never below 0.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.10), 1));
    const qreal inner = std::max(radius - 1, 0.0);
    painter.drawRoundedRect(rect.adjusted(1.5, 1.5, -1.5, -1.5), inner, inner);
    painter.restore();
}

void QuickCaptureOverlayView::paintThumbnail(QPainter &painter, const QImage &image, const QRectF &rect,
                                             qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    // Intersected with any clip the caller set; save and restore drop it again before the edge is
    // drawn, so the rims are not cut by it.
    painter.setClipPath(clip, Qt::IntersectClip);
    // A null image leaves only the rims.
    if (!image.isNull())
        painter.drawImage(rect, image, fillSourceRect(QSizeF(image.size()), rect.size()));
    painter.restore();
    paintPreviewEdge(painter, rect, radius);
}

void QuickCaptureOverlayView::paintEvent(QPaintEvent *)
{
    // In the notch style the shell paints the thumbnail, so the view paints nothing itself.
    if (m_usesDynamicNotch)
        return;
    QPainter painter(this);
    paintThumbnail(painter, m_image, thumbnailRect(), classicPreviewRadius);
}

void QuickCaptureOverlayView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The shell always covers the whole view, shadow room included.
    if (m_shell)
        m_shell->setGeometry(rect());
    layoutChildren();
}
