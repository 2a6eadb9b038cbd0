/*
 * Holds the editor's state as one QObject with a setter and a change signal for each field. Every
 * setter goes through one write helper, which emits willChange before each write and the field's
 * own signal only when the value really differs. On top of the setters sit annotation editing in
 * unit coordinates, per-tool strengths and slider ranges, and capture and apply of preset records.
 * Stored wallpaper photos start loading in the background from the constructor. That load is
 * settled, applied or dropped, before any other write to the uploaded list.
 */
#include "model/EditorState.h"

#include "model/ColorHex.h"
#include "model/PictureFileReader.h"
#include "model/UnitGeometry.h"
#include "model/UploadedWallpapers.h"
#include "model/WallpaperPreset.h"

#include <QFutureWatcher>
#include <QSettings>
#include <QThreadPool>

#include <atomic>
#include <cmath>

namespace {

// Smallest annotation side in unit coordinates: 3.5% of the displayed width and height. It is
// passed to every UnitGeometry normalise and constrain call in this file.
const QSizeF kMinimumSide(0.035, 0.035);

template <typename T>
bool sameValue(const T &a, const T &b)
{
    return a == b;
}

// Exact, with NaN counting as the same as NaN (else it would never settle).
template <typename T>
bool sameDouble(const T &a, const T &b)
{
    // -0.0 and 0.0 compare equal here, so switching between them stores the new value but emits no
    // change signal.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The same picture object (a copy shares its data), or both none.
template <typename T>
bool samePicture(const T &a, const T &b)
{
    // Compares identity, not pixels: two separately loaded copies of the same file have different
    // cache keys and count as a change.
    return (a.isNull() && b.isNull()) || a.cacheKey() == b.cacheKey();
}

// Same paths in the same order, each with the same picture. (Entries compare
// equal by path alone, which would hide a new picture for a known path.)
template <typename T>
bool sameWallpapers(const T &a, const T &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // The name is compared too, so renaming an entry with a known path also emits a change.
        if (a[i].path != b[i].path || a[i].name != b[i].name || !samePicture(a[i].image, b[i].image))
            return false;
    }
    return true;
}

AnnotationResizeHandle flipped(AnnotationResizeHandle corner, bool horizontally, bool vertically)
{
    // Reads the corner as two flags, flips each one on its own and rebuilds the corner. For
    // example, topRight flipped horizontally gives topLeft, and flipped both ways gives
    // bottomLeft.
    bool left = corner == AnnotationResizeHandle::topLeft || corner == AnnotationResizeHandle::bottomLeft;
    bool top = corner == AnnotationResizeHandle::topLeft || corner == AnnotationResizeHandle::topRight;
    if (horizontally)
        left = !left;
    if (vertically)
        top = !top;
    if (top)
        return left ? AnnotationResizeHandle::topLeft : AnnotationResizeHandle::topRight;
    return left ? AnnotationResizeHandle::bottomLeft : AnnotationResizeHandle::bottomRight;
}

} // namespace

// The stored photos being read at their tiles' size. The watcher goes first;
// the pool then waits for the files in hand (its tasks hold their own share
// of the flag).
struct EditorState::WallpaperLoad
{
    std::shared_ptr<std::atomic_bool> cancelled = std::make_shared<std::atomic_bool>(false);
    QThreadPool pool;
    QFuture<QList<UploadedWallpaper>> future;
    QFutureWatcher<QList<UploadedWallpaper>> watcher;
};

