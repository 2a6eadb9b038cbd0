#include "capture/CaptureStore.h"

#include "capture/CaptureFiles.h"
#include "capture/CapturePanelFactory.h"
#include "capture/CaptureScaling.h"
#include "capture/CaptureTiming.h"
#include "capture/ExportThread.h"
#include "capture/ImageFileEncoder.h"
#include "capture/QuickCaptureOverlay.h"
#include "capture/QuickCaptureShelf.h"
#include "capture/SimulatedCapture.h"
#include "capture/SystemCaptureRequest.h"
#include "capture/TimerCountdown.h"
#include "capture/TimerCountdownOverlay.h"
#include "model/EditorState.h"
#include "model/ResourceLocator.h"
#include "model/UnitGeometry.h"
#include "platform/Clock.h"
#include "platform/DisplayFlush.h"
#include "platform/EditorPresenter.h"
#include "platform/TiledWindowCovers.h"
#include "platform/TrayIconWindow.h"
#include "platform/ScreenInfo.h"
#include "platform/SoundPlayer.h"
#include "render/ImageProcessing.h"

#include <QApplication>
#include <QScopeGuard>
#include <QThreadPool>
#include <QToolTip>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

const QColor initialInsetColor = QColor::fromRgb(0x1A, 0x1C, 0x20);

QString lowerName(CaptureMode mode)
{
    return rawValue(mode).toLower();
}

// The items compare equal by id alone; a list whose items show another
// picture (a capture sealed with its redactions) is still a new list.
bool sameShownItems(const QList<QuickCapturePreviewItem> &a, const QList<QuickCapturePreviewItem> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const QuickCapturePreviewItem &x, const QuickCapturePreviewItem &y) {
                          return x.id == y.id && x.fileURL == y.fileURL && x.date == y.date
                              && (x.image.cacheKey() == y.image.cacheKey() || x.image == y.image);
                      });
}

bool isInteractive(CaptureMode mode)
{
    return mode == CaptureMode::area || mode == CaptureMode::app || mode == CaptureMode::window;
}

// Every grab runs on this one thread, never on a thread of the shared pool.
// The C library keeps a heap per thread and a freed block goes back to the
// heap it came from: grabbed on any of the pool's threads, the screens freed
// by earlier captures would stay behind in each of their heaps (a screen or
// two per thread, tens of megabytes each). On one thread, a capture is
// grabbed into the memory an earlier one freed, already in place. Waited for
// at exit like the shared pool; it never ends before (a new thread could be
// given another heap).
QThreadPool *captureThread()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(-1);
        return true;
    }();
    Q_UNUSED(configured)
    return &pool;
}

} // namespace

CaptureStore::CaptureStore(const Services &services, QObject *parent)
    : CaptureImageSource(parent), m_services(services), m_openingGate(services.scheduler),
      m_currentInsetColor(initialInsetColor),
      m_status(QStringLiteral("Ready")), m_exportThread(std::make_unique<ExportThread>())
{
    if (m_services.cacheRoot.isEmpty())
        m_services.cacheRoot = CaptureFiles::defaultCacheRoot();
    // Previews of a monitor that went join the stack of the one they move to.
    if (m_services.screenInfo)
        m_services.screenInfo->watchChanges(this, [this] { restackQuickOverlays(false); });
}

CaptureStore::~CaptureStore() = default;

const QList<int> &CaptureStore::timerDurations()
{
    static const QList<int> durations{3, 5, 10};
    return durations;
}

QUrl CaptureStore::screenshotSoundURL()
{
    return ResourceLocator::url(QStringLiteral("screenshot-confirmation"), QStringLiteral("mp3"),
                                QStringLiteral("Resources/Sounds"));
}

// ---- Property writes -------------------------------------------------------

void CaptureStore::setStatus(const QString &value)
{
    emit willChange();
    if (m_status == value)
        return;
    m_status = value;
    emit statusChanged();
}

void CaptureStore::setTimerDuration(int value)
{
    emit willChange();
    if (m_timerDuration == value)
        return;
    m_timerDuration = value;
    emit timerDurationChanged();
}

