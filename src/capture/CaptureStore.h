#pragma once

#include "capture/CaptureError.h"
#include "capture/CaptureFiles.h"
#include "capture/PanelOpeningGate.h"
#include "capture/PinWindowFactory.h"
#include "capture/QuickActionImageReference.h"
#include "capture/SmartRedactionOutcome.h"
#include "capture/SystemCaptureResult.h"
#include "model/AnnotationElement.h"
#include "model/CaptureItem.h"
#include "model/CaptureMode.h"
#include "model/ClipboardHistoryItem.h"
#include "model/ExportFormat.h"
#include "model/QuickCapturePreviewItem.h"
#include "platform/Scheduler.h"
#include "render/CaptureImageSource.h"
#include "render/Picture.h"

#include <QColor>
#include <QDateTime>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class CapturePanelFactory;
class ClipboardHistory;
class Clock;
class DownloadsAccessStore;
class EditorPresenter;
class ExportThread;
class EditorState;
class Pasteboard;
class QuickCaptureOverlay;
class QuickCaptureShelf;
class ScreenGrabber;
class SaveDialogs;
class SmartRedactor;
class TextRecognizer;
class ScreenInfo;
class SoundPlayer;
class StillVideoWriter;
class SystemScreenshotTool;
class TimerCountdown;
class TimerCountdownOverlay;
class TiledWindowCovers;

// The capture engine's one store: the capture being edited, the histories,
// the status line, the capture and timer flags, the panels it owns and the
// hooks through which the application plugs presets, rendering and automatic
// redaction into the capture flow. Nothing of it is stored on disk except the
// capture files themselves. Main thread only; work that runs elsewhere (the
// screen grab, the screenshot program, encoding) hands its result back to the
// main thread before it touches the store.
//
// Change notification, as EditorState: every write of a property emits
// willChange() first, even when the value does not change; then, only when
// the value really changed, the property's own ...Changed() signal.
//
// Operations never fail to their callers: they report in `status`.
class CaptureStore : public CaptureImageSource
{
    Q_OBJECT
    Q_PROPERTY(Picture currentImage READ currentImage NOTIFY currentImageChanged)
    Q_PROPERTY(QColor currentInsetColor READ currentInsetColor NOTIFY currentInsetColorChanged)
    Q_PROPERTY(QUrl currentURL READ currentURL NOTIFY currentURLChanged)
    Q_PROPERTY(QList<CaptureItem> history READ history NOTIFY historyChanged)
    Q_PROPERTY(QList<ClipboardHistoryItem> clipboardHistory READ clipboardHistory NOTIFY clipboardHistoryChanged)
    Q_PROPERTY(QList<QuickCapturePreviewItem> quickPreviewItems READ quickPreviewItems NOTIFY quickPreviewItemsChanged)
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(bool isCapturing READ isCapturing NOTIFY isCapturingChanged)
    Q_PROPERTY(int timerDuration READ timerDuration WRITE setTimerDuration NOTIFY timerDurationChanged)
    Q_PROPERTY(QList<Picture> pinnedImages READ pinnedImages NOTIFY pinnedImagesChanged)

public:
    // What the store works with. Every pointer must outlive the store (the
    // grabber and the tool also any capture still running on a worker
    // thread). soundPlayer, screenshotTool, screenGrabber and panels may be
    // null: no sound; captures that need them fail; no panels.
    struct Services
    {
        ScreenGrabber *screenGrabber = nullptr;
        SystemScreenshotTool *screenshotTool = nullptr;
        SoundPlayer *soundPlayer = nullptr;
        Scheduler *scheduler = nullptr;
        const ScreenInfo *screenInfo = nullptr;
        EditorPresenter *editorPresenter = nullptr;
        CapturePanelFactory *panels = nullptr;
        // The time for file names and history titles; null: the system clock.
        const Clock *clock = nullptr;
        // The folder that holds "Velmorax" and "Velmorax/QuickActions";
        // empty: the user's generic cache folder.
        QString cacheRoot;
        // Hides the program's own windows before a system capture and makes
        // sure the display server has hidden them; empty: hideOwnWindows().
        std::function<void()> hideWindows;

        // Where finished images go: the clipboard, the save dialogs, the MP4
        // writer, the granted Downloads folder and the pin windows. Null:
        // the operation that needs it reports a failure (a save without
        // dialogs does nothing, like a cancelled one).
        Pasteboard *pasteboard = nullptr;
        SaveDialogs *saveDialogs = nullptr;
        StillVideoWriter *videoWriter = nullptr;
        DownloadsAccessStore *downloadsAccess = nullptr;
        PinWindowFactory *pinWindows = nullptr;
        // Where the first save dialog of a run opens; empty: the user's
        // Pictures folder. A folder that does not exist gives way to home.
        QString picturesFolder;
        // The memory the machine can spare for an export, in bytes (nothing:
        // unknown); empty: SystemMemory::availableBytes().
        std::function<std::optional<qint64>()> availableMemory;
    };

