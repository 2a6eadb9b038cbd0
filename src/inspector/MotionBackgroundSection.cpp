#include "inspector/MotionBackgroundSection.h"

#include "canvas/ChromeLook.h"
#include "canvas/ElidedCheckBox.h"
#include "canvas/SectionTitle.h"
#include "inspector/RowOrColumn.h"
#include "capture/CaptureStore.h"
#include "inspector/GlassButton.h"
#include "inspector/PendingVideoLoad.h"
#include "model/EditorState.h"
#include "platform/OpenPanels.h"
#include "platform/QtOpenPanels.h"
#include "platform/VideoFrameReader.h"

#include <QCheckBox>
#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

constexpr int posterMaxDimension = VideoFrameReader::defaultMaxDimension;
constexpr std::chrono::milliseconds posterTimeout = std::chrono::seconds(4);

// The still of a background video, or why there is none: its pictures are
// too large, or no video can be read at all.
struct Poster
{
    QImage frame;
    QSize tooLarge;
    QString unavailable;
};

} // namespace

const QString MotionBackgroundSection::videoPanelTitle = QStringLiteral("Choose Background Video");
const QString MotionBackgroundSection::videoPanelPrompt = QStringLiteral("Use Video");
const QString MotionBackgroundSection::loadingStatus = QStringLiteral("Loading video background...");
const QString MotionBackgroundSection::readyStatus = QStringLiteral("Video background ready.");
const QString MotionBackgroundSection::failedStatus =
    QStringLiteral("Could not read that video. Try a standard MP4 or MOV.");

QString MotionBackgroundSection::tooLargeStatus(QSize pictures)
{
    return QStringLiteral("That video is %1 × %2 pixels, too large for a background (at most %3 megapixels, as 4K "
                          "video). Try a smaller one.")
        .arg(pictures.width())
        .arg(pictures.height())
        .arg(QString::number(double(VideoFrameReader::maximumPixels) / 1e6, 'f', 1));
}