void CaptureStore::setCurrentImage(const Picture &value)
{
    emit willChange();
    if (m_currentImage.isSameObject(value))
        return;
    m_currentImage = value;
    if (!m_checkedPicture.isSameObject(value))
        m_checkedPicture = Picture();
    if (!m_underPointerOwner.isSameObject(value)) {
        m_underPointer = UnderPointer();
        m_underPointerOwner = Picture();
    }
    emit currentImageChanged();
}

void CaptureStore::setCurrentInsetColor(const QColor &value)
{
    emit willChange();
    if (m_currentInsetColor == value)
        return;
    m_currentInsetColor = value;
    emit currentInsetColorChanged();
}

void CaptureStore::setCurrentURL(const QUrl &value)
{
    emit willChange();
    if (m_currentURL == value)
        return;
    m_currentURL = value;
    forgetUnlistedRedactedHandOuts();
    emit currentURLChanged();
}

void CaptureStore::setHistory(const QList<CaptureItem> &value)
{
    emit willChange();
    m_history = value;
    forgetUnlistedRedactedHandOuts();
    emit historyChanged();
}

void CaptureStore::setClipboardHistory(const QList<ClipboardHistoryItem> &value)
{
    emit willChange();
    m_clipboardHistory = value;
    emit clipboardHistoryChanged();
}

void CaptureStore::setQuickPreviewItems(const QList<QuickCapturePreviewItem> &value)
{
    emit willChange();
    if (sameShownItems(m_quickPreviewItems, value))
        return;
    m_quickPreviewItems = value;
    forgetUnlistedRedactedHandOuts();
    emit quickPreviewItemsChanged();
}

void CaptureStore::setIsCapturing(bool value)
{
    emit willChange();
    // Whatever asks to open while the picture is still to be taken waits.
    if (value && !m_captureHold)
        m_captureHold = m_openingGate.hold();
    else if (!value)
        m_captureHold.reset();
    if (m_isCapturing == value)
        return;
    m_isCapturing = value;
    emit isCapturingChanged();
}

void CaptureStore::setPinnedImages(const QList<Picture> &value)
{
    emit willChange();
    m_pinnedImages = value;
    emit pinnedImagesChanged();
}

void CaptureStore::makeCurrentCapture(const Picture &image, const QUrl &url, const QImage &insetSource)
{
    ++m_currentCaptureSerial;
    m_currentIsFilePicture = !url.isEmpty();
    m_lastCrop.reset();
    setCurrentImage(image);
    setCurrentInsetColor(ImageProcessing::averageEdgeColor(insetSource.isNull() ? image.bitmap() : insetSource));
    setCurrentURL(url);
}

void CaptureStore::updateIsCapturing()
{
    setIsCapturing(m_isPreparingSystemCapture || m_systemCaptureRunning || (m_timerTask && m_timerTask->isUnderWay()));
}

QDateTime CaptureStore::now() const
{
    const Clock &clock = m_services.clock ? *m_services.clock : Clock::system();
    return clock.nowUtc().toLocalTime();
}

QString CaptureStore::fileStamp() const
{
    return CaptureFiles::fileStamp(now());
}

std::variant<CaptureFiles::FilePlace, CaptureFailure> CaptureStore::capturePlace(CaptureMode mode) const
{
    return CaptureFiles::capturePlace(m_services.cacheRoot, mode, now());
}

std::variant<CaptureFiles::FilePlace, CaptureFailure> CaptureStore::quickActionPlace() const
{
    return CaptureFiles::quickActionPlace(m_services.cacheRoot, now());
}

void CaptureStore::noteNewCaptureFile(const QUrl &url)
{
    m_deletedCaptureURLs.remove(url);
    // Whatever an earlier capture of that name left belongs to it, not to this one.
    m_captureRedactions.remove(url);
    m_redactedHandOuts.remove(url);
}

QFuture<void> CaptureStore::removeLeftoverFiles() const
{
    // On the captures' own thread, so never beside a capture of this run.
    return QtConcurrent::run(captureThread(),
                             [cacheRoot = m_services.cacheRoot] { CaptureFiles::removeLeftovers(cacheRoot); });
}

// ---- Requests ----------------------------------------------------------------