    explicit CaptureStore(const Services &services, QObject *parent = nullptr);
    ~CaptureStore() override;

    // The lengths a timer capture may have, in seconds: 3, 5, 10.
    static const QList<int> &timerDurations();
    static constexpr int maximumHistoryItems = 30;
    static constexpr int maximumClipboardHistoryItems = 40;
    static constexpr int maximumQuickOverlays = 3;
    static constexpr int maximumQuickShelfItems = 6;

    // The confirmation sound file ("screenshot-confirmation.mp3" in the
    // resources' "Sounds" folder); empty when it exists nowhere.
    static QUrl screenshotSoundURL();

    // ---- Properties ----
    Picture currentImage() const override { return m_currentImage; }
    QColor currentInsetColor() const override { return m_currentInsetColor; }
    QUrl currentURL() const { return m_currentURL; }
    const QList<CaptureItem> &history() const { return m_history; }
    const QList<ClipboardHistoryItem> &clipboardHistory() const { return m_clipboardHistory; }
    const QList<QuickCapturePreviewItem> &quickPreviewItems() const { return m_quickPreviewItems; }
    QString status() const { return m_status; }
    void setStatus(const QString &value);
    // A system capture is being prepared or taken, or a timer is counting down.
    bool isCapturing() const { return m_isCapturing; }
    // Where the program's windows and panels open. It holds them back while
    // isCapturing is true, and for as long as anything else holds it (the
    // coordinator, while the history closes before a capture): whatever
    // opens through it then opens once the picture has been taken, or the
    // capture has ended without one. The store's own panels go through it
    // (previews, pins, the save dialog), but for the countdown badge of a
    // timed capture, which shows during its countdown and stays out of the
    // picture of any other capture (see captureWithTimer()).
    PanelOpeningGate *openingGate() { return &m_openingGate; }
    int timerDuration() const { return m_timerDuration; }
    void setTimerDuration(int value);
    // The pictures of the pins that are open, in pin order; a pin the user
    // closes gives its picture and its window back.
    const QList<Picture> &pinnedImages() const { return m_pinnedImages; }

    // ---- Hooks (set by the application once; each may stay unset) ----
    // Applies the preset of the capture's shortcut (or the default preset).
    std::function<void(CaptureMode)> applyPresetBeforeCapture;
    // The current capture rendered with the editor's annotations, frame and
    // backdrop; a null Picture when there is none.
    std::function<Picture()> renderedQuickCaptureImage;
    // Whether to redact sensitive text after each capture (unset: no).
    std::function<bool()> shouldAutoRedactCapturedImage;
    // The editor state automatic redaction adds to, and that a redacted
    // capture's redactions go back into when it is opened again (unset or
    // null: none; a reopened capture then has them burned in).
    std::function<EditorState *()> autoRedactEditorState;
    // Redacts sensitive text of `image` (the capture that was current when
    // the run began) into `editorState`, writes its own status sentences and
    // calls `done` once, on the main thread, with the outcome. Unset: an
    // automatic redaction that is asked for fails.
    std::function<void(EditorState *editorState, const Picture &image,
                       std::function<void(const SmartRedactionOutcome &)> done)>
        applySmartRedactions;
    // Whether the top-centre shelf stays closed for now (unset: never): the
    // capture history is open, or about to open, where the shelf would
    // hang. A capture that arrives meanwhile joins the shelf's list (the
    // history lists it) without opening the shelf over the history.
    std::function<bool()> quickShelfHeldBack;

    // ---- Operations ----
    // A real capture of `mode`; the planned modes only set their sentence.
    void capture(CaptureMode mode);
    // A timed capture of `duration` seconds (none: timerDuration). Its
    // countdown badge shows at once, unless another capture's picture is
    // being taken: then it shows once that picture has been taken (if it is
    // still counting), as it does again after a capture that started while
    // it was counting and hid it.
    void captureWithTimer(std::optional<int> duration = std::nullopt);
    // A generated sample picture sent down the road of a real capture.
    void simulateCapture(CaptureMode mode = CaptureMode::area);

    void cropCurrentImage(const QRectF &unitRect) override;
    // The redactions found on the picture that was just cropped, placed on
    // the crop (cut to it; those outside it go). They belong to the cropped
    // picture, not to the capture file, so they never come back with it.
    QList<AnnotationElement> annotationsKeptThroughCrop(const QList<AnnotationElement> &annotations) override;