// Defaults of a fresh editor. Each tool strength here (pixelation 18, blur 9, zoom 2, stroke 5,
// dim 56, fill 24, text 48) lies inside the range that sliderConfiguration gives its tool.
EditorState::EditorState(QSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_selectedTool(AnnotationTool::cursor)
    , m_selectedPreset(BackdropPreset::none())
    , m_customBackgroundImage(QImage())
    , m_customBackgroundImagePath(std::nullopt)
    , m_customBackgroundVideoPath(std::nullopt)
    , m_loopingBackgrounds(false)
    , m_selectedDeviceFrame(DeviceFrameStyle::none)
    , m_selectedWallpaperID(std::nullopt)
    , m_uploadedWallpapers(QList<UploadedWallpaper>())
    , m_padding(0)
    , m_inset(0)
    , m_shadow(0)
    , m_cornerRadius(0)
    , m_imageCornerRadius(0)
    , m_pixelationScale(18)
    , m_blurRadius(9)
    , m_magnificationScale(2)
    , m_annotationStroke(5)
    , m_spotlightDim(56)
    , m_fillOpacity(24)
    , m_textScale(48)
    , m_autoBalance(true)
    , m_showCursor(true)
    , m_showClicks(true)
    , m_showKeystrokes(true)
    , m_hideDesktopClutter(true)
    , m_clickSize(32)
    , m_clickColor(StandardColor::cyan())
    , m_exportFormat(ExportFormat::png)
    , m_exportQuality(92)
    , m_exportSize(100)
    , m_ratio(QStringLiteral("Auto"))
    , m_alignment(Alignment::center)
    , m_quickOverlayPosition(QStringLiteral("Bottom Right"))
    , m_overlayAutoClose(8)
    , m_annotations(QList<AnnotationElement>())
    , m_selectedAnnotationID(std::nullopt)
    , m_annotationText(QStringLiteral("Text"))
{
    // With no stored paths no load object is made, so m_wallpaperLoad stays null and every settle
    // call returns at once.
    const QStringList stored = UploadedWallpapers::storedPaths(m_settings);
    if (!stored.isEmpty()) {
        m_wallpaperLoad = std::make_unique<WallpaperLoad>();
        // Two readers: a large PNG is decoded whole before it is scaled down.
        m_wallpaperLoad->pool.setMaxThreadCount(2);
        // The finished signal is connected before setFuture, so a load that ends right away still
        // reaches settleWallpaperLoad.
        m_wallpaperLoad->future =
            UploadedWallpapers::loadInBackground(stored, &m_wallpaperLoad->pool, m_wallpaperLoad->cancelled);
        connect(&m_wallpaperLoad->watcher, &QFutureWatcherBase::finished, this, [this] { settleWallpaperLoad(true); });
        m_wallpaperLoad->watcher.setFuture(m_wallpaperLoad->future);
    }
}

EditorState::~EditorState()
{
    // Files not yet begun are not read; the pool waits for those in hand.
    if (m_wallpaperLoad)
        m_wallpaperLoad->cancelled->store(true);
}

void EditorState::settleWallpaperLoad(bool apply)
{
    if (!m_wallpaperLoad)
        return;
    // Moving the load out first makes settling happen only once; any later call finds nothing and
    // returns.
    const std::unique_ptr<WallpaperLoad> load = std::move(m_wallpaperLoad);
    // Disconnecting stops the finished signal from calling back after the load has been settled by
    // hand.
    load->watcher.disconnect(this);
    if (!apply) {
        // Dropping the load skips the files not yet begun. The load object is destroyed on return,
        // and its pool waits for the files in hand.
        load->cancelled->store(true);
        return;
    }
    // Applying can block the calling thread until every photo is read, as when a new photo must go
    // in front of the stored ones.
    load->future.waitForFinished();
    // When the future holds no result, the list is left as it is.
    if (load->future.resultCount() > 0)
        writeUploadedWallpapers(load->future.result());
}

QString EditorState::uploadedWallpaperPathsKey()
{
    return QString::fromLatin1(UploadedWallpapers::pathsKey);
}

// Emits willChange on every call, whether or not the value changes. The field's own signal follows
// only when same() reports a difference. It comes after the new value is stored, so handlers read
// the new value.
template <typename T, typename Same>
void EditorState::write(T &slot, const T &value, void (EditorState::*changed)(), Same same)
{
    emit willChange();
    const bool differs = !same(slot, value);
    // Skips assignment when the value passed is the stored field itself; differs has already been
    // worked out before this point.
    if (&slot != &value)
        slot = value;
    if (differs)
        emit(this->*changed)();
}

void EditorState::setSelectedTool(AnnotationTool value)
{
    write(m_selectedTool, value, &EditorState::selectedToolChanged, sameValue<AnnotationTool>);
}

void EditorState::setSelectedPreset(const BackdropPreset &value)
{
    write(m_selectedPreset, value, &EditorState::selectedPresetChanged, sameValue<BackdropPreset>);
}

void EditorState::setCustomBackgroundImage(const QImage &value)
{
    write(m_customBackgroundImage, value, &EditorState::customBackgroundImageChanged, samePicture<QImage>);
}

void EditorState::setCustomBackgroundImagePath(const std::optional<QString> &value)
{
    write(m_customBackgroundImagePath, value, &EditorState::customBackgroundImagePathChanged, sameValue<std::optional<QString>>);
}

void EditorState::setCustomBackgroundVideoPath(const std::optional<QString> &value)
{
    write(m_customBackgroundVideoPath, value, &EditorState::customBackgroundVideoPathChanged, sameValue<std::optional<QString>>);
}

void EditorState::setLoopingBackgrounds(bool value)
{
    write(m_loopingBackgrounds, value, &EditorState::loopingBackgroundsChanged, sameValue<bool>);
}

void EditorState::setSelectedDeviceFrame(DeviceFrameStyle value)
{
    write(m_selectedDeviceFrame, value, &EditorState::selectedDeviceFrameChanged, sameValue<DeviceFrameStyle>);
}

void EditorState::setSelectedWallpaperID(const std::optional<QString> &value)
{
    write(m_selectedWallpaperID, value, &EditorState::selectedWallpaperIDChanged, sameValue<std::optional<QString>>);
}

void EditorState::setUploadedWallpapers(const QList<UploadedWallpaper> &value)
{
    // A list set from outside wins over the stored photos still being read.
    settleWallpaperLoad(false);
    writeUploadedWallpapers(value);
}

void EditorState::writeUploadedWallpapers(const QList<UploadedWallpaper> &value)
{
    // The one write path for the list, shared by setUploadedWallpapers, a finished background load
    // and addUploadedWallpaper. None of them settles the load again through it.
    write(m_uploadedWallpapers, value, &EditorState::uploadedWallpapersChanged, sameWallpapers<QList<UploadedWallpaper>>);
}

void EditorState::setPadding(double value)
{
    write(m_padding, value, &EditorState::paddingChanged, sameDouble<double>);
}

void EditorState::setInset(double value)
{
    write(m_inset, value, &EditorState::insetChanged, sameDouble<double>);
}

void EditorState::setShadow(double value)
{
    write(m_shadow, value, &EditorState::shadowChanged, sameDouble<double>);
}

void EditorState::setCornerRadius(double value)
{
    write(m_cornerRadius, value, &EditorState::cornerRadiusChanged, sameDouble<double>);
}

void EditorState::setImageCornerRadius(double value)
{
    write(m_imageCornerRadius, value, &EditorState::imageCornerRadiusChanged, sameDouble<double>);
}

void EditorState::setPixelationScale(double value)
{
    write(m_pixelationScale, value, &EditorState::pixelationScaleChanged, sameDouble<double>);
}

void EditorState::setBlurRadius(double value)
{
    write(m_blurRadius, value, &EditorState::blurRadiusChanged, sameDouble<double>);
}

void EditorState::setMagnificationScale(double value)
{
    write(m_magnificationScale, value, &EditorState::magnificationScaleChanged, sameDouble<double>);
}

void EditorState::setAnnotationStroke(double value)
{
    write(m_annotationStroke, value, &EditorState::annotationStrokeChanged, sameDouble<double>);
}

void EditorState::setSpotlightDim(double value)
{
    write(m_spotlightDim, value, &EditorState::spotlightDimChanged, sameDouble<double>);
}

void EditorState::setFillOpacity(double value)
{
    write(m_fillOpacity, value, &EditorState::fillOpacityChanged, sameDouble<double>);
}

void EditorState::setTextScale(double value)
{
    write(m_textScale, value, &EditorState::textScaleChanged, sameDouble<double>);
}

void EditorState::setAutoBalance(bool value)
{
    write(m_autoBalance, value, &EditorState::autoBalanceChanged, sameValue<bool>);
}

void EditorState::setShowCursor(bool value)
{
    write(m_showCursor, value, &EditorState::showCursorChanged, sameValue<bool>);
}

void EditorState::setShowClicks(bool value)
{
    write(m_showClicks, value, &EditorState::showClicksChanged, sameValue<bool>);
}

void EditorState::setShowKeystrokes(bool value)
{
    write(m_showKeystrokes, value, &EditorState::showKeystrokesChanged, sameValue<bool>);
}

void EditorState::setHideDesktopClutter(bool value)
{
    write(m_hideDesktopClutter, value, &EditorState::hideDesktopClutterChanged, sameValue<bool>);
}

void EditorState::setClickSize(double value)
{
    write(m_clickSize, value, &EditorState::clickSizeChanged, sameDouble<double>);
}

void EditorState::setClickColor(const QColor &value)
{
    write(m_clickColor, value, &EditorState::clickColorChanged, sameValue<QColor>);
}

void EditorState::setExportFormat(ExportFormat value)
{
    write(m_exportFormat, value, &EditorState::exportFormatChanged, sameValue<ExportFormat>);
}

void EditorState::setExportQuality(double value)
{
    write(m_exportQuality, value, &EditorState::exportQualityChanged, sameDouble<double>);
}

void EditorState::setExportSize(double value)
{
    write(m_exportSize, value, &EditorState::exportSizeChanged, sameDouble<double>);
}

void EditorState::setRatio(const QString &value)
{
    write(m_ratio, value, &EditorState::ratioChanged, sameValue<QString>);
}

void EditorState::setAlignment(Alignment value)
{
    write(m_alignment, value, &EditorState::alignmentChanged, sameValue<Alignment>);
}

void EditorState::setQuickOverlayPosition(const QString &value)
{
    write(m_quickOverlayPosition, value, &EditorState::quickOverlayPositionChanged, sameValue<QString>);
}

void EditorState::setOverlayAutoClose(double value)
{
    write(m_overlayAutoClose, value, &EditorState::overlayAutoCloseChanged, sameDouble<double>);
}

void EditorState::setAnnotations(const QList<AnnotationElement> &value)
{
    write(m_annotations, value, &EditorState::annotationsChanged, sameValue<QList<AnnotationElement>>);
}

void EditorState::setSelectedAnnotationID(const std::optional<QUuid> &value)
{
    write(m_selectedAnnotationID, value, &EditorState::selectedAnnotationIDChanged, sameValue<std::optional<QUuid>>);
}

void EditorState::setAnnotationText(const QString &value)
{
    write(m_annotationText, value, &EditorState::annotationTextChanged, sameValue<QString>);
}

// ---- Annotation editing ----

std::optional<AnnotationElement> EditorState::annotation(const std::optional<QUuid> &id) const
{
    // No id, or an id that is no longer in the list, both give nothing. If ids repeat, the first
    // match wins.
    if (!id)
        return std::nullopt;
    for (const AnnotationElement &element : m_annotations) {
        if (element.id == *id)
            return element;
    }
    return std::nullopt;
}

AnnotationTool EditorState::activeSliderTool() const
{
    // The slider follows the selected annotation's tool, so a selected arrow shows Stroke even
    // when another tool is picked.
    if (const auto selected = annotation(m_selectedAnnotationID))
        return selected->tool;
    return m_selectedTool;
}

AnnotationElement EditorState::draftAnnotation(AnnotationTool tool, const QRectF &rect,
                                               const std::optional<QRectF> &popoutRect,
                                               AnnotationResizeHandle dragStart) const
{
    const QRectF unit = UnitGeometry::normalizedUnitRect(rect, kMinimumSide);
    // Counter numbers are the count of existing counters plus one, so with two counters present
    // the new element gets 3. Nothing here renumbers the others, so numbers can repeat after a
    // deletion.
    qint64 sequence = 1;
    for (const AnnotationElement &element : m_annotations) {
        if (element.tool == AnnotationTool::counter)
            ++sequence;
    }
    std::optional<QRectF> popout;
    if (popoutRect)
        popout = UnitGeometry::normalizedUnitRect(*popoutRect, kMinimumSide);
    // An empty text field falls back to "Text", so a new element never starts with empty text.
    const QString text = m_annotationText.isEmpty() ? QStringLiteral("Text") : m_annotationText;
    // The element copies the tool's current strength when it is created; later changes to the
    // shared strength leave it as it is.
    AnnotationElement element(tool, unit, popout, strength(tool), text, sequence);
    element.dragStart = dragStart;
    return element;
}

void EditorState::commitAnnotation(AnnotationTool tool, const QRectF &rect, const std::optional<QRectF> &popoutRect,
                                   const std::function<void(const QRectF &)> &onCrop,
                                   AnnotationResizeHandle dragStart)
{
    // Crop makes no annotation. The selection is cleared, the normalised rectangle goes to onCrop,
    // and the selected tool stays as it was.
    if (tool == AnnotationTool::crop) {
        const QRectF unit = UnitGeometry::normalizedUnitRect(rect, kMinimumSide);
        setSelectedAnnotationID(std::nullopt);
        if (onCrop)
            onCrop(unit);
        return;
    }
    const AnnotationElement element = draftAnnotation(tool, rect, popoutRect, dragStart);
    // The element must be in the list before it is selected; after that, the tool goes back to
    // cursor.
    appendAnnotation(element);
    setSelectedAnnotationID(element.id);
    setSelectedTool(AnnotationTool::cursor);
}

void EditorState::appendAnnotation(const AnnotationElement &element)
{
    // Works on a copy, so setAnnotations can compare the old list with the new one and emit
    // annotationsChanged once.
    QList<AnnotationElement> list = m_annotations;
    list.append(element);
    setAnnotations(list);
}

void EditorState::clearAnnotations()
{
    // Clearing the list and clearing the selection are two writes, so listeners get willChange
    // twice.
    setAnnotations({});
    setSelectedAnnotationID(std::nullopt);
}

void EditorState::undoAnnotation()
{
    std::optional<QUuid> removed;
    if (!m_annotations.isEmpty()) {
        QList<AnnotationElement> list = m_annotations;
        // Undo removes only the newest element; the selection is cleared just when it pointed at
        // that element.
        removed = list.takeLast().id;
        setAnnotations(list);
    }
    // Two absent ids count as equal: undo on an empty list with nothing
    // selected writes the (absent) selection once more.
    if (removed == m_selectedAnnotationID)
        setSelectedAnnotationID(std::nullopt);
}

void EditorState::deleteSelectedAnnotation()
{
    // With nothing selected nothing is removed and no signal is sent, not even willChange.
    if (!m_selectedAnnotationID)
        return;
    const QUuid id = *m_selectedAnnotationID;
    QList<AnnotationElement> list = m_annotations;
    // An id that matches nothing still rewrites the list (with no change signal) and clears the
    // selection.
    list.removeIf([&](const AnnotationElement &element) { return element.id == id; });
    setAnnotations(list);
    setSelectedAnnotationID(std::nullopt);
}

void EditorState::selectAnnotation(const std::optional<QUuid> &id)
{
    // A handler of the selection signal may change the stored selection. The copy keeps the tool
    // switch below tied to the id that was asked for.
    const std::optional<QUuid> chosen = id; // the argument may refer to the stored selection
    setSelectedAnnotationID(chosen);
    if (chosen)
        setSelectedTool(AnnotationTool::cursor);
}

void EditorState::selectTool(AnnotationTool tool)
{
    setSelectedTool(tool);
    // Picking a drawing tool drops the selection; picking cursor keeps it.
    if (tool != AnnotationTool::cursor)
        setSelectedAnnotationID(std::nullopt);
}

void EditorState::moveAnnotation(const QUuid &id, const QRectF &from, const QSizeF &translation,
                                 const QSizeF &displayed, AnnotationRectTarget target)
{
    // Written as !(x > 0) so that a NaN size also returns without moving anything.
    if (!(displayed.width() > 0) || !(displayed.height() > 0))
        return;
    const QRectF start = UnitGeometry::standardized(from);
    // The pixel translation becomes a unit offset: dragging 100 px on a 400 px wide display moves
    // x by 0.25. The size is kept, and the result goes through constrainedUnitRect with
    // kMinimumSide.
    const QRectF moved(start.x() + translation.width() / displayed.width(),
                       start.y() + translation.height() / displayed.height(), start.width(), start.height());
    updateAnnotation(id, UnitGeometry::constrainedUnitRect(moved, kMinimumSide), target);
}

void EditorState::resizeAnnotation(const QUuid &id, const QRectF &from, AnnotationResizeHandle handle,
                                   const QSizeF &translation, const QSizeF &displayed, AnnotationRectTarget target)
{
    if (!(displayed.width() > 0) || !(displayed.height() > 0))
        return;
    const double dx = translation.width() / displayed.width();
    const double dy = translation.height() / displayed.height();
    const QRectF start = UnitGeometry::standardized(from);
    double x = start.x();
    double y = start.y();
    double w = start.width();
    double h = start.height();
    // Each corner moves its own two edges and keeps the opposite ones. Dragging topLeft by a dx of
    // 0.1 adds 0.1 to x and takes it from w, so the right edge stays put.
    switch (handle) {
    case AnnotationResizeHandle::topLeft:
        x += dx;
        y += dy;
        w -= dx;
        h -= dy;
        break;
    case AnnotationResizeHandle::topRight:
        y += dy;
        w += dx;
        h -= dy;
        break;
    case AnnotationResizeHandle::bottomLeft:
        x += dx;
        w -= dx;
        h += dy;
        break;
    case AnnotationResizeHandle::bottomRight:
        w += dx;
        h += dy;
        break;
    }
    // w or h may be negative here when a corner crosses the opposite edge. The raw w and h, not
    // the constrained rectangle, decide the flip below.
    const QRectF resized = UnitGeometry::constrainedUnitRect(QRectF(x, y, w, h), kMinimumSide);

    std::optional<AnnotationResizeHandle> direction;
    if (target == AnnotationRectTarget::primary) {
        // A corner dragged across the opposite edge turns the rectangle over;
        // the drawn direction turns with it, counted from the gesture's start.
        if (!m_resizeStart || m_resizeStart->id != id || !exactlyEqual(m_resizeStart->from, from)) {
            // The start is captured once per gesture. A new id or a different starting rectangle
            // means a new drag, and the handle stored on the element at that moment becomes the
            // base.
            m_resizeStart.reset();
            if (const auto element = annotation(id))
                m_resizeStart = ResizeStart{id, from, element->dragStart};
        }
        // Flipping counts from the gesture's start, not from the last update, so crossing back
        // over the edge restores the original corner.
        if (m_resizeStart)
            direction = flipped(m_resizeStart->dragStart, w < 0, h < 0);
    }
    // Popout resizes pass no direction, so the element's dragStart is left alone.
    updateAnnotation(id, resized, target, direction);
}

void EditorState::updateAnnotationStrength(const QUuid &id, double strength)
{
    // The strength is stored as given; no range from sliderConfiguration is applied here.
    updateElement(id, [&](AnnotationElement &element) { element.strength = strength; });
}

void EditorState::updateElement(const QUuid &id, const std::function<void(AnnotationElement &)> &edit)
{
    // An unknown id changes nothing and emits no signal. Only the first element with the id is
    // edited.
    for (qsizetype i = 0; i < m_annotations.size(); ++i) {
        if (m_annotations[i].id == id) {
            QList<AnnotationElement> list = m_annotations;
            edit(list[i]);
            setAnnotations(list);
            return;
        }
    }
}

void EditorState::updateAnnotation(const QUuid &id, const QRectF &rect, AnnotationRectTarget target,
                                   std::optional<AnnotationResizeHandle> dragStart)
{
    updateElement(id, [&](AnnotationElement &element) {
        // A popout edit never touches dragStart. A primary edit sets it only when a direction was
        // worked out.
        if (target == AnnotationRectTarget::popout) {
            element.popoutRect = rect;
        } else {
            element.rect = rect;
            if (dragStart)
                element.dragStart = *dragStart;
        }
    });
}

// ---- Tool strengths ----

double EditorState::strength(AnnotationTool tool) const
{
    // Several tools share one strength. Cursor and crop read the padding, text and counter read
    // the text scale, and spotlight and highlighter read the dim.
    switch (tool) {
    case AnnotationTool::cursor:
    case AnnotationTool::crop:
        return m_padding;
    case AnnotationTool::smartRedact:
    case AnnotationTool::pixelate:
        return m_pixelationScale;
    case AnnotationTool::rectangle:
    case AnnotationTool::ellipse:
    case AnnotationTool::line:
    case AnnotationTool::arrow:
    case AnnotationTool::cursorStamp:
    case AnnotationTool::pencil:
        return m_annotationStroke;
    case AnnotationTool::filledRectangle:
        return m_fillOpacity;
    case AnnotationTool::text:
    case AnnotationTool::counter:
        return m_textScale;
    case AnnotationTool::blur:
        return m_blurRadius;
    case AnnotationTool::magnify:
        return m_magnificationScale;
    case AnnotationTool::spotlight:
    case AnnotationTool::highlighter:
        return m_spotlightDim;
    }
    // Reached only for a value outside the named enumerators.
    return 0;
}

ToolSliderConfiguration EditorState::sliderConfiguration(AnnotationTool tool) const
{
    auto row = [](const char *title, double lower, double upper, const char *help) {
        // Each row holds a title, a lower and an upper bound, and a help text. Only magnify has
        // fractional bounds, 1.4 to 3.2.
        return ToolSliderConfiguration{QString::fromUtf8(title), {lower, upper}, QString::fromUtf8(help)};
    };
    switch (tool) {
    case AnnotationTool::cursor:
    case AnnotationTool::crop:
        return row("Padding", 0, 180, "Screenshot padding");
    case AnnotationTool::smartRedact:
        return row("Redact", 4, 44, "Redaction strength");
    case AnnotationTool::pixelate:
        return row("Pixelate", 4, 44, "Pixelation amount");
    case AnnotationTool::rectangle:
    case AnnotationTool::ellipse:
    case AnnotationTool::line:
    case AnnotationTool::arrow:
    case AnnotationTool::cursorStamp:
    case AnnotationTool::pencil:
        return row("Stroke", 2, 14, "Annotation stroke width");
    case AnnotationTool::filledRectangle:
        return row("Fill", 8, 62, "Fill opacity");
    case AnnotationTool::text:
        return row("Text", 28, 76, "Text size");
    case AnnotationTool::counter:
        return row("Step", 24, 56, "Step marker size");
    case AnnotationTool::blur:
        return row("Blur", 1, 28, "Blur amount");
    case AnnotationTool::magnify:
        return row("Zoom", 1.4, 3.2, "Magnification amount");
    case AnnotationTool::spotlight:
        return row("Dim", 18, 78, "Background dim amount");
    case AnnotationTool::highlighter:
        return row("Highlight", 12, 64, "Highlight strength");
    }
    return {};
}

// ---- Uploaded wallpapers ----

void EditorState::addUploadedWallpaper(const QImage &image, const QString &path)
{
    // The new photo goes in front of the stored ones, so they must be in.
    settleWallpaperLoad(true);
    // The lambda passes any list that add produces through writeUploadedWallpapers, so it gets the
    // same change check as every other write.
    UploadedWallpapers::add(m_settings, m_uploadedWallpapers, image, path,
                            [this](const QList<UploadedWallpaper> &list) { writeUploadedWallpapers(list); });
}

// ---- Presets ----

void EditorState::applyBareScreenshotPreset()
{
    // Each call is a separate write, so listeners see one willChange per field. The ratio goes
    // back to Auto and the alignment to center, which are the constructor's defaults.
    setCustomBackgroundImage(QImage());
    setCustomBackgroundImagePath(std::nullopt);
    setCustomBackgroundVideoPath(std::nullopt);
    setLoopingBackgrounds(false);
    setSelectedDeviceFrame(DeviceFrameStyle::none);
    setSelectedWallpaperID(std::nullopt);
    setSelectedPreset(BackdropPreset::none());
    setPadding(0);
    setInset(0);
    setShadow(0);
    setCornerRadius(0);
    setImageCornerRadius(0);
    setRatio(QStringLiteral("Auto"));
    setAlignment(Alignment::center);
}

EditorPresetSettings EditorState::presetSettings() const
{
    // Magnification, export quality and size, click colour and the annotations are not in the
    // record, so applying a preset leaves them as they are.
    EditorPresetSettings s;
    // Only the backdrop's name is stored; applyPresetSettings looks the backdrop up again by that
    // name.
    s.selectedPresetName = m_selectedPreset.name;
    s.selectedWallpaperID = m_selectedWallpaperID;
    s.customBackgroundImagePath = m_customBackgroundImagePath;
    s.padding = m_padding;
    s.inset = m_inset;
    s.shadow = m_shadow;
    s.cornerRadius = m_cornerRadius;
    s.imageCornerRadius = m_imageCornerRadius;
    s.pixelationScale = m_pixelationScale;
    s.blurRadius = m_blurRadius;
    s.annotationStroke = m_annotationStroke;
    s.spotlightDim = m_spotlightDim;
    s.fillOpacity = m_fillOpacity;
    s.textScale = m_textScale;
    s.autoBalance = m_autoBalance;
    s.showCursor = m_showCursor;
    s.showClicks = m_showClicks;
    s.showKeystrokes = m_showKeystrokes;
    s.hideDesktopClutter = m_hideDesktopClutter;
    s.clickSize = m_clickSize;
    // Enums go out as text (the export format's raw value and the alignment's storage key) and are
    // matched back by that text on apply.
    s.exportFormat = rawValue(m_exportFormat);
    s.ratio = m_ratio;
    s.alignmentKey = storageKey(m_alignment);
    s.quickOverlayPosition = m_quickOverlayPosition;
    s.overlayAutoClose = m_overlayAutoClose;
    return s;
}

void EditorState::applyPresetSettings(const EditorPresetSettings &settings)
{
    // The background comes from the first of three sources that yields a picture, and each branch
    // clears the fields of the other two.
    bool backgroundSettled = false;

    // 1. A built-in wallpaper whose picture loads.
    if (settings.selectedWallpaperID) {
        // An unknown id, or a picture that does not load, falls through to the photo and then to
        // the named backdrop.
        if (const WallpaperPreset *wallpaper = WallpaperPreset::preset(*settings.selectedWallpaperID)) {
            const QImage image = wallpaper->image();
            if (!image.isNull()) {
                setCustomBackgroundImage(image);
                setCustomBackgroundImagePath(std::nullopt);
                setSelectedWallpaperID(settings.selectedWallpaperID);
                setSelectedPreset(BackdropPreset::none());
                backgroundSettled = true;
            }
        }
    }

    // 2. A photo that loads. The path comes with the record (possibly from the
    // account), so only a regular file of bounded size is opened and decoded.
    if (!backgroundSettled && settings.customBackgroundImagePath) {
        const QString path = *settings.customBackgroundImagePath;
        const QImage image = PictureFileReader::read(path);
        if (!image.isNull()) {
            setCustomBackgroundImage(image);
            setCustomBackgroundImagePath(path);
            setSelectedWallpaperID(std::nullopt);
            setSelectedPreset(BackdropPreset::none());
            // The applied photo is also put in front of the uploaded list, which settles any
            // background load first.
            addUploadedWallpaper(image, path);
            backgroundSettled = true;
        }
    }

    // 3. The backdrop by name, else none.
    if (!backgroundSettled) {
        setCustomBackgroundImage(QImage());
        setCustomBackgroundImagePath(std::nullopt);
        setSelectedWallpaperID(std::nullopt);
        // An unknown backdrop name becomes none rather than failing the apply.
        setSelectedPreset(BackdropPreset::preset(settings.selectedPresetName).value_or(BackdropPreset::none()));
    }

    // 4. The rest, in record order.
    setPadding(settings.padding);
    setInset(settings.inset);
    setShadow(settings.shadow);
    setCornerRadius(settings.cornerRadius);
    setImageCornerRadius(settings.imageCornerRadius);
    setPixelationScale(settings.pixelationScale);
    setBlurRadius(settings.blurRadius);
    setAnnotationStroke(settings.annotationStroke);
    setSpotlightDim(settings.spotlightDim);
    setFillOpacity(settings.fillOpacity);
    setTextScale(settings.textScale);
    setAutoBalance(settings.autoBalance);
    setShowCursor(settings.showCursor);
    setShowClicks(settings.showClicks);
    setShowKeystrokes(settings.showKeystrokes);
    setHideDesktopClutter(settings.hideDesktopClutter);
    setClickSize(settings.clickSize);
    // An unknown export format falls back to png.
    setExportFormat(fromRawValue<ExportFormat>(settings.exportFormat).value_or(ExportFormat::png));
    // The ratio and the overlay position are taken as stored text, with no check against known
    // values.
    setRatio(settings.ratio);
    setAlignment(alignmentFromStorageKey(settings.alignmentKey));
    setQuickOverlayPosition(settings.quickOverlayPosition);
    setOverlayAutoClose(settings.overlayAutoClose);
}
