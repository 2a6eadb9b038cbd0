#pragma once

#include "model/Alignment.h"
#include "model/AnnotationElement.h"
#include "model/AnnotationRectTarget.h"
#include "model/AnnotationResizeHandle.h"
#include "model/AnnotationTool.h"
#include "model/BackdropPreset.h"
#include "model/DeviceFrameStyle.h"
#include "model/EditorPresetSettings.h"
#include "model/ExportFormat.h"
#include "model/ToolSliderConfiguration.h"
#include "model/UploadedWallpaper.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

// The editor's one model object: the look of the composition, the strength
// each tool gives to new annotations, the export options, the annotations and
// the selection. Main thread only.
//
// Change notification: every write of a property emits willChange() first,
// before the value is stored, even when the value does not change; then, only
// when the value really changed, the property's own ...Changed() signal.
// An in-place change of a list (append, remove, one element updated) is one
// write. Setters store any value unchanged: no validation, no clamping.
class EditorState : public QObject
{
    Q_OBJECT

public:
    // settings holds the uploaded-wallpaper paths (may be null: nothing stored).
    explicit EditorState(QSettings *settings, QObject *parent = nullptr);
    ~EditorState() override;

    // The settings key under which the uploaded wallpapers' paths are stored.
    static QString uploadedWallpaperPathsKey();

