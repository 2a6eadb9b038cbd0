#include "inspector/InspectorSidebar.h"

#include "canvas/ChromeLook.h"
#include "canvas/ScrollFollowsFocus.h"
#include "canvas/SectionTitle.h"
#include "canvas/StyledButton.h"
#include "inspector/AlignmentGrid.h"
#include "inspector/AnnotationControls.h"
#include "inspector/DeviceFramePicker.h"
#include "inspector/GlassButton.h"
#include "inspector/GradientGrid.h"
#include "inspector/LayoutControls.h"
#include "inspector/MotionBackgroundSection.h"
#include "inspector/PlainColorSwatchButton.h"
#include "inspector/PlainColorSwatches.h"
#include "inspector/PresetHeader.h"
#include "inspector/RecentCaptures.h"
#include "inspector/WallpaperStrip.h"
#include "inspector/WallpaperTile.h"
#include "model/EditorState.h"
#include "platform/Scheduler.h"
#include "render/PaintBands.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor sidebarFill(0x17, 0x18, 0x1A);

// The 1-point line along the column's right edge, added onto what lies below.
class Hairline : public QWidget
{
public:
    explicit Hairline(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        // In bands: the tall line is filled at once instead of in parts on
        // Qt's thread pool; the same pixels.
        PaintBands::paint(painter, rect(), [&] { painter.fillRect(rect(), ChromeLook::white(0.08)); },
                          PaintBands::rectangleRows);
    }
};

} // namespace

InspectorSidebar::InspectorSidebar(const InspectorContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_scroll(new QScrollArea(this))
    , m_content(new QWidget)
{
    m_context.cancelPendingVideoLoad = [this] { cancelPendingVideoLoad(); };
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // The column's own fill shows through the scroll area and its content.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    // The column is no Tab stop of its own; the control the focus goes to
    // comes into view whole.
    new ScrollFollowsFocus(m_scroll, margin);
    // The column is as wide as its slot: a long text is cut, it never makes
    // the content wider than the viewport.
    m_content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // It draws nothing itself, and its sections keep their places when it
    // grows or shrinks at the bottom (as when the lower sections arrive):
    // only what that uncovers needs drawing.
    m_content->setAttribute(Qt::WA_StaticContents);

    auto *stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(margin, margin, margin, margin);
    stack->setSpacing(spacing);

    m_presetHeader = new PresetHeader(m_context);
    stack->addWidget(m_presetHeader);

    GlassButton::Look noneLook;
    noneLook.radius = 14;
    noneLook.pointSize = 13;
    noneLook.verticalPadding = 9;
    m_noneButton = new GlassButton(noneLook);
    m_noneButton->setLabel(QStringLiteral("None"));
    connect(m_noneButton, &GlassButton::clicked, this,
            [this] { m_context.editorState->applyBareScreenshotPreset(); });
    stack->addWidget(m_noneButton);

    // "Show less" is a fixed label: the grid never collapses.
    m_gradientsHeader = new SectionTitle(QStringLiteral("Gradients"), QStringLiteral("Show less"));
    stack->addWidget(m_gradientsHeader);
    m_gradients = new GradientGrid(m_context);
    stack->addWidget(m_gradients);

    m_wallpapers = new WallpaperStrip(m_context);
    stack->addWidget(m_wallpapers);
    m_deviceFrames = new DeviceFramePicker(m_context);
    stack->addWidget(m_deviceFrames);
    m_motion = new MotionBackgroundSection(m_context, &m_videoLoad);
    stack->addWidget(m_motion);
    m_plainColors = new PlainColorSwatches(m_context);
    stack->addWidget(m_plainColors);
    m_controls = new LayoutControls(m_context);
    stack->addWidget(m_controls);
    m_annotationControls = new AnnotationControls(m_context);
    stack->addWidget(m_annotationControls);
    m_history = new RecentCaptures(m_context);
    stack->addWidget(m_history);
    stack->addStretch(1);
    // Every section is as wide as the column, and as high as it needs at
    // that width. A section whose least width is more than a narrow column
    // gives (the layout controls, the history) would be measured at its
    // least width but laid out at the column's: the column would be short
    // of the height it needs and squeeze a grid (its last row cut off).
    for (int i = 0; i < stack->count(); ++i) {
        if (QWidget *section = stack->itemAt(i)->widget()) {
            QSizePolicy policy = section->sizePolicy();
            policy.setHorizontalPolicy(QSizePolicy::Ignored);
            section->setSizePolicy(policy);
        }
    }

    // The last three sections lie below the column's first screenful in a
    // window of the opening size. With a scheduler they wait hidden for its
    // next turn (the program's holds it until the editor's first frame), so
    // that frame is not held up by measuring what it cannot show. Hidden
    // sections take no room, and the ones above keep their places.
    if (m_context.scheduler) {
        const QList<QPointer<QWidget>> below{m_controls, m_annotationControls, m_history};
        for (QWidget *section : below)
            section->hide();
        m_context.scheduler->nextTurn(this, [this, below] {
            // Showing a section lays out the column at once, still at its
            // old height: every section would be squeezed into it (and
            // repainted) until the scroll area had grown it. So the layout
            // waits while they are shown, and the column grows to take them
            // before it runs.
            // Never laid out, each section still sits at the top left: it is
            // put below the column first, or leaving that place when the
            // layout places it would repaint the top of the column.
            QLayout *stack = m_content->layout();
            stack->setEnabled(false);
            for (QWidget *section : below) {
                if (section) {
                    section->move(0, m_content->height());
                    section->show();
                }
            }
            stack->setEnabled(true);
            QEvent grow(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(m_scroll, &grow);
        });
    }
    m_scroll->setWidget(m_content);
    // setWidget() turns the content's background fill on.
    m_content->setAutoFillBackground(false);
    m_hairline = new Hairline(this);
    m_hairline->raise();
}

InspectorSidebar::~InspectorSidebar()
{
    // A frame still being read finds nothing to apply.
    m_videoLoad.cancelPendingVideoLoad();
}

void InspectorSidebar::cancelPendingVideoLoad()
{
    m_videoLoad.cancelPendingVideoLoad();
}

int InspectorSidebar::leastWidth() const
{
    int least = m_controls->alignmentGrid()->minimumSizeHint().width();
    least = std::max(least, m_wallpapers->addPhotoTile()->minimumSizeHint().width());
    for (const WallpaperTile *tile : m_wallpapers->builtInTiles())
        least = std::max(least, tile->sizeHint().width());
    for (const PlainColorSwatchButton *swatch : m_plainColors->swatches())
        least = std::max(least, swatch->sizeHint().width());
    const QMargins card = m_deviceFrames->card()->layout()->contentsMargins();
    for (const StyledButton *button : m_deviceFrames->buttons())
        least = std::max(least, button->minimumSizeHint().width() + card.left() + card.right());
    return least + 2 * margin;
}

void InspectorSidebar::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), sidebarFill);
}

void InspectorSidebar::resizeEvent(QResizeEvent *)
{
    m_scroll->setGeometry(rect());
    m_hairline->setGeometry(width() - 1, 0, 1, height());
}