MotionBackgroundSection::MotionBackgroundSection(const InspectorContext &context, PendingVideoLoad *load,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_load(load)
    , m_header(new SectionTitle(QStringLiteral("Motion background")))
    , m_loop(new ElidedCheckBox(QStringLiteral("Loop background video")))
{
    if (!m_context.cancelPendingVideoLoad)
        m_context.cancelPendingVideoLoad = [load] { load->cancelPendingVideoLoad(); };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    column->addWidget(m_header);

    QFont loopFont = m_loop->font();
    loopFont.setPixelSize(13);
    loopFont.setWeight(QFont::DemiBold);
    m_loop->setFont(loopFont);
    QPalette palette = m_loop->palette();
    palette.setColor(QPalette::WindowText, ChromeLook::white(0.92));
    m_loop->setPalette(palette);
    // The label never widens the column; at its narrowest it may lose a pixel.
    m_loop->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(m_loop);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    GlassButton::Look uploadLook;
    uploadLook.radius = 12;
    uploadLook.pointSize = 12;
    uploadLook.verticalPadding = 8;
    uploadLook.symbolSize = 14;
    m_upload = new GlassButton(uploadLook);
    m_upload->setSymbol(QStringLiteral("film"));
    row->addWidget(m_upload, 1);
    GlassButton::Look removeLook;
    removeLook.radius = 12;
    removeLook.fixedSize = QSize(30, 30);
    removeLook.symbolSize = 13;
    m_remove = new GlassButton(removeLook);
    m_remove->setSymbol(QStringLiteral("xmark"));
    m_remove->setToolTip(QStringLiteral("Remove video background"));
    m_remove->setAccessibleName(m_remove->toolTip());
    row->addWidget(m_remove);
    column->addLayout(row);
    // In a column too narrow for both, the remove button goes under.
    new RowOrColumn(this, row);

    // The box writes the flag only when the user clicks it; the model's value
    // is copied in with signals blocked.
    connect(m_loop, &QCheckBox::clicked, this,
            [this](bool checked) { m_context.editorState->setLoopingBackgrounds(checked); });
    connect(m_upload, &GlassButton::clicked, this, &MotionBackgroundSection::chooseCustomBackgroundVideo);
    connect(m_remove, &GlassButton::clicked, this, &MotionBackgroundSection::removeVideo);

    EditorState *state = m_context.editorState;
    connect(state, &EditorState::loopingBackgroundsChanged, this, &MotionBackgroundSection::syncLoopToggle);
    connect(state, &EditorState::customBackgroundVideoPathChanged, this, &MotionBackgroundSection::videoPathChanged);
    syncLoopToggle();
    videoPathChanged();
}

void MotionBackgroundSection::syncLoopToggle()
{
    const QSignalBlocker blocker(m_loop);
    m_loop->setChecked(m_context.editorState->loopingBackgrounds());
}

void MotionBackgroundSection::videoPathChanged()
{
    const bool hasVideo = m_context.editorState->customBackgroundVideoPath().has_value();
    m_header->setTrailing(hasVideo ? std::optional<QString>(QStringLiteral("Video ready")) : std::nullopt);
    m_upload->setLabel(hasVideo ? QStringLiteral("Change video") : QStringLiteral("Upload video"));
    // The keyboard that removed the video stays beside it, on the upload
    // button, rather than passing on down the column.
    if (!hasVideo && m_remove->hasFocus())
        m_upload->setFocus(Qt::BacktabFocusReason);
    m_remove->setVisible(hasVideo);
}

void MotionBackgroundSection::removeVideo()
{
    EditorState *state = m_context.editorState;
    m_context.cancelPendingVideoLoad();
    state->setCustomBackgroundVideoPath(std::nullopt);
    state->setCustomBackgroundImage(QImage());
    state->setLoopingBackgrounds(false);
}

void MotionBackgroundSection::chooseCustomBackgroundVideo()
{
    if (!m_context.openPanels)
        return;
    OpenPanels::Request request;
    request.title = videoPanelTitle;
    request.acceptLabel = videoPanelPrompt;
    request.filterName = QStringLiteral("Videos");
    request.mimeTypes = QtOpenPanels::videoMimeTypes();
    request.startFolder = m_videoFolder.startFolder();
    const std::optional<QString> chosen = m_context.openPanels->chooseFile(request);
    if (!chosen || chosen->isEmpty())
        return;
    m_videoFolder.remember(*chosen);
    const QString path = *chosen;

    EditorState *state = m_context.editorState;
    m_context.cancelPendingVideoLoad();
    const std::shared_ptr<PendingVideoLoad::Task> task = m_load->begin(path);
    state->setCustomBackgroundVideoPath(std::nullopt);
    state->setLoopingBackgrounds(false);
    state->setCustomBackgroundImage(QImage());
    state->setCustomBackgroundImagePath(std::nullopt);
    state->setSelectedWallpaperID(std::nullopt);
    state->setSelectedPreset(BackdropPreset::none());
    m_context.captureStore->setStatus(loadingStatus);

    // The reader blocks its worker thread for up to the timeout; the result
    // comes back to this section on the GUI thread and is dropped when the
    // load was cancelled or a newer one replaced it meanwhile.
    VideoFrameReader *reader = m_context.videoFrameReader;
    QtConcurrent::run([reader, path] {
        Poster poster;
        if (reader) {
            const VideoFrameReader::Still still = reader->still(path, posterMaxDimension, posterTimeout);
            poster.frame = still.image;
            poster.tooLarge = still.tooLarge;
            if (poster.frame.isNull() && !poster.tooLarge.isValid())
                poster.unavailable = reader->unavailableReason();
        }
        return poster;
    }).then(this, [this, task, path](const Poster &poster) {
        const QImage &frame = poster.frame;
        if (!m_load->accepts(*task, path))
            return;
        EditorState *state = m_context.editorState;
        m_load->finish();
        if (!frame.isNull()) {
            state->setCustomBackgroundImage(frame);
            state->setCustomBackgroundVideoPath(path);
            state->setLoopingBackgrounds(true);
            m_context.captureStore->setStatus(readyStatus);
        } else {
            state->setCustomBackgroundVideoPath(std::nullopt);
            state->setLoopingBackgrounds(false);
            // A reader that can read no video says so instead of blaming the
            // file; a file too large to play says how large it is.
            m_context.captureStore->setStatus(poster.tooLarge.isValid() ? tooLargeStatus(poster.tooLarge)
                                                  : poster.unavailable.isEmpty() ? failedStatus
                                                                                 : poster.unavailable);
        }
    });
}