    // Closes the top-centre shelf (keeping its items when asked) and runs
    // completion once it has closed; at once when no shelf is open.
    void dismissDynamicQuickShelfForReplacement(bool preservingQuickItems, std::function<void()> completion);
    // One of the program's windows was opened or brought forward over
    // `frame` (global coordinates, its decorations included): a shelf open
    // there closes and keeps its items, as it does for the capture history;
    // the next capture shows it again, with them. A shelf elsewhere (on
    // another monitor) stays.
    void makeWayForWindow(const QRect &frame);

    // ---- Copy, pin and save (CaptureStoreOutputs.cpp) ----
    // The current capture as exported: annotations burned in (the editor
    // state's own list when a state is given, else `annotations`), and with a
    // state its device frame and backdrop. Null without a current capture.
    Picture renderedImage(const EditorState *editorState, const QList<AnnotationElement> &annotations) const;
    void copyCurrentImage(const EditorState *editorState, const QList<AnnotationElement> &annotations = {});
    // The one way the engine puts an image on the clipboard; false when the
    // clipboard did not take it (then copyFailedText() is the status).
    bool copyToClipboard(const QImage &image);
    static QString copyFailedText();
    void pinCurrentImage(const EditorState *editorState, const QList<AnnotationElement> &annotations = {});
    // Copy, pin and save refuse, with the reason in `status`, an export over
    // ExportBudget's limits before anything is drawn.
    // Asks where to save and writes the rendered capture in `format`. The
    // dialog opens in saveDialogFolder() with the format's own type chosen.
    // The picture is the one shown when it is called; it is drawn, encoded
    // and written on the export thread, with the busy pointer shown after
    // the dialog until the write has ended, and the outcome comes to
    // `status` then. Saves end in the order they were made.
    void saveCurrentImage(ExportFormat format, const EditorState *editorState,
                          const QList<AnnotationElement> &annotations = {});
    // The folder of the last file chosen in a save dialog of this run while
    // it exists, else the Pictures folder, else the home folder (never the
    // working folder).
    QString saveDialogFolder() const;
    // The save dialog's types for `format`: PNG, JPEG and TIFF (and the own
    // format's for it), or only MPEG-4 for a movie; and the one of them that
    // names `format`.
    static QStringList saveNameFilters(ExportFormat format);
    static QString saveNameFilter(ExportFormat format);
    // Writes `image` unchanged as a PNG into the granted Downloads folder,
    // named "Velmorax-" + stamp (+ "-2", "-3"… when that name is taken), on
    // the export thread (the folder is asked for first, on this one). Then
    // `done` gets the error's text, empty on success, on the main thread;
    // not at all when the store has gone.
    void saveToDownloads(const QImage &image, std::function<void(const QString &error)> done);
    // The export size: percent / 100 clamped to 0.25…2; within 1 % of 1 the
    // same picture, else a new one of the scaled point size.
    static Picture scaled(const Picture &image, double percent);
    // "png", "jpg", "tiff", "mp4", "velmorax".
    static QString fileExtension(ExportFormat format);
    // Where a save goes and how it is encoded, from the name chosen in the
    // save panel and the editor's format: a PNG, JPEG or TIFF extension
    // (any case; .jpeg, .tif too) is written in that type, except for a
    // movie; any other name gets the format's extension added.
    struct SavedFile
    {
        QString path;
        ExportFormat encoding;
    };
    static SavedFile savedFile(const QString &chosenPath, ExportFormat format);

    // ---- Captures not yet checked for sensitive text (CaptureStoreReadingWaits.cpp) ----
    // How long an automatic reading (or Redact's reading of an unchecked
    // capture) may take before it counts as failed, in ms. A 2880 x 1800
    // screen full of text is read in a few seconds on a busy machine, the
    // first reading of a run (engines loading) and one queued behind
    // another take longer; a reading still out after this has hung.
    static constexpr int readingBoundMs = 45000;
    // Why a capture's text could not be checked: the reading failed; the
    // reading did not end within readingBoundMs (ReadingFailure's words).
    static QString notCheckedText();
    static QString tookTooLongText();
    // What the user can do about an unchecked capture whose reading Redact
    // can mend.
    static QString checkAgainText();
    // The line the editor shows in place of a capture being read.
    static QString checkingText();
    // Why the history shows no picture of the capture file: a line while
    // it is being read, or why it could not be checked and what to do
    // about it while it is unchecked; empty when it has one (or is no
    // capture of ours).
    QString placeholderText(const QUrl &captureFile) const;
    // The same in a few words (the cause and the first step), for a place
    // as small as a carousel card.
    QString placeholderCaption(const QUrl &captureFile) const;
    // CaptureImageSource: a line while the current capture is being read,
    // or why it could not be checked and what to do about it while it is
    // unchecked; else empty.
    QString withheldText() const override;
    // The automatic-redaction setting changed: unchecked captures are shown
    // and handed out while it is off, withheld again while it is on.
    void autoRedactionSwitched();

