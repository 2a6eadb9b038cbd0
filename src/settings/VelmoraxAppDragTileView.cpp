/*
 * Shows the program's own icon and name as a draggable row and turns a left press into a file drag
 * of its install folder. The constructor resolves the path and name, builds the painted TileRow
 * holding an IconWell and the label, and calls updateAppearance, which changeEvent repeats on
 * palette changes. mousePressEvent builds the drag, hides the row, hands the drag to the
 * replaceable runner, then shows the row again.
 */
#include "settings/VelmoraxAppDragTileView.h"

#include "platform/BundleInfo.h"
#include "platform/BundleLocator.h"

#include <QDrag>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

// The rounded row: its colours are set by the tile.
class TileRow : public QWidget
{
public:
    using QWidget::QWidget;
    // Read by paintEvent; updateAppearance writes them and must request the repaint itself.
    QColor background;
    QColor border;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so the 1-pixel border is drawn on pixel centres and is not clipped
        // at the widget's edges.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(border, 1));
        painter.setBrush(background);
        painter.drawRoundedRect(r, 8, 8);
    }
};

// The white rounded square behind the icon.
class IconWell : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.9f));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

// Takes the colour by value, so the caller's colour is left unchanged.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

QString VelmoraxAppDragTileView::displayName(const BundleInfo &info, const QString &bundlePath)
{
    // Keys are tried in this order; a value of any non-text type is skipped, while an empty text
    // is still returned.
    for (const char *key : {"CFBundleDisplayName", "CFBundleName"}) {
        const QVariant value = info.value(QLatin1String(key));
        if (value.typeId() == QMetaType::QString)
            return value.toString();
    }
    // Fallback: the folder name without its last extension, e.g. "My Tool.app" gives "My Tool".
    return QFileInfo(bundlePath).completeBaseName();
}

VelmoraxAppDragTileView::VelmoraxAppDragTileView(const BundleLocator &bundle, const BundleInfo &info,
                                                 QWidget *parent)
    : QWidget(parent)
{
    // The running install is preferred; without one the program's folder is dragged.
    const QString path = bundle.runningInstall().value_or(bundle.programFolder());
    m_bundleURL = QUrl::fromLocalFile(path);
    m_displayName = displayName(info, path);
    // Default runner: exec with the offered actions and Copy as the default action; setDragRunner
    // replaces it.
    m_runDrag = [](QDrag *drag, Qt::DropActions actions) { return drag->exec(actions, Qt::CopyAction); };

    auto *row = new TileRow(this);
    m_row = row;
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(row);

    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(10, 0, 12, 0);
    line->setSpacing(11);
    auto *well = new IconWell(row);
    well->setFixedSize(26, 26);
    auto *icon = new QLabel(well);
    // Centres the 22-pixel icon in the 26-pixel well, 2 pixels in from each side.
    icon->setGeometry(2, 2, 22, 22);
    icon->setScaledContents(false);
    icon->setAlignment(Qt::AlignCenter);
    const QIcon fileIcon = QFileIconProvider().icon(QFileInfo(path));
    icon->setPixmap(fileIcon.pixmap(QSize(22, 22)));
    line->addWidget(well, 0, Qt::AlignVCenter);

    m_label = new QLabel(m_displayName, row);
    m_label->setTextFormat(Qt::PlainText);
    QFont font = m_label->font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    m_label->setFont(font);
    line->addWidget(m_label, 0, Qt::AlignVCenter);
    line->addStretch(1);

    // Must come after m_label exists, since updateAppearance sets the label's palette.
    updateAppearance();
}

QColor VelmoraxAppDragTileView::rowBackground() const
{
    // The cast holds because m_row is always the TileRow made in the constructor.
    return static_cast<TileRow *>(m_row)->background;
}

QColor VelmoraxAppDragTileView::rowBorder() const
{
    return static_cast<TileRow *>(m_row)->border;
}

void VelmoraxAppDragTileView::updateAppearance()
{
    // Qt 6.4 has no colour-scheme query: the palette's window colour tells.
    m_dark = palette().color(QPalette::Window).lightness() < 128;
    auto *row = static_cast<TileRow *>(m_row);
    // Lightness runs 0 to 255; under 128 the row gets a faint white fill and border, otherwise a
    // mostly opaque white fill with a dark border.
    row->background = m_dark ? QColor::fromRgbF(1, 1, 1, 0.07f) : QColor::fromRgbF(1, 1, 1, 0.68f);
    row->border = m_dark ? QColor::fromRgbF(1, 1, 1, 0.09f) : QColor::fromRgbF(0, 0, 0, 0.08f);
    QPalette labelPalette = m_label->palette();
    // The label takes the palette's text colour at 82% opacity, so it follows the palette in both
    // schemes.
    labelPalette.setColor(QPalette::WindowText, withAlpha(palette().color(QPalette::WindowText), 0.82));
    m_label->setPalette(labelPalette);
    // Changing the fields alone does not repaint the row.
    row->update();
}

void VelmoraxAppDragTileView::changeEvent(QEvent *event)
{
    // Base handling first, then colours are recomputed only for palette changes.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateAppearance();
}

void VelmoraxAppDragTileView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons go to QWidget's default handling and start no drag.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    auto *mime = new QMimeData;
    mime->setUrls({m_bundleURL});
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // Grabbed before the row is hidden, so the drag image shows the row as it was.
    drag->setPixmap(m_row->grab());
    // The press point in row coordinates keeps the image under the cursor where it was grabbed,
    // e.g. a press at (40, 15) with the row at (0, 0) gives hot spot (40, 15).
    drag->setHotSpot(event->position().toPoint() - m_row->pos());
    // The drag object may be gone once the runner returns; the guard tells, so deleteLater is only
    // called on a live object.
    QPointer<QDrag> guard(drag);
    m_row->hide();
    // Copy only, whatever the receiver would prefer.
    m_runDrag(drag, Qt::CopyAction);
    // Shown again however the drag ended, since the runner's result is ignored.
    m_row->show();
    if (guard)
        guard->deleteLater();
}
