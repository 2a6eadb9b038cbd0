#pragma once

#include "inspector/AdaptiveGridLayout.h"
#include "inspector/InspectorContext.h"
#include "inspector/PendingVideoLoad.h"

#include <QWidget>

class AnnotationControls;
class DeviceFramePicker;
class GlassButton;
class GradientGrid;
class LayoutControls;
class MotionBackgroundSection;
class PlainColorSwatches;
class PresetHeader;
class QScrollArea;
class RecentCaptures;
class SectionTitle;
class WallpaperStrip;

// The editor's left column: one vertically scrolling column (no scroll bars)
// on a solid 0x17181A fill with a 1-point hairline along its right edge. Its
// items, 16 points apart inside a 14-point margin: the preset row, the "None"
// button, the gradients header and grid, wallpapers, device frame, motion
// background, plain colours, the layout controls, the annotation controls
// and the capture history.
//
// The column owns the one piece of state its sections share: the background
// video whose first frame is still being read. Every background choice
// abandons it first (cancelPendingVideoLoad, handed to the sections through
// their context); the "None" button does not.
//
// Each section listens only to the editor-state signals it shows, and a
// change repaints what it marks; nothing is rebuilt when a preset writes its
// values (only the photo tiles, when the uploaded list itself changes).
class InspectorSidebar : public QWidget
{
    Q_OBJECT

public:
    // The four grid column sets (minimum width, maximum width, spacing).
    static constexpr AdaptiveGridLayout::Columns gradientColumns{48, std::numeric_limits<qreal>::infinity(), 10};
    static constexpr AdaptiveGridLayout::Columns thumbnailColumns{42, 48, 8};
    static constexpr AdaptiveGridLayout::Columns frameColumns{36, 42, 8};
    static constexpr AdaptiveGridLayout::Columns swatchColumns{30, 34, 8};

    static constexpr int margin = 14;
    static constexpr int spacing = 16;

    // context.cancelPendingVideoLoad is set by the column itself.
    explicit InspectorSidebar(const InspectorContext &context, QWidget *parent = nullptr);
    ~InspectorSidebar() override;

    // Abandons a background video whose first frame is still being read:
    // its result, when it comes, changes nothing.
    void cancelPendingVideoLoad();
    const PendingVideoLoad &pendingVideoLoad() const { return m_videoLoad; }

    // The least width that shows every control of the column whole: the
    // widest of those that keep their size (a device frame button on its
    // card, a wallpaper tile, the alignment grid at its narrowest) within
    // the margins. The editor gives the column this much or none at all.
    int leastWidth() const;
    QSize minimumSizeHint() const override { return QSize(leastWidth(), 0); }

    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *content() const { return m_content; }
    PresetHeader *presetHeader() const { return m_presetHeader; }
    GlassButton *noneButton() const { return m_noneButton; }
    SectionTitle *gradientsHeader() const { return m_gradientsHeader; }
    GradientGrid *gradientGrid() const { return m_gradients; }
    WallpaperStrip *wallpaperStrip() const { return m_wallpapers; }
    DeviceFramePicker *deviceFrames() const { return m_deviceFrames; }
    MotionBackgroundSection *motionBackgrounds() const { return m_motion; }
    PlainColorSwatches *plainColors() const { return m_plainColors; }
    LayoutControls *controls() const { return m_controls; }
    AnnotationControls *annotationControls() const { return m_annotationControls; }
    RecentCaptures *history() const { return m_history; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    InspectorContext m_context;
    PendingVideoLoad m_videoLoad;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QWidget *m_hairline;
    PresetHeader *m_presetHeader;
    GlassButton *m_noneButton;
    SectionTitle *m_gradientsHeader;
    GradientGrid *m_gradients;
    WallpaperStrip *m_wallpapers;
    DeviceFramePicker *m_deviceFrames;
    MotionBackgroundSection *m_motion;
    PlainColorSwatches *m_plainColors;
    LayoutControls *m_controls;
    AnnotationControls *m_annotationControls;
    RecentCaptures *m_history;
};