    // ---- Smart redaction (CaptureStoreRedaction.cpp) ----
    // The recogniser smart redaction reads text with (must outlive the
    // store); also fills applySmartRedactions, the automatic road after a
    // capture. Without one, redaction fails with its status sentence.
    void setTextRecognizer(TextRecognizer *recognizer);
    // The editor's smart-redaction tool: covers the sensitive text of the
    // current capture (status "No screenshot to redact yet." without one).
    void smartRedact(EditorState *editorState);
    // What the pointer drawn into `image` covered, which text recognition
    // puts back before it reads: while `image` is the current capture and
    // the pointer was drawn into it; empty otherwise.
    UnderPointer underPointer(const Picture &image) const;

    // ---- Quick-preview shelf actions (each takes an item id) ----
    // Copies the item's quick-action image, or the capture file's image when
    // that has vanished ("Copied screenshot to clipboard."); a redacted
    // capture's redacted picture only.
    void copyQuickPreviewItem(const QUuid &id);
    // Copies it and writes it as a PNG into the granted Downloads folder.
    void copyAndSaveQuickPreviewItem(const QUuid &id);
    // Makes the item's file the editor's capture (clearing the status line),
    // shows the editor and drops the item from the shelf.
    void openQuickPreviewItem(const QUuid &id);
    // Deletes the item's capture file (only a capture file of ours), its
    // history entries, and drops it from the shelf.
    void deleteQuickPreviewItem(const QUuid &id);
    // Drops the item from the shelf after a completed drag; the file stays.
    void removeQuickPreviewItemFromShelf(const QUuid &id);
    // The file a drag-out of the item carries; empty when the drag is
    // refused (the status says why).
    QUrl quickPreviewDragFile(const QUuid &id);
    // Closes the shelf when its list has become empty.
    void closeDynamicQuickShelfIfNeeded();

    // ---- Clipboard history and history actions (CaptureStoreHistory.cpp) ----
    // Follows the clipboard (Services::pasteboard): what it holds now, then
    // every new offer; called once, right after construction. Calling it
    // again reads the clipboard again.
    void startClipboardHistoryMonitoring();
    // Makes the entry the editor's capture (a text entry, or a file that is
    // no image, is copied instead).
    void restore(const CaptureItem &item);
    void restore(const QuickCapturePreviewItem &item);
    void restore(const ClipboardHistoryItem &item);
    // Puts the entry on the clipboard. `copied`, when given, is called once
    // the copy is over: true when the clipboard took it, false when it was
    // refused (the status says why). A copy that waits for the capture's
    // reading calls it when the reading has ended; a reading that fails
    // refuses it through the status alone.
    void copyToClipboard(const CaptureItem &item, std::function<void(bool copied)> copied = {});
    void copyToClipboard(const QuickCapturePreviewItem &item, std::function<void(bool copied)> copied = {});
    void copyToClipboard(const ClipboardHistoryItem &item, std::function<void(bool copied)> copied = {});
    // The file a drag-out of the entry carries; empty when the drag is
    // refused (the status says why).
    QUrl dragFile(const CaptureItem &item);
    QUrl dragFile(const QuickCapturePreviewItem &item);
    // A file entry's file (a capture file of ours as its other hand-outs
    // give it); empty for an entry that is no file.
    QUrl dragFile(const ClipboardHistoryItem &item);
    // Take the entry out of its list; no file is deleted.
    void removeFromHistory(const CaptureItem &item);
    void removeFromClipboardHistory(const ClipboardHistoryItem &item);
    // Takes the entry out of the shelf's list (its file and history entry
    // stay); an emptied shelf closes.
    void removeFromQuickPreviews(const QuickCapturePreviewItem &item);
    // The image of a file; null when it is missing, not a regular file or no image.
    static QImage loadImage(const QUrl &url);

    // The file name stamp, and where the file of a new capture or
    // quick-action image goes (named only once it is whole).
    QString fileStamp() const;
    std::variant<CaptureFiles::FilePlace, CaptureFailure> capturePlace(CaptureMode mode) const;
    std::variant<CaptureFiles::FilePlace, CaptureFailure> quickActionPlace() const;
    // Removes, on the capture thread, what a run that was killed left in the
    // capture folders (CaptureFiles::removeLeftovers); called once at start.
    QFuture<void> removeLeftoverFiles() const;