void CaptureStore::capture(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::scrolling:
        setStatus(QStringLiteral("Scrolling capture is planned for the next pass. Use Area or Window for now."));
        return;
    case CaptureMode::ocr:
        setStatus(QStringLiteral("OCR selection is planned. Captures stay local and on-device."));
        return;
    case CaptureMode::recording:
        setStatus(QStringLiteral("Recording controls are designed in the app; capture stills are live."));
        return;
    case CaptureMode::timer:
        captureWithTimer();
        return;
    case CaptureMode::area:
    case CaptureMode::app:
    case CaptureMode::window:
    case CaptureMode::fullscreen:
        break;
    }
    CaptureTiming::start();
    if (applyPresetBeforeCapture)
        applyPresetBeforeCapture(mode);
    startSystemCapture(mode, false);
}

void CaptureStore::startSystemCapture(CaptureMode mode, bool alreadyCapturing)
{
    Q_UNUSED(alreadyCapturing) // isCapturing follows from what is under way
    if (m_systemCaptureRunning || m_isPreparingSystemCapture) {
        setStatus(QStringLiteral("Finish the current screenshot first."));
        return;
    }
    m_isPreparingSystemCapture = true;
    updateIsCapturing();
    // Ready by the time the capture is accepted (the first time, the media
    // module loads meanwhile).
    if (m_services.soundPlayer)
        m_services.soundPlayer->preload();
    setStatus(QStringLiteral("Waiting for ") + lowerName(mode) + QStringLiteral(" capture..."));
    QPointer<CaptureStore> self(this);
    prepareForSystemCapture([self, mode] {
        if (!self)
            return;
        self->m_isPreparingSystemCapture = false;
        self->m_systemCaptureRunning = true;
        self->runSystemCapture(mode);
    });
}

void CaptureStore::hideOwnWindows(TiledWindowCovers *covers)
{
    const QWidgetList widgets = TrayIconWindow::programWindows();
    for (QWidget *widget : widgets) {
        if (!widget->isVisible())
            continue;
        const QString title = widget->windowTitle();
        if (title == QLatin1String("Velmorax Quick Capture"))
            continue;
        const Qt::WindowType type = widget->windowType();
        const bool normalLevel = (type == Qt::Window || type == Qt::Dialog)
            && !widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        if (!normalLevel && title != QLatin1String("Velmorax"))
            continue;
        if (covers) {
            const TiledWindowCovers::Placement placement = TiledWindowCovers::placement(widget);
            if (placement == TiledWindowCovers::Placement::tiledOutOfSight)
                continue;
            if (placement == TiledWindowCovers::Placement::tiledInView && covers->cover(widget))
                continue;
        }
        widget->hide();
    }
    // Unmapping is asynchronous: send it before the pause that precedes the shot.
    flushDisplay();
}

void CaptureStore::closeOwnPopups()
{
    // Open menus (a submenu above its menu) and other popups: the topmost
    // is closed first.
    for (int open = 0; open < 16; ++open) {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
    // A tooltip told to hide stays a moment longer to fade: it is closed
    // at once, before the pause that precedes the shot.
    QToolTip::hideText();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && window->windowType() == Qt::ToolTip)
            window->close();
    }
}

void CaptureStore::prepareForSystemCapture(std::function<void()> completion)
{
    closeOwnPopups();
    // The badge of a timed capture still counting down is no part of this
    // picture: it comes back once the grab is over.
    if (m_countdownOverlayController && m_timerTask && m_timerTask->isUnderWay() && !m_countdownBadgeWaits) {
        m_countdownOverlayController->close();
        m_countdownBadgeWaits = true;
    }
    if (m_services.hideWindows)
        m_services.hideWindows();
    else
        hideOwnWindows();
    hideQuickOverlaysForCapture(std::move(completion));
}