    // ---- Properties (declaration order) ----
    AnnotationTool selectedTool() const { return m_selectedTool; }
    void setSelectedTool(AnnotationTool value);
    const BackdropPreset &selectedPreset() const { return m_selectedPreset; }
    void setSelectedPreset(const BackdropPreset &value);
    const QImage &customBackgroundImage() const { return m_customBackgroundImage; }
    void setCustomBackgroundImage(const QImage &value);
    const std::optional<QString> &customBackgroundImagePath() const { return m_customBackgroundImagePath; }
    void setCustomBackgroundImagePath(const std::optional<QString> &value);
    const std::optional<QString> &customBackgroundVideoPath() const { return m_customBackgroundVideoPath; }
    void setCustomBackgroundVideoPath(const std::optional<QString> &value);
    bool loopingBackgrounds() const { return m_loopingBackgrounds; }
    void setLoopingBackgrounds(bool value);
    DeviceFrameStyle selectedDeviceFrame() const { return m_selectedDeviceFrame; }
    void setSelectedDeviceFrame(DeviceFrameStyle value);
    const std::optional<QString> &selectedWallpaperID() const { return m_selectedWallpaperID; }
    void setSelectedWallpaperID(const std::optional<QString> &value);
    const QList<UploadedWallpaper> &uploadedWallpapers() const { return m_uploadedWallpapers; }
    void setUploadedWallpapers(const QList<UploadedWallpaper> &value);
    double padding() const { return m_padding; }
    void setPadding(double value);
    double inset() const { return m_inset; }
    void setInset(double value);
    double shadow() const { return m_shadow; }
    void setShadow(double value);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double value);
    double imageCornerRadius() const { return m_imageCornerRadius; }
    void setImageCornerRadius(double value);
    double pixelationScale() const { return m_pixelationScale; }
    void setPixelationScale(double value);
    double blurRadius() const { return m_blurRadius; }
    void setBlurRadius(double value);
    double magnificationScale() const { return m_magnificationScale; }
    void setMagnificationScale(double value);
    double annotationStroke() const { return m_annotationStroke; }
    void setAnnotationStroke(double value);
    double spotlightDim() const { return m_spotlightDim; }
    void setSpotlightDim(double value);
    double fillOpacity() const { return m_fillOpacity; }
    void setFillOpacity(double value);
    double textScale() const { return m_textScale; }
    void setTextScale(double value);
    bool autoBalance() const { return m_autoBalance; }
    void setAutoBalance(bool value);
    bool showCursor() const { return m_showCursor; }
    void setShowCursor(bool value);
    bool showClicks() const { return m_showClicks; }
    void setShowClicks(bool value);
    bool showKeystrokes() const { return m_showKeystrokes; }
    void setShowKeystrokes(bool value);
    bool hideDesktopClutter() const { return m_hideDesktopClutter; }
    void setHideDesktopClutter(bool value);
    double clickSize() const { return m_clickSize; }
    void setClickSize(double value);
    const QColor &clickColor() const { return m_clickColor; }
    void setClickColor(const QColor &value);
    ExportFormat exportFormat() const { return m_exportFormat; }
    void setExportFormat(ExportFormat value);
    double exportQuality() const { return m_exportQuality; }
    void setExportQuality(double value);
    double exportSize() const { return m_exportSize; }
    void setExportSize(double value);
    const QString &ratio() const { return m_ratio; }
    void setRatio(const QString &value);
    Alignment alignment() const { return m_alignment; }
    void setAlignment(Alignment value);
    const QString &quickOverlayPosition() const { return m_quickOverlayPosition; }
    void setQuickOverlayPosition(const QString &value);
    double overlayAutoClose() const { return m_overlayAutoClose; }
    void setOverlayAutoClose(double value);
    const QList<AnnotationElement> &annotations() const { return m_annotations; }
    void setAnnotations(const QList<AnnotationElement> &value);
    const std::optional<QUuid> &selectedAnnotationID() const { return m_selectedAnnotationID; }
    void setSelectedAnnotationID(const std::optional<QUuid> &value);
    const QString &annotationText() const { return m_annotationText; }
    void setAnnotationText(const QString &value);

    // ---- Annotation editing ----

    // The first annotation with that id, or nothing.
    std::optional<AnnotationElement> annotation(const std::optional<QUuid> &id) const;
    // The selected annotation's tool when it exists, otherwise the selected tool.
    AnnotationTool activeSliderTool() const;

    // Stores a new annotation drawn with `tool` over `rect` (unit coordinates),
    // selects it and switches to the cursor; for the crop tool hands the
    // clamped rectangle to onCrop instead and stores nothing. dragStart is the
    // corner of the rectangle the drag began at (lines and arrows run from it).
    void commitAnnotation(AnnotationTool tool, const QRectF &rect, const std::optional<QRectF> &popoutRect,
                          const std::function<void(const QRectF &)> &onCrop,
                          AnnotationResizeHandle dragStart = AnnotationResizeHandle::topLeft);
    // The element commitAnnotation would store now, without storing anything.
    AnnotationElement draftAnnotation(AnnotationTool tool, const QRectF &rect,
                                      const std::optional<QRectF> &popoutRect,
                                      AnnotationResizeHandle dragStart = AnnotationResizeHandle::topLeft) const;
    // Appends an element made elsewhere (the sensitive-text redaction): one write.
    void appendAnnotation(const AnnotationElement &element);
    void clearAnnotations();
    void undoAnnotation();
    void deleteSelectedAnnotation();
    void selectAnnotation(const std::optional<QUuid> &id);
    void selectTool(AnnotationTool tool);
    // translation is the total drag since it began, in points of the displayed
    // image of size `displayed`; from is the rectangle when the drag began.
    void moveAnnotation(const QUuid &id, const QRectF &from, const QSizeF &translation, const QSizeF &displayed,
                        AnnotationRectTarget target = AnnotationRectTarget::primary);
    void resizeAnnotation(const QUuid &id, const QRectF &from, AnnotationResizeHandle handle,
                          const QSizeF &translation, const QSizeF &displayed,
                          AnnotationRectTarget target = AnnotationRectTarget::primary);
    void updateAnnotationStrength(const QUuid &id, double strength);

    // ---- Tool strengths ----
    double strength(AnnotationTool tool) const;
    ToolSliderConfiguration sliderConfiguration(AnnotationTool tool) const;

    // ---- Uploaded wallpapers ----
    // The stored photos are read at their tiles' size in the background from
    // construction: uploadedWallpapers is empty until they are in (one write,
    // uploadedWallpapersChanged). A change of the list before then waits for
    // them (add) or drops them (setUploadedWallpapers).
    bool isLoadingUploadedWallpapers() const { return m_wallpaperLoad != nullptr; }
    // Puts the picture first in uploadedWallpapers (replacing an entry with the
    // same path, keeping eight) and stores the paths: three list writes.
    void addUploadedWallpaper(const QImage &image, const QString &path);

    // ---- Presets ----
    // Clears background, frame and layout so the capture stands alone.
    void applyBareScreenshotPreset();
    // The current look as a preset record.
    EditorPresetSettings presetSettings() const;
    // Puts a record's look back into the editor.
    void applyPresetSettings(const EditorPresetSettings &settings);