    // The windows hidden before a system capture: every top-level widget of
    // the normal level or titled exactly "Velmorax", except the quick previews
    // ("Velmorax Quick Capture"); then the display is flushed. Where a tiling
    // window manager lays such a window out, unmapping it would lay the
    // user's other windows out anew: with `covers`, one in view is covered
    // there instead and one out of sight is left as it is (without, they are
    // hidden like the others).
    static void hideOwnWindows(TiledWindowCovers *covers = nullptr);
    // Closes the program's tooltip, menus and other popups at once, before
    // a capture: unlike the panels they do not come back after it.
    static void closeOwnPopups();

signals:
    // Emitted before every write of a property, with the old value in place.
    void willChange();
    void currentURLChanged();
    void historyChanged();
    void clipboardHistoryChanged();
    void quickPreviewItemsChanged();
    void statusChanged();
    void isCapturingChanged();
    void timerDurationChanged();
    void pinnedImagesChanged();
    // Emitted before a newly taken capture becomes the editor's current one:
    // the editor clears the previous capture's annotations, so the new
    // capture and its quick preview start clean. Restoring or opening a
    // capture, a clipboard image or a file, and deleting the current capture
    // keep the user's own drawings (the redactions found on other pictures
    // leave, the picture's own come back); removing the current capture and
    // a crop leave the annotations as they are.
    void newCaptureWillBecomeCurrent();
    // A hand-out of a capture waits for its check for sensitive text, or is
    // refused because of it (`text` says which and why; the status line
    // says the same, though maybe later), or a wait ended with `text` (the
    // hand-out's outcome). For the panel the hand-out was made on.
    void handOutHeld(const QString &text);
    // placeholderText() may have changed for some capture.
    void placeholdersChanged();
    // A capture failed in a way the user must see even with the editor
    // hidden (every failure but an abandoned interactive pick); status is the
    // status line's text.
    void captureFailureNeedsAttention(const QString &status);

private:
    // placeholderText() or placeholderCaption(), the failure's words given.
    QString placeholderWords(const QUrl &captureFile, QString (ReadingFailure::*failureWords)() const) const;
    friend class TimerCountdown;

    // ---- Property writes ----
    void setCurrentImage(const Picture &value);
    void setCurrentInsetColor(const QColor &value);
    void setCurrentURL(const QUrl &value);
    void setHistory(const QList<CaptureItem> &value);
    void setClipboardHistory(const QList<ClipboardHistoryItem> &value);
    void setQuickPreviewItems(const QList<QuickCapturePreviewItem> &value);
    void setIsCapturing(bool value);
    void setPinnedImages(const QList<Picture> &value);
    // The user closed pin `number`: its picture and window go.
    void pinClosed(quint64 number);
    // Makes `image` (the file `url`) the editor's capture: sets currentImage,
    // the inset colour from insetSource (the image itself when null) and
    // currentURL. The editor's annotations are not touched; every road but
    // a new capture's goes through bringBack() instead.
    void makeCurrentCapture(const Picture &image, const QUrl &url, const QImage &insetSource = QImage());
    // isCapturing from what is under way.
    void updateIsCapturing();

    // ---- System capture ----
    void startSystemCapture(CaptureMode mode, bool alreadyCapturing = false);
    void prepareForSystemCapture(std::function<void()> completion);
    void hideQuickOverlaysForCapture(std::function<void()> completion);
    void revealQuickOverlays();
    void runSystemCapture(CaptureMode mode);
    // The picture of a system capture is being taken: the store hides its
    // windows, waits the pause before the grab, or waits for the grab.
    bool grabUnderWay() const { return m_isPreparingSystemCapture || m_systemCaptureRunning; }
    // The countdown badge that waited for a grab shows, if it still counts.
    void showWaitingCountdownBadge();
    void finishSystemCapture(CaptureMode mode, const std::variant<SystemCaptureResult, CaptureFailure> &outcome);
    void reportFailure(const QString &action, const CaptureFailure &failure, bool needsAttention);

    // ---- Acceptance ----
    void accept(const SystemCaptureResult &result, CaptureMode mode);
    void finishCaptureHousekeeping(const SystemCaptureResult &result, const QImage &quickPreview, CaptureMode mode,
                                   const QuickActionImageReferencePtr &quickActionImage,
                                   EditorState *editorStateForAutoRedaction);
    void runQuickActionTask(quint64 captureSerial, const QImage &quickPreview,
                            const QuickActionImageReferencePtr &quickActionImage);
    void runAutoRedactionTask(quint64 captureSerial, const SystemCaptureResult &result,
                              const QuickActionImageReferencePtr &quickActionImage, EditorState *editorState);
    void finishAutoRedaction(quint64 captureSerial, const SystemCaptureResult &result,
                             const QuickActionImageReferencePtr &quickActionImage,
                             const SmartRedactionOutcome &outcome);
    // The redactions that cover a redacted capture: the run's own, or when it
    // found everything covered already, the editor's redactions.
    QList<AnnotationElement> redactionsOf(const SmartRedactionOutcome &outcome, quint64 captureSerial) const;
    // Writes image as a new quick-action PNG on a worker thread, then points
    // the reference at it on the main thread.
    void persistQuickActionImage(const Picture &image, const QuickActionImageReferencePtr &quickActionImage);
    void playScreenshotSound();