void CaptureStore::runSystemCapture(CaptureMode mode)
{
    CaptureTiming::mark("own windows hidden");
    SystemCaptureRequest request;
    request.mode = mode;
    const auto place = capturePlace(mode);
    if (const auto *failure = std::get_if<CaptureFailure>(&place)) {
        finishSystemCapture(mode, *failure);
        return;
    }
    request.folder = std::get<CaptureFiles::FilePlace>(place).folder;
    request.baseName = std::get<CaptureFiles::FilePlace>(place).baseName;
    if (mode == CaptureMode::fullscreen || mode == CaptureMode::timer) {
        request.wholeScreen = true;
        request.aimAtPointerScreen(m_services.screenInfo);
    }

    // The windows were hidden (and the display flushed) before this pause.
    m_services.scheduler->after(120, this, [this, request] {
        CaptureTiming::mark("pause over");
        ScreenGrabber *grabber = m_services.screenGrabber;
        SystemScreenshotTool *tool = m_services.screenshotTool;
        auto *watcher = new QFutureWatcher<SystemCaptureRequest::Outcome>(this);
        connect(watcher, &QFutureWatcher<SystemCaptureRequest::Outcome>::finished, this, [this, watcher, request] {
            const SystemCaptureRequest::Outcome outcome = watcher->result();
            watcher->deleteLater();
            if (const auto *result = std::get_if<SystemCaptureResult>(&outcome))
                noteNewCaptureFile(result->url);
            finishSystemCapture(request.mode, outcome);
        });
        watcher->setFuture(QtConcurrent::run(captureThread(), [request, grabber, tool] {
            return request.perform(grabber, tool);
        }));
    });
}

void CaptureStore::finishSystemCapture(CaptureMode mode, const std::variant<SystemCaptureResult, CaptureFailure> &outcome)
{
    CaptureTiming::mark("back on the main thread");
    m_systemCaptureRunning = false;
    showWaitingCountdownBadge();
    if (const auto *result = std::get_if<SystemCaptureResult>(&outcome)) {
        accept(*result, mode);
        return;
    }
    const CaptureFailure &failure = std::get<CaptureFailure>(outcome);
    updateIsCapturing();
    const bool abandonedPick = isInteractive(mode) && failure.error == CaptureError::cancelled;
    reportFailure(QStringLiteral("Capture"), failure, !abandonedPick);
    revealQuickOverlays();
}

void CaptureStore::reportFailure(const QString &action, const CaptureFailure &failure, bool needsAttention)
{
    setStatus(action + QStringLiteral(" failed: ") + failure.description);
    if (needsAttention)
        emit captureFailureNeedsAttention(m_status);
}

// ---- Simulated capture -------------------------------------------------------

void CaptureStore::simulateCapture(CaptureMode mode)
{
    if (applyPresetBeforeCapture)
        applyPresetBeforeCapture(mode);
    const int index = ++m_simulatedCaptureIndex;
    const QImage image = SimulatedCapture::image(index, mode);
    const auto place = capturePlace(mode);
    if (const auto *failure = std::get_if<CaptureFailure>(&place)) {
        reportFailure(QStringLiteral("Simulated capture"), *failure, true);
        return;
    }
    const auto written = ImageFileEncoder::writeNew(image, std::get<CaptureFiles::FilePlace>(place).folder,
                                                    std::get<CaptureFiles::FilePlace>(place).baseName,
                                                    FileAccess::ownerOnly, ImageFileEncoder::Commit::cached);
    if (const auto *failure = std::get_if<CaptureFailure>(&written)) {
        reportFailure(QStringLiteral("Simulated capture"), *failure, true);
        return;
    }
    const QString file = std::get<QString>(written);
    noteNewCaptureFile(QUrl::fromLocalFile(file));
    accept(SystemCaptureResult{image, CaptureScaling::previewImage(image, 600), QUrl::fromLocalFile(file), {}}, mode);
    setStatus(QStringLiteral("Simulated ") + lowerName(mode) + QStringLiteral(" capture for local testing."));
}

// ---- Acceptance ----------------------------------------------------------------