signals:
    // Emitted before every write of a property, with the old value still in place.
    void willChange();
    void selectedToolChanged();
    void selectedPresetChanged();
    void customBackgroundImageChanged();
    void customBackgroundImagePathChanged();
    void customBackgroundVideoPathChanged();
    void loopingBackgroundsChanged();
    void selectedDeviceFrameChanged();
    void selectedWallpaperIDChanged();
    void uploadedWallpapersChanged();
    void paddingChanged();
    void insetChanged();
    void shadowChanged();
    void cornerRadiusChanged();
    void imageCornerRadiusChanged();
    void pixelationScaleChanged();
    void blurRadiusChanged();
    void magnificationScaleChanged();
    void annotationStrokeChanged();
    void spotlightDimChanged();
    void fillOpacityChanged();
    void textScaleChanged();
    void autoBalanceChanged();
    void showCursorChanged();
    void showClicksChanged();
    void showKeystrokesChanged();
    void hideDesktopClutterChanged();
    void clickSizeChanged();
    void clickColorChanged();
    void exportFormatChanged();
    void exportQualityChanged();
    void exportSizeChanged();
    void ratioChanged();
    void alignmentChanged();
    void quickOverlayPositionChanged();
    void overlayAutoCloseChanged();
    void annotationsChanged();
    void selectedAnnotationIDChanged();
    void annotationTextChanged();

private:
    struct WallpaperLoad;
    // Ends the background reading of the stored photos: waits for it and
    // publishes its list (apply), or drops it.
    void settleWallpaperLoad(bool apply);
    void writeUploadedWallpapers(const QList<UploadedWallpaper> &value);
    template <typename T, typename Same>
    void write(T &slot, const T &value, void (EditorState::*changed)(), Same same);
    // Applies edit to the first element with that id, as one write of the list.
    void updateElement(const QUuid &id, const std::function<void(AnnotationElement &)> &edit);
    void updateAnnotation(const QUuid &id, const QRectF &rect, AnnotationRectTarget target,
                          std::optional<AnnotationResizeHandle> dragStart = std::nullopt);

    QSettings *m_settings;

    // Where the resize in progress began: the drag direction of the element
    // when its rectangle was `from`, so flips are counted from the start of the
    // gesture and not once per step.
    struct ResizeStart
    {
        QUuid id;
        QRectF from;
        AnnotationResizeHandle dragStart;
    };
    std::optional<ResizeStart> m_resizeStart;

    AnnotationTool m_selectedTool;
    BackdropPreset m_selectedPreset;
    QImage m_customBackgroundImage;
    std::optional<QString> m_customBackgroundImagePath;
    std::optional<QString> m_customBackgroundVideoPath;
    bool m_loopingBackgrounds;
    DeviceFrameStyle m_selectedDeviceFrame;
    std::optional<QString> m_selectedWallpaperID;
    QList<UploadedWallpaper> m_uploadedWallpapers;
    std::unique_ptr<WallpaperLoad> m_wallpaperLoad;
    double m_padding;
    double m_inset;
    double m_shadow;
    double m_cornerRadius;
    double m_imageCornerRadius;
    double m_pixelationScale;
    double m_blurRadius;
    double m_magnificationScale;
    double m_annotationStroke;
    double m_spotlightDim;
    double m_fillOpacity;
    double m_textScale;
    bool m_autoBalance;
    bool m_showCursor;
    bool m_showClicks;
    bool m_showKeystrokes;
    bool m_hideDesktopClutter;
    double m_clickSize;
    QColor m_clickColor;
    ExportFormat m_exportFormat;
    double m_exportQuality;
    double m_exportSize;
    QString m_ratio;
    Alignment m_alignment;
    QString m_quickOverlayPosition;
    double m_overlayAutoClose;
    QList<AnnotationElement> m_annotations;
    std::optional<QUuid> m_selectedAnnotationID;
    QString m_annotationText;
};