    // ---- Quick previews, the store's side of the panels (CaptureStoreQuickPreviews.cpp) ----
    // Shows the preview through the opening gate: one that comes while a
    // capture's picture is being taken (an earlier capture's, once its text
    // has been read) waits for the picture.
    void showQuickOverlay(const QImage &image, const QUrl &fileURL, const QuickActionImageReferencePtr &actionImage);
    void showQuickOverlayNow(const QImage &image, const QUrl &fileURL, const QuickActionImageReferencePtr &actionImage);
    void showDynamicQuickShelf(const QImage &image, const QUrl &fileURL, const QuickActionImageReferencePtr &actionImage);
    void restackQuickOverlays(bool animated = true);
    // Each floating preview's place in the stack of its own screen, in the
    // order of m_quickOverlayControllers: 0 for the oldest on a screen.
    QList<int> quickOverlayPlaces() const;
    // Copies `image` (and saves it into Downloads); a null image is refused
    // with `unavailable` as the status.
    void copyQuickActionImage(const QImage &image, bool andSave, const QString &unavailable);
    // The image a shelf item's copy actions hand out: its quick-action image,
    // else the capture file's image; a redacted capture's redacted picture
    // only. Null when there is none.
    QImage quickPreviewImage(const QuickCapturePreviewItem &item) const;
    // The reference a shelf item hands out through: a redacted capture's
    // sealed one, else the item's quick-action image.
    QuickActionImageReferencePtr quickPreviewReference(const QuickCapturePreviewItem &item) const;
    // A shelf card's copy (and save); an id no card has finds nothing.
    void copyShelfItem(const QUuid &id, bool andSave);
    // Says how a copy of a history entry ended, in the status and to `copied`.
    void reportCopy(const std::function<void(bool copied)> &copied, bool taken, const QString &sentence);
    // Deletes one capture: its file when it is a capture file of ours, its
    // history entries, and the editor moves on when it showed it.
    void deleteCapture(const QUrl &fileURL);
    // The screen under the pointer (else the main, else the first) has a notch.
    bool pointerScreenHasNotch() const;

    // ---- Redacted hand-outs (CaptureStoreRedactedHandOuts.cpp) ----
    // The image the copy actions of a reference hand out: a redacted
    // capture's redacted picture only (memory until its file exists), else
    // the reference's file. Null when there is none.
    static QImage quickActionImage(const QuickActionImageReferencePtr &reference);
    // The file a drag-out of the capture carries: the capture file, or for a
    // redacted capture its written redacted file; empty, with the status
    // set, when a redacted capture has no file to drag.
    QUrl handOutDragFile(const QuickActionImageReferencePtr &reference, const QUrl &captureFile);
    // The status of a copy that found nothing to hand out: a redacted
    // capture whose picture could not be drawn says so.
    static QString unavailableHandOutText(const QuickActionImageReferencePtr &reference);
    // A render that came back empty for a capture that is there: its
    // pictures could not be allocated.
    static QString notDrawnText();
    // The sealed reference of a redacted capture file, if any.
    QuickActionImageReferencePtr redactedHandOut(const QUrl &captureFile) const;
    // Seals the capture's reference with its redacted picture; the
    // capture's floating previews, shelf cards and history entries show
    // that picture from now on.
    void sealRedactedHandOut(const QUrl &captureFile, const QuickActionImageReferencePtr &reference,
                             const Picture &redacted, const QList<AnnotationElement> &redactions);
    // The one road by which a picture that is not a new capture becomes the
    // editor's capture: a capture restored, opened or coming back after a
    // deletion, a clipboard image or file. `image` is the picture of the
    // file `url` (empty for a picture that is no file). The redactions
    // found on other pictures leave the editor, the picture's own come back
    // (burned in when there is no editor state to hold them), and the
    // user's own drawings stay. When its redactions cannot be put back
    // nothing changes and the reason is returned (without the action's
    // name); nothing on success.
    std::optional<QString> bringBack(const QImage &image, const QUrl &url);
    // Puts the redactions found on the capture `url` into the editor, those
    // it does not hold yet, beneath the annotations it holds (the oldest, so
    // not what Undo takes first); false when there is no editor state.
    bool putBackRedactions(const QUrl &url);
    // Notes redactions just found on the picture of `url` (empty: a picture
    // that is no file in its own geometry): they belong to it from now on,
    // and it gets them back, with `covering` (what already covered the rest
    // of its text), whenever it becomes current again.
    void noteFoundRedactions(const QUrl &url, const QList<AnnotationElement> &found,
                             const QList<AnnotationElement> &covering = {});
    // After Redact covered more of the current capture: every hand-out of it
    // (preview, shelf, history, drag-out, thumbnails) shows its redactions.
    void resealAfterRedact(const QUrl &url);
    // The capture file of ours that `url` names, as the lists name it (the
    // same file may be named otherwise on the clipboard); else `url`.
    QUrl listedCaptureURL(const QUrl &url) const;
    // Forgets the hand-out references of captures no list names any more.
    void forgetUnlistedRedactedHandOuts();
    // The clipboard history as the lists show it: an entry naming a capture
    // file of ours shows what that capture's history entry shows (nothing
    // while it is being read, its redacted picture once it is redacted).
    QList<ClipboardHistoryItem> shownClipboardHistory(QList<ClipboardHistoryItem> items) const;
    // Shows the clipboard history anew when what its entries show changed.
    void refreshShownClipboardHistory();