void CaptureStore::accept(const SystemCaptureResult &result, CaptureMode mode)
{
    const QImage quickPreview = result.previewImage;
    const bool autoRedact = shouldAutoRedactCapturedImage ? shouldAutoRedactCapturedImage() : false;
    EditorState *editorState = autoRedact && autoRedactEditorState ? autoRedactEditorState() : nullptr;
    setCurrentURL(result.url);
    m_pendingHousekeepingURLs.insert(result.url);
    // What waited for this capture's picture opens once the capture is in
    // the history as well (a history asked for meanwhile shows it).
    auto untilListed = std::make_shared<PanelOpeningGate::Hold>(m_captureHold);
    updateIsCapturing();
    setStatus(QStringLiteral("Captured ") + lowerName(mode) + QLatin1Char('.'));
    auto quickActionImage = std::make_shared<QuickActionImageReference>(result.url);
    if (!editorState) {
        // The capture's own preview, now that its picture is taken; that of
        // a simulated capture made while another capture's picture is being
        // taken waits for it.
        if (grabUnderWay())
            showQuickOverlay(quickPreview, result.url, quickActionImage);
        else
            showQuickOverlayNow(quickPreview, result.url, quickActionImage);
        CaptureTiming::mark("quick preview shown");
        playScreenshotSound();
    }
    QPointer<EditorState> state(editorState);
    const bool redacting = editorState != nullptr;
    m_services.scheduler->nextTurn(this, [this, result, quickPreview, mode, quickActionImage, state, redacting,
                                          untilListed] {
        // The editor state may have gone before the run could begin.
        finishCaptureHousekeeping(result, quickPreview, mode, quickActionImage,
                                  redacting && state ? state.data() : nullptr);
        untilListed->reset();
    });
}

void CaptureStore::finishCaptureHousekeeping(const SystemCaptureResult &result, const QImage &quickPreview,
                                             CaptureMode mode, const QuickActionImageReferencePtr &quickActionImage,
                                             EditorState *editorStateForAutoRedaction)
{
    const Picture fullImage(result.image, QSizeF(result.image.size()));
    m_pendingHousekeepingURLs.remove(result.url);
    if (m_deletedCaptureURLs.remove(result.url))
        return;
    emit newCaptureWillBecomeCurrent();
    // Its hand-outs go through this reference from now on (sealed once the
    // capture is redacted, automatically or by Redact).
    m_redactedHandOuts.insert(result.url, quickActionImage);
    // Until its text has been read, nothing hands it out, and the editor and
    // the history show a placeholder for it.
    if (editorStateForAutoRedaction)
        beginReading(quickActionImage);
    makeCurrentCapture(fullImage, result.url, quickPreview);
    if (!result.underPointer.isEmpty()) {
        m_underPointer = result.underPointer;
        m_underPointerOwner = fullImage;
    }

    const QDateTime date = now();
    QList<CaptureItem> history = m_history;
    const QImage thumbnail =
        quickActionImage->isBeingRead() ? QImage() : CaptureScaling::previewImage(quickPreview, 320);
    history.prepend(CaptureItem(rawValue(mode) + QLatin1Char(' ') + CaptureFiles::displayStamp(date), result.url,
                                date, thumbnail, mode));
    if (history.size() > maximumHistoryItems)
        history.erase(history.begin() + maximumHistoryItems, history.end());
    setHistory(history);

    const quint64 serial = m_currentCaptureSerial;
    if (!editorStateForAutoRedaction) {
        m_services.scheduler->after(120, this, [this, serial, quickPreview, quickActionImage] {
            runQuickActionTask(serial, quickPreview, quickActionImage);
        });
        return;
    }
    setStatus(QStringLiteral("Checking capture for sensitive text..."));
    QPointer<EditorState> state(editorStateForAutoRedaction);
    m_services.scheduler->nextTurn(this, [this, serial, result, quickActionImage, state] {
        runAutoRedactionTask(serial, result, quickActionImage, state.data());
    });
}

void CaptureStore::runQuickActionTask(quint64 captureSerial, const QImage &quickPreview,
                                      const QuickActionImageReferencePtr &quickActionImage)
{
    Q_UNUSED(quickPreview)
    // The editor shows another capture now: rendering it would attach that
    // capture's composition to this capture's preview.
    if (captureSerial != m_currentCaptureSerial)
        return;
    if (!renderedQuickCaptureImage)
        return;
    const Picture rendered = renderedQuickCaptureImage();
    // Nothing was added to the capture: the capture file serves as it is.
    if (rendered.isNull() || rendered.isSameObject(m_currentImage))
        return;
    persistQuickActionImage(rendered, quickActionImage);
}

