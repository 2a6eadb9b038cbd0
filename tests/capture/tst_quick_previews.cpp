// The store's side of the quick previews: the floating preview stack and the
// notch shelf with their actions, on fake panels.
#include "support/FakeCapturePanels.h"
#include "support/FakePasteboard.h"
#include "support/FakeScreenInfo.h"
#include "support/ManualScheduler.h"
#include "support/ScriptedSaveDialogs.h"
#include "support/TestSupport.h"

#include "capture/CaptureStore.h"
#include "capture/DownloadsAccessStore.h"
#include "platform/Clock.h"
#include "platform/EditorPresenter.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>

namespace {

struct CountingPresenter : EditorPresenter
{
    void showEditor() override { ++shows; }
    int shows = 0;
};

// A store on fakes with a clipboard, a Downloads folder to grant and an
// editor presenter; `notch` declares a camera housing on the one screen.
struct Fixture
{
    explicit Fixture(bool notch)
        : clock(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2)).toUTC())
        , settingsStore(settings.settings())
        , downloadsAccess(&settingsStore, dialogs, downloads.path())
    {
        screens.screenList = {
            FakeScreenInfo::screen(QRectF(0, 0, 1280, 800), 24, notch ? 32 : 0, QStringLiteral("FAKE-1"))};
        screens.pointerLocation = QPointF(100, 100);
        panels.scheduler = &scheduler;
        CaptureStore::Services services;
        services.scheduler = &scheduler;
        services.screenInfo = &screens;
        services.panels = &panels;
        services.clock = &clock;
        services.cacheRoot = cache.path();
        services.hideWindows = [] {};
        services.pasteboard = &pasteboard;
        services.saveDialogs = &dialogs;
        services.downloadsAccess = &downloadsAccess;
        services.editorPresenter = &presenter;
        store = std::make_unique<CaptureStore>(services);
    }

    // A simulated capture, accepted and housekept.
    QUrl capture()
    {
        store->simulateCapture();
        scheduler.advance(500);
        return store->currentURL();
    }

    QTemporaryDir cache;
    QTemporaryDir downloads;
    ManualScheduler scheduler;
    FakeScreenInfo screens;
    FakeCapturePanels panels;
    ManualClock clock;
    FakePasteboard pasteboard;
    ScriptedSaveDialogs dialogs;
    testsupport::TempSettings settings;
    SettingsStore settingsStore;
    DownloadsAccessStore downloadsAccess;
    CountingPresenter presenter;
    std::unique_ptr<CaptureStore> store;
};

bool holdsImage(const FakePasteboard &pasteboard)
{
    return std::holds_alternative<QImage>(pasteboard.content);
}

QStringList downloadsEntries(const Fixture &f)
{
    return QDir(f.downloads.path()).entryList(QDir::Files);
}

} // namespace