    // ---- Hand-outs that wait for the reading (CaptureStoreReadingWaits.cpp) ----
    // The automatic reading of the capture file for sensitive text is under way.
    bool isBeingRead(const QUrl &captureFile) const;
    // Automatic redaction is on (shouldAutoRedactCapturedImage says so).
    bool autoRedactionIsOn() const;
    // The capture's reading failed or took too long, and automatic
    // redaction is still on: nothing hands it out or shows it.
    bool isUnchecked(const QuickActionImageReferencePtr &reference) const;
    bool isUnchecked(const QUrl &captureFile) const;
    // The status of `action` ("Copy", "Drag"...) refused for an unchecked
    // capture: why, and what the user can do.
    QString uncheckedRefusal(const QuickActionImageReferencePtr &reference, const QString &action) const;
    // A hand-out of the capture file made while its reading is under way
    // waits: true, and handOut runs once the reading has ended, or is refused
    // when the reading failed (`action` names it in the status: "Copy",
    // "Pin", "Save"). The status says that it waits once the wait is
    // noticeably long. An unchecked capture's hand-out is refused at once
    // (true as well). False when nothing is being read: hand out at once.
    bool waitForReading(const QUrl &captureFile, const QString &action, std::function<void()> handOut);
    // The editor's hand-outs of the current capture while it is being read:
    // they wait, then run with what the editor holds then (without an editor
    // state, `annotations` with the capture's redactions added), unless
    // another picture has become current meanwhile. Refused when the
    // current capture is unchecked.
    bool waitForCurrentReading(const QString &action, const EditorState *editorState,
                               const QList<AnnotationElement> &annotations,
                               std::function<void(const EditorState *, const QList<AnnotationElement> &)> handOut);
    // A reading of the capture `reference` stands for begins; one that has
    // not ended after readingBoundMs counts as failed (tookTooLongText()).
    void beginReading(const QuickActionImageReferencePtr &reference);
    // The reading of the capture `reference` stands for has ended (`failure`:
    // why its text could not be checked). Its history entries show `preview`
    // (null: the capture file) unless it is sealed (they show its redacted
    // picture), its redacted picture could not be drawn, or it stays
    // unchecked (they keep the placeholder), and the hand-outs that waited
    // for it run, or are refused when it failed. A success that comes after
    // the bound checks the capture after all.
    void endReading(const QuickActionImageReferencePtr &reference, const std::optional<ReadingFailure> &failure,
                    const QImage &preview);
    // Redact read a picture the editor shows: an unchecked capture's file
    // picture is read again through its reference (its hand-outs wait for
    // it), any other picture of it is checked by itself.
    void finishRereading(const QuickActionImageReferencePtr &reference, const QUrl &url, const Picture &image,
                         const SmartRedactionOutcome &outcome);
    // The status of a drag refused while the capture is being read.
    static QString dragWhileReadingText();

    // The save dialog for `rendered` (the export thread's render), then the
    // write of what it chose.
    void askWhereToSave(const QFuture<Picture> &rendered, ExportFormat format, std::optional<double> percent,
                        double quality);
    // Writes the save of `rendered` (the export thread's render) to `saved`
    // on the export thread; `percent` is the export size of a still.
    void writeSave(const QFuture<Picture> &rendered, const SavedFile &saved, ExportFormat format,
                   std::optional<double> percent, double quality);

    QDateTime now() const;
    // Why an export of the current capture (scaled to `percent` when given) is
    // not made, or nothing; see ExportBudget.
    std::optional<QString> exportRefusal(const EditorState *editorState, const QList<AnnotationElement> &annotations,
                                         std::optional<double> percent) const;
    // A new capture file's name: one handed out again (its earlier capture
    // was deleted) is a new capture, never a deleted one.
    void noteNewCaptureFile(const QUrl &url);

    Services m_services;
    PanelOpeningGate m_openingGate;
    // Held while isCapturing is true.
    PanelOpeningGate::Hold m_captureHold;