void CaptureStore::runAutoRedactionTask(quint64 captureSerial, const SystemCaptureResult &result,
                                        const QuickActionImageReferencePtr &quickActionImage,
                                        EditorState *editorState)
{
    if (!applySmartRedactions || !editorState) {
        setStatus(QStringLiteral("Auto pixelate failed: Sensitive-text detection is not available."));
        finishAutoRedaction(captureSerial, result, quickActionImage, SmartRedactionOutcome{});
        return;
    }
    const Picture image = captureSerial == m_currentCaptureSerial
        ? m_currentImage
        : Picture(result.image, QSizeF(result.image.size()));
    QPointer<CaptureStore> self(this);
    applySmartRedactions(editorState, image, [self, captureSerial, result, quickActionImage](const SmartRedactionOutcome &outcome) {
        if (self)
            self->finishAutoRedaction(captureSerial, result, quickActionImage, outcome);
    });
}

void CaptureStore::finishAutoRedaction(quint64 captureSerial, const SystemCaptureResult &result,
                                       const QuickActionImageReferencePtr &quickActionImage,
                                       const SmartRedactionOutcome &outcome)
{
    // However this ends, the reading is over: what waited for it goes on.
    const auto readingEnds = qScopeGuard([this, quickActionImage, &outcome, &result] {
        endReading(quickActionImage,
                   outcome.kind == SmartRedactionOutcome::Kind::failed ? std::optional<ReadingFailure>(outcome.failure)
                                                                       : std::nullopt,
                   result.previewImage);
    });
    // A failed run must not look like a redacted capture: no preview, no
    // stored composition, no sound; the user is told (once: a reading past
    // its bound was told of then).
    if (outcome.kind == SmartRedactionOutcome::Kind::failed) {
        if (quickActionImage->isBeingRead())
            emit captureFailureNeedsAttention(m_status);
        return;
    }
    const bool covered =
        outcome.kind == SmartRedactionOutcome::Kind::added || outcome.kind == SmartRedactionOutcome::Kind::allCovered;
    // What covers this capture is its own from now on, wherever the editor is.
    noteFoundRedactions(result.url, outcome.redactions, covered ? redactionsOf(outcome, captureSerial)
                                                                : QList<AnnotationElement>());
    // The capture became current again while its text was being read (it
    // was deleted and came back, or was restored): the editor shows it now,
    // so it gets its redactions now.
    if (covered && captureSerial != m_currentCaptureSerial && m_currentURL == result.url && m_currentIsFilePicture)
        putBackRedactions(result.url);
    Picture rendered = outcome.renderedImage;
    if (rendered.isNull()) {
        if (captureSerial == m_currentCaptureSerial) {
            if (renderedQuickCaptureImage)
                rendered = renderedQuickCaptureImage();
            else if (covered)
                rendered = ImageProcessing::render(m_currentImage, redactionsOf(outcome, captureSerial));
            // Nothing was covered: the capture itself is what it hands out.
            if (rendered.isNull() && !covered)
                rendered = m_currentImage;
        } else if (outcome.kind == SmartRedactionOutcome::Kind::noneFound) {
            // Another capture is current; this one had nothing to cover.
            rendered = Picture(result.image, QSizeF(result.image.size()));
        }
    }
    if (rendered.isNull()) {
        if (!covered)
            return;
        // The redacted picture could not be drawn (memory ran short): the
        // capture is sealed with nothing to hand out, so no copy or drag of
        // it ever gives the unredacted picture, and no preview stands for it.
        quickActionImage->sealUndrawn(redactionsOf(outcome, captureSerial));
        m_redactedHandOuts.insert(result.url, quickActionImage);
        setStatus(QStringLiteral("Auto pixelate failed: ") + notDrawnText());
        emit captureFailureNeedsAttention(m_status);
        return;
    }
    // What the preview shows redacted is what every hand-out of it uses,
    // from this moment on (the file is written later).
    if (covered)
        sealRedactedHandOut(result.url, quickActionImage, rendered, redactionsOf(outcome, captureSerial));
    persistQuickActionImage(rendered, quickActionImage);
    showQuickOverlay(CaptureScaling::previewPicture(rendered, 680).bitmap(), result.url, quickActionImage);
    playScreenshotSound();
}