class QuickPreviewsTest : public QObject
{
    Q_OBJECT

private slots:
    // The actions of a floating preview and of a shelf card, the same rows
    // for both: what the status says, what reaches the clipboard, Downloads,
    // the editor and the capture file.
    void actions_data()
    {
        QTest::addColumn<bool>("notch");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("editorShows");
        QTest::addColumn<bool>("fileKept");
        for (bool notch : {false, true}) {
            const char *style = notch ? "shelf" : "floating";
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(style, name))); };
            *row("copy") << notch << "copy" << "Copied screenshot to clipboard." << true << 0 << 0 << true;
            *row("copy and save") << notch << "copyAndSave" << "Copied and saved to Downloads." << true << 1 << 0 << true;
            *row("save refused") << notch << "copyAndSaveNoFolder"
                                 << "Quick save failed: Downloads access was not granted." << true << 0 << 0 << true;
            *row("clipboard refuses") << notch << "copyRefused" << "Copy failed: The clipboard did not accept the image."
                                      << false << 0 << 0 << true;
            *row("file gone") << notch << "copyMissing" << "That screenshot is no longer available." << false << 0 << 0
                              << false;
            // The stored composition has vanished, the capture file is
            // there: a shelf card copies the capture's own image instead, a
            // floating preview copies nothing in its place.
            *row("copy, composition gone")
                << notch << "copyCompositionGone"
                << (notch ? "Copied screenshot to clipboard." : "That screenshot is no longer available.") << notch
                << 0 << 0 << true;
            *row("copy and save, composition gone")
                << notch << "copyAndSaveCompositionGone"
                << (notch ? "Copied and saved to Downloads." : "That screenshot is no longer available.") << notch
                << (notch ? 1 : 0) << 0 << true;
            // A shelf card opens its capture and clears the status line; a
            // floating preview only shows the editor on the capture it holds.
            *row("edit") << notch << "edit" << "" << false << 0 << 1 << true;
            *row("delete") << notch << "delete" << "Deleted screenshot." << false << 0 << 0 << false;
        }
    }

    void actions()
    {
        QFETCH(bool, notch);
        QFETCH(QString, action);
        Fixture f(notch);
        const bool compositionGone = action.endsWith(QLatin1String("CompositionGone"));
        if (compositionGone) {
            // A composition unlike the capture, stored as the quick-action image.
            f.store->renderedQuickCaptureImage = [&f] {
                QImage framed = f.store->currentImage().bitmap().convertToFormat(QImage::Format_RGB32);
                framed.invertPixels();
                return Picture(framed);
            };
        }
        const QUrl file = f.capture();
        QVERIFY(QFileInfo::exists(file.toLocalFile()));
        if (compositionGone) {
            // The write runs on the pool; the reference names the file once
            // its result has come back to the main thread.
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::sendPostedEvents();
            const QDir stored(f.cache.path() + QStringLiteral("/Velmorax/QuickActions"));
            QCOMPARE(stored.entryList(QDir::Files).size(), 1);
            QVERIFY(QFile::remove(stored.filePath(stored.entryList(QDir::Files).first())));
        }
        f.store->setStatus(QString());

        std::function<void()> run;
        if (notch) {
            QCOMPARE(f.panels.shelves.size(), 1);
            const QuickCaptureShelf::Callbacks &callbacks = f.panels.shelves.first()->callbacks;
            const QUuid id = f.store->quickPreviewItems().first().id;
            if (action.startsWith(QLatin1String("copyAndSave")))
                run = [=] { callbacks.onCopyAndSave(id); };
            else if (action.startsWith(QLatin1String("copy")))
                run = [=] { callbacks.onCopy(id); };
            else if (action == QLatin1String("edit"))
                run = [=] { callbacks.onEdit(id); };
            else
                run = [=] { callbacks.onDelete(id); };
        } else {
            QCOMPARE(f.panels.overlays.size(), 1);
            const QuickCaptureOverlay::Callbacks &callbacks = f.panels.overlays.first()->callbacks;
            if (action.startsWith(QLatin1String("copyAndSave")))
                run = callbacks.onCopyAndSave;
            else if (action.startsWith(QLatin1String("copy")))
                run = callbacks.onCopy;
            else if (action == QLatin1String("edit"))
                run = callbacks.onEdit;
            else
                run = callbacks.onDelete;
        }
        if (action.startsWith(QLatin1String("copyAndSave")) && action != QLatin1String("copyAndSaveNoFolder"))
            f.dialogs.folderAnswers = {f.downloads.path()};
        if (action == QLatin1String("copyRefused"))
            f.pasteboard.refuseWrites = true;
        if (action == QLatin1String("copyMissing"))
            QVERIFY(QFile::remove(file.toLocalFile()));
        run();

        // A quick save is written on the export thread; its outcome comes after.
        QFETCH(QString, status);
        QTRY_COMPARE(f.store->status(), status);
        QTEST(holdsImage(f.pasteboard), "copied");
        QTEST(int(downloadsEntries(f).size()), "saved");
        QTEST(f.presenter.shows, "editorShows");
        QTEST(QFileInfo::exists(file.toLocalFile()), "fileKept");
        if (compositionGone && holdsImage(f.pasteboard))
            QCOMPARE(std::get<QImage>(f.pasteboard.content).convertToFormat(QImage::Format_RGB32),
                     QImage(file.toLocalFile()).convertToFormat(QImage::Format_RGB32));
        if (action == QLatin1String("delete")) {
            QVERIFY(f.store->history().isEmpty());
            QVERIFY(f.store->currentURL().isEmpty());
        }
        if (notch && (action == QLatin1String("edit") || action == QLatin1String("delete"))) {
            // Opened or deleted items leave the shelf, which then closes.
            QVERIFY(f.store->quickPreviewItems().isEmpty());
            QCOMPARE(f.panels.shelves.first()->dismissals, 1);
        }
        if (notch && action == QLatin1String("edit")) {
            QCOMPARE(f.store->currentURL(), file);
            QVERIFY(!f.store->currentImage().isNull());
        }
    }

    // The shelf's open, delete and drag-out with an id it no longer lists.
    void shelfUnknownIds()
    {
        Fixture f(true);
        const QUrl file = f.capture();
        const QuickCaptureShelf::Callbacks &callbacks = f.panels.shelves.first()->callbacks;
        const QUuid stranger = QUuid::createUuid();
        f.store->setStatus(QString());
        callbacks.onDelete(stranger);
        QCOMPARE(f.store->status(), QString());
        callbacks.onEdit(stranger);
        QCOMPARE(f.store->status(), QStringLiteral("That screenshot is no longer available."));
        QCOMPARE(f.presenter.shows, 0);
        callbacks.onDragOut(stranger);
        QCOMPARE(f.store->quickPreviewItems().size(), 1);
        QCOMPARE(f.panels.shelves.first()->dismissals, 0);

        // A completed drag drops the item, keeps file and history, sets no status.
        f.store->setStatus(QStringLiteral("before"));
        callbacks.onDragOut(f.store->quickPreviewItems().first().id);
        QVERIFY(f.store->quickPreviewItems().isEmpty());
        QVERIFY(QFileInfo::exists(file.toLocalFile()));
        QCOMPARE(f.store->history().size(), 1);
        QCOMPARE(f.store->status(), QStringLiteral("before"));
        QCOMPARE(f.panels.shelves.first()->dismissals, 1);
    }

    // Three previews at most: a fourth capture closes the oldest first. A
    // notch-style oldest one takes 0.28 s to close; the loop must not wait
    // for it, and its late close report must not disturb the stack.
    void stackLimit_data()
    {
        QTest::addColumn<int>("closeDelay");
        QTest::newRow("classic oldest, instant close") << 0;
        QTest::newRow("notch-style oldest, 0.28 s close") << 280;
    }

    void stackLimit()
    {
        QFETCH(int, closeDelay);
        Fixture f(false);
        f.panels.overlayCloseDelayMs = closeDelay;
        for (int i = 0; i < 4; ++i)
            f.capture();
        QCOMPARE(f.panels.overlays.size(), 4);
        QPointer<FakeQuickOverlay> oldest = f.panels.overlays.at(0);
        QVERIFY(oldest);
        QCOMPARE(oldest->closeCalls, 1);
        // The two others moved down one place; the newest is shown at 2.
        QCOMPARE(f.panels.overlays.at(1)->shownAt.last(), 0);
        QCOMPARE(f.panels.overlays.at(2)->shownAt.last(), 1);
        QCOMPARE(f.panels.overlays.at(3)->shownAt.last(), 2);
        f.scheduler.advance(300);
        QVERIFY(oldest.isNull() || oldest->closed);
        QCOMPARE(f.panels.overlays.at(3)->shownAt.last(), 2);
        // A fifth capture closes the next oldest only.
        f.capture();
        QCOMPARE(f.panels.overlays.at(1)->closeCalls, 1);
        QCOMPARE(f.panels.overlays.at(2)->closeCalls, 0);
    }

    // A capture while the shelf closes (after its last item left) opens a new
    // shelf; the closing one finishes alone and leaves the new one's items.
    void captureDuringShelfClose()
    {
        Fixture f(true);
        f.capture();
        FakeQuickShelf *first = f.panels.shelves.first();
        first->holdDismiss = true;
        first->callbacks.onDragOut(f.store->quickPreviewItems().first().id);
        QCOMPARE(first->dismissals, 1);

        const QUrl newer = f.capture();
        QCOMPARE(f.panels.shelves.size(), 2);
        FakeQuickShelf *second = f.panels.shelves.at(1);
        QCOMPARE(second->shows, 1);
        QCOMPARE(first->shows, 1);
        QCOMPARE(f.store->quickPreviewItems().size(), 1);

        first->finishDismiss();
        QCOMPARE(f.store->quickPreviewItems().size(), 1);
        QCOMPARE(f.store->quickPreviewItems().first().fileURL, newer);
        // The new shelf is the store's: its items act and its close clears.
        f.store->setStatus(QString());
        f.pasteboard.content = {};
        second->callbacks.onCopy(f.store->quickPreviewItems().first().id);
        QCOMPARE(f.store->status(), QStringLiteral("Copied screenshot to clipboard."));
        second->callbacks.onDragOut(f.store->quickPreviewItems().first().id);
        QCOMPARE(second->dismissals, 1);
        f.capture();
        QCOMPARE(f.panels.shelves.size(), 3);
    }

    // A window of ours opened or brought forward over the open shelf makes it
    // close and keep its items, which the next capture shows again; one
    // elsewhere (another monitor, beside the shelf) leaves it open, and a
    // shelf already closing is not asked again.
    void shelfMakesWayForOurWindows_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<bool>("makesWay");
        // The fake shelf hangs at (433, 0, 500 × 212).
        QTest::newRow("Settings over its middle") << QRect(343, 54, 680, 660) << true;
        QTest::newRow("the editor, its top row under the shelf's edge") << QRect(0, 200, 1280, 600) << true;
        QTest::newRow("a window below it") << QRect(0, 220, 1280, 540) << false;
        QTest::newRow("a window on another monitor") << QRect(1280, 0, 800, 600) << false;
    }

    void shelfMakesWayForOurWindows()
    {
        QFETCH(QRect, window);
        QFETCH(bool, makesWay);
        Fixture f(true);
        f.capture();
        FakeQuickShelf *shelf = f.panels.shelves.first();
        shelf->holdDismiss = true;
        f.store->makeWayForWindow(window);
        QCOMPARE(shelf->dismissals, makesWay ? 1 : 0);
        // Asked again while it closes: one close.
        f.store->makeWayForWindow(window);
        QCOMPARE(shelf->dismissals, makesWay ? 1 : 0);
        if (!makesWay)
            return;
        shelf->finishDismiss();
        QCOMPARE(f.store->quickPreviewItems().size(), 1);
        f.capture();
        QCOMPARE(f.panels.shelves.size(), 2);
        QCOMPARE(f.panels.shelves.at(1)->shows, 1);
        QCOMPARE(f.store->quickPreviewItems().size(), 2);
        // With no shelf open, nothing to ask.
        f.panels.shelves.at(1)->holdDismiss = false;
        f.store->dismissDynamicQuickShelfForReplacement(true, {});
        f.store->makeWayForWindow(window);
        QCOMPARE(f.panels.shelves.at(1)->dismissals, 1);
    }

    // A replacement close keeps the items for the next shelf; every
    // completion given while the shelf closes runs, in order, after the
    // close report.
    void replacementCloseKeepsItems()
    {
        Fixture f(true);
        f.capture();
        f.capture();
        FakeQuickShelf *shelf = f.panels.shelves.first();
        shelf->holdDismiss = true;
        QStringList order;
        QObject::connect(f.store.get(), &CaptureStore::quickPreviewItemsChanged, [&] {
            order << QStringLiteral("items %1").arg(f.store->quickPreviewItems().size());
        });
        // Two captures (or a capture and the history) asking within 0.28 s.
        f.store->capture(CaptureMode::area);
        shelf->dismiss(true, [&] { order << QStringLiteral("second"); });
        shelf->finishDismiss();
        QCOMPARE(order, (QStringList{QStringLiteral("items 0"), QStringLiteral("items 2"), QStringLiteral("second")}));
        QCOMPARE(f.store->quickPreviewItems().size(), 2);
    }

    // A capture deleted from its preview frees its name; a capture in the
    // same second takes that name again and is a new capture: current, first
    // in the history, and deletable in its turn.
    void deleteThenSameSecondCapture_data()
    {
        QTest::addColumn<bool>("notch");
        QTest::newRow("floating") << false;
        QTest::newRow("shelf") << true;
    }

    void deleteThenSameSecondCapture()
    {
        QFETCH(bool, notch);
        Fixture f(notch);
        const auto deleteNewest = [&f, notch] {
            if (notch)
                f.panels.shelves.last()->callbacks.onDelete(f.store->quickPreviewItems().first().id);
            else
                f.panels.overlays.last()->callbacks.onDelete();
        };
        const QUrl first = f.capture();
        deleteNewest();
        QVERIFY(!QFileInfo::exists(first.toLocalFile()));
        QVERIFY(f.store->history().isEmpty());

        const QUrl second = f.capture();
        QCOMPARE(second, first);
        QVERIFY(QFileInfo(second.toLocalFile()).size() > 0);
        QCOMPARE(f.store->currentURL(), second);
        QVERIFY(!f.store->currentImage().isNull());
        QCOMPARE(f.store->history().size(), 1);
        QCOMPARE(f.store->history().first().url, second);

        // The name again: deleted, and taken by a third capture.
        deleteNewest();
        QVERIFY(f.store->history().isEmpty());
        QCOMPARE(f.capture(), first);
        QCOMPARE(f.store->history().size(), 1);
        QCOMPARE(f.store->history().first().url, first);
    }

    // A floating preview deletes the capture it shows, never the editor's
    // current file, which may be a user's file opened from the clipboard.
    void deleteLeavesTheUsersFile()
    {
        Fixture f(false);
        const QUrl capture = f.capture();
        QTemporaryDir userFolder;
        const QString userFile = userFolder.filePath(QStringLiteral("holiday.png"));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(userFile));
        f.store->restore(ClipboardHistoryItem(QStringLiteral("holiday"), QDateTime::currentDateTime(), QImage(),
                                              ClipboardHistoryPayload::fromFile(QUrl::fromLocalFile(userFile))));
        QCOMPARE(f.store->currentURL(), QUrl::fromLocalFile(userFile));

        f.panels.overlays.first()->callbacks.onDelete();
        QVERIFY(!QFileInfo::exists(capture.toLocalFile()));
        QVERIFY(QFileInfo::exists(userFile));
        QCOMPARE(f.store->currentURL(), QUrl::fromLocalFile(userFile));
        QVERIFY(f.store->history().isEmpty());
    }

    // Only capture files of ours are removed: a shelf item whose file was
    // swapped for a link to a user's file keeps that file.
    void deleteRemovesOnlyOwnCaptureFiles()
    {
        Fixture f(true);
        const QUrl capture = f.capture();
        QTemporaryDir userFolder;
        const QString userFile = userFolder.filePath(QStringLiteral("notes.png"));
        QVERIFY(QFile::copy(capture.toLocalFile(), userFile));
        QVERIFY(QFile::remove(capture.toLocalFile()));
        QVERIFY(QFile::link(userFile, capture.toLocalFile()));
        f.panels.shelves.first()->callbacks.onDelete(f.store->quickPreviewItems().first().id);
        QCOMPARE(f.store->status(), QStringLiteral("Deleted screenshot."));
        QVERIFY(QFileInfo::exists(userFile));
        QVERIFY(QFileInfo(capture.toLocalFile()).isSymLink());
        QVERIFY(f.store->quickPreviewItems().isEmpty());
    }
};

QTEST_MAIN(QuickPreviewsTest)
#include "tst_quick_previews.moc"