    // Published state.
    Picture m_currentImage;
    // What the pointer drawn into the current capture covered, while that
    // capture (m_underPointerOwner) is current; empty otherwise.
    UnderPointer m_underPointer;
    Picture m_underPointerOwner;
    QColor m_currentInsetColor;
    QUrl m_currentURL;
    QList<CaptureItem> m_history;
    QList<ClipboardHistoryItem> m_clipboardHistory;
    QList<QuickCapturePreviewItem> m_quickPreviewItems;
    QString m_status;
    // The folder of the last file chosen in a save dialog; empty before the first.
    QString m_lastSaveFolder;
    bool m_isCapturing = false;
    int m_timerDuration = 5;
    QList<Picture> m_pinnedImages;
    // The window of each open pin, in the order of m_pinnedImages (null when
    // none could be made), and its number for the window's close report.
    struct OpenPin
    {
        quint64 number = 0;
        std::unique_ptr<PinWindow> window;
    };
    std::vector<OpenPin> m_pinControllers;
    quint64 m_nextPinNumber = 1;
    // Windows the user closed, deleted on the next turn (not inside their
    // own close).
    std::vector<std::unique_ptr<PinWindow>> m_closedPins;

    // Panels the store owns.
    QList<QPointer<QuickCaptureOverlay>> m_quickOverlayControllers;
    // The capture file each open floating preview shows.
    QHash<const QuickCaptureOverlay *, QUrl> m_quickOverlayFiles;
    QPointer<QuickCaptureShelf> m_dynamicQuickShelfController;
    // The store has asked the shelf to close; a capture now opens a new one.
    bool m_dynamicQuickShelfClosing = false;
    // The shelf's list as its last close found it, for a close that keeps it.
    QList<QuickCapturePreviewItem> m_closedShelfItems;
    QHash<QUuid, QuickActionImageReferencePtr> m_closedShelfActionImages;
    QHash<QUuid, QuickActionImageReferencePtr> m_quickPreviewActionImages;
    // The hand-out reference of each capture, by capture file, while a list
    // (history, shelf) or the editor still names the capture; sealed once
    // the capture is redacted.
    QHash<QUrl, QuickActionImageReferencePtr> m_redactedHandOuts;
    // The redactions found on each capture file (automatically and by
    // Redact), for the whole run: whenever the capture becomes current
    // again it gets them back. Dropped with the file, or when a new capture
    // takes its name.
    QHash<QUrl, QList<AnnotationElement>> m_captureRedactions;
    // The picture every redaction found in this run was found on, by the
    // redaction's id: a capture file (or a user's file), or empty for a
    // picture that is none. Such a redaction never stays on another picture.
    QHash<QUuid, QUrl> m_redactionPictures;
    // The current image is its file's picture in the file's own geometry
    // (not cropped, not a clipboard image).
    bool m_currentIsFilePicture = false;
    // The last picture Redact read to the end (a crop of an unchecked
    // capture is shown and handed out once it was read itself).
    Picture m_checkedPicture;
    // The last crop of the current picture: the size of the picture it cut
    // and the pixels it kept; reset when another picture becomes current.
    struct CropCut
    {
        QSize from;
        QRect cut;
    };
    std::optional<CropCut> m_lastCrop;
    // Captures deleted while their housekeeping was still to run; the
    // housekeeping drops them instead of adding them to the history.
    QSet<QUrl> m_deletedCaptureURLs;
    // Captures accepted whose housekeeping has not run yet.
    QSet<QUrl> m_pendingHousekeepingURLs;
    QPointer<TimerCountdownOverlay> m_countdownOverlayController;
    // The badge is not shown while a system capture's picture is taken; it
    // shows once the grab is over.
    bool m_countdownBadgeWaits = false;

    // What is under way.
    QPointer<TimerCountdown> m_timerTask;
    bool m_isPreparingSystemCapture = false;
    bool m_systemCaptureRunning = false;
    int m_simulatedCaptureIndex = 0;
    // Raised whenever currentImage takes another capture; tasks that belong
    // to one capture compare it before they act.
    quint64 m_currentCaptureSerial = 0;

    // Smart redaction and the clipboard history (children of the store).
    QPointer<SmartRedactor> m_smartRedactor;
    QPointer<ClipboardHistory> m_clipboardMonitor;

    // Hand-outs made while their capture was being read, in the order made.
    struct WaitingHandOut
    {
        quint64 ticket;
        QuickActionImageReferencePtr reference;
        QString action;
        std::function<void()> handOut;
    };
    QList<WaitingHandOut> m_waitingHandOuts;
    quint64 m_waitingTickets = 0;

    // Saves written on the export thread whose outcome has not come yet.
    int m_savesUnderWay = 0;
    // Last: destroyed first, it waits for the exports under way while
    // everything they were given is still there.
    std::unique_ptr<ExportThread> m_exportThread;
};