QList<AnnotationElement> CaptureStore::redactionsOf(const SmartRedactionOutcome &outcome, quint64 captureSerial) const
{
    if (!outcome.redactions.isEmpty() || captureSerial != m_currentCaptureSerial || !autoRedactEditorState)
        return outcome.redactions;
    // Everything found was covered already: the editor's own redactions cover it.
    QList<AnnotationElement> covering;
    if (const EditorState *editorState = autoRedactEditorState()) {
        for (const AnnotationElement &element : editorState->annotations()) {
            if (element.tool == AnnotationTool::smartRedact || element.tool == AnnotationTool::pixelate)
                covering.append(element);
        }
    }
    return covering;
}

void CaptureStore::persistQuickActionImage(const Picture &image, const QuickActionImageReferencePtr &quickActionImage)
{
    const auto place = quickActionPlace();
    if (!std::holds_alternative<CaptureFiles::FilePlace>(place)) {
        quickActionImage->writingFailed();
        return;
    }
    const CaptureFiles::FilePlace target = std::get<CaptureFiles::FilePlace>(place);
    const QImage bitmap = image.bitmap();
    const int write = quickActionImage->beginWriting();
    auto *watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [watcher, quickActionImage, write] {
        const QString file = watcher->result();
        watcher->deleteLater();
        if (!file.isEmpty())
            quickActionImage->setUrl(QUrl::fromLocalFile(file), write);
        else
            quickActionImage->writingFailed(write);
    });
    watcher->setFuture(QtConcurrent::run([bitmap, target] {
        const auto written = ImageFileEncoder::writeNew(bitmap, target.folder, target.baseName, FileAccess::ownerOnly,
                                                        ImageFileEncoder::Commit::cached);
        const QString *file = std::get_if<QString>(&written);
        return file ? *file : QString();
    }));
}

void CaptureStore::playScreenshotSound()
{
    if (m_services.soundPlayer)
        m_services.soundPlayer->play();
}

// ---- Crop ------------------------------------------------------------------------

void CaptureStore::cropCurrentImage(const QRectF &unitRect)
{
    std::optional<Picture> cropped;
    if (!m_currentImage.isNull())
        cropped = ImageProcessing::crop(m_currentImage, unitRect);
    if (!cropped || cropped->isNull()) {
        setStatus(QStringLiteral("Crop failed. Try a larger selection."));
        return;
    }
    m_lastCrop.reset();
    if (const std::optional<QRect> cut = ImageProcessing::cropCut(m_currentImage.pixelSize(), unitRect))
        m_lastCrop = CropCut{m_currentImage.pixelSize(), *cut};
    m_currentIsFilePicture = false;
    setCurrentImage(*cropped);
    setCurrentInsetColor(ImageProcessing::averageEdgeColor(*cropped));
    setStatus(QStringLiteral("Cropped screenshot."));
}

QList<AnnotationElement> CaptureStore::annotationsKeptThroughCrop(const QList<AnnotationElement> &annotations)
{
    QList<AnnotationElement> kept;
    if (!m_lastCrop || m_lastCrop->cut.isEmpty())
        return kept;
    const QSizeF from(m_lastCrop->from);
    const QRectF cut(m_lastCrop->cut);
    for (const AnnotationElement &element : annotations) {
        // Only what redaction found; the user's own drawings go with the crop.
        if (!m_redactionPictures.contains(element.id))
            continue;
        const QRectF unit = UnitGeometry::standardized(element.rect);
        const QRectF pixels(unit.x() * from.width(), unit.y() * from.height(), unit.width() * from.width(),
                            unit.height() * from.height());
        const QRectF inCut = pixels.intersected(cut);
        if (inCut.isEmpty())
            continue;
        const QRectF placed((inCut.x() - cut.x()) / cut.width(), (inCut.y() - cut.y()) / cut.height(),
                            inCut.width() / cut.width(), inCut.height() / cut.height());
        AnnotationElement carried(element.tool, placed, std::nullopt, element.strength, element.text, element.sequence);
        m_redactionPictures.insert(carried.id, QUrl());
        kept.append(carried);
    }
    return kept;
}
