#pragma once

// A capture store whose captures come out of automatic redaction, for the
// suites on what a redacted capture hands out.
#include "capture/CaptureStore.h"
#include "capture/DownloadsAccessStore.h"
#include "model/EditorState.h"
#include "platform/Clock.h"
#include "platform/SettingsStore.h"

#include "support/FakeCapturePanels.h"
#include "support/FakePasteboard.h"
#include "support/FakeScreenInfo.h"
#include "support/FakeScreenshotTool.h"
#include "support/FakeTextRecognizer.h"
#include "support/ManualScheduler.h"
#include "support/RecordingPinWindowFactory.h"
#include "support/ScriptedSaveDialogs.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace redacted {

// Where the capture shows an e-mail address: fine black strokes on white.
inline const QRect sensitiveArea(120, 200, 360, 36);

inline QImage captureWithAnAddress()
{
    QImage image(900, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 900, 40), QColor(40, 90, 160));
    for (int x = sensitiveArea.left(); x < sensitiveArea.right(); x += 4)
        painter.fillRect(QRect(x, sensitiveArea.top() + 6, 2, sensitiveArea.height() - 12), Qt::black);
    return image;
}

// The ink of the address: pure black pixels inside the sensitive area.
inline int inkIn(const QImage &image)
{
    int ink = 0;
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    for (int y = sensitiveArea.top(); y <= sensitiveArea.bottom(); ++y) {
        for (int x = sensitiveArea.left(); x <= sensitiveArea.right(); ++x) {
            if (qGray(pixels.pixel(x, y)) < 40)
                ++ink;
        }
    }
    return ink;
}

// `image` is the capture with the address covered: same size, the address's
// ink gone, the rest as it was.
inline void verifyRedacted(const QImage &image)
{
    const QImage original = captureWithAnAddress();
    QVERIFY(inkIn(original) > 1000);
    QVERIFY2(!image.isNull(), "nothing was handed out");
    QCOMPARE(image.size(), original.size());
    QCOMPARE(inkIn(image), 0);
    QCOMPARE(image.pixelColor(20, 20), original.pixelColor(20, 20));
    QCOMPARE(image.pixelColor(700, 400), original.pixelColor(700, 400));
}

// A store whose captures come from a screenshot program on a plain or a
// notched screen, with automatic redaction into one editor state, the
// preview composition rendered as the application renders it (without a
// backdrop here, so the capture's pixels keep their places).
struct Fixture
{
    // pasteboard: the clipboard to copy to (null: an in-memory one).
    explicit Fixture(bool notched, Pasteboard *clipboard = nullptr)
        : clock(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2)).toUTC()), settingsStore(settings.settings()),
          downloads(&settingsStore, dialogs, QStringLiteral("/nonexistent/Downloads"))
    {
        screens.screenList = {FakeScreenInfo::screen(QRectF(0, 0, 1280, 800), 24, notched ? 32 : 0,
                                                     QStringLiteral("FAKE-1"))};
        screens.pointerLocation = QPointF(100, 100);
        tool.image = captureWithAnAddress();
        CaptureStore::Services services;
        services.screenshotTool = &tool;
        services.scheduler = &scheduler;
        services.screenInfo = &screens;
        services.panels = &panels;
        services.clock = &clock;
        services.cacheRoot = cache.path();
        services.hideWindows = [] {};
        services.pasteboard = clipboard ? clipboard : &pasteboard;
        services.saveDialogs = &dialogs;
        services.downloadsAccess = &downloads;
        services.pinWindows = &pins;
        store = std::make_unique<CaptureStore>(services);
        store->setTextRecognizer(&recognizer);
        store->shouldAutoRedactCapturedImage = [] { return true; };
        store->autoRedactEditorState = [this] { return &editor; };
        store->renderedQuickCaptureImage = [this] { return store->renderedImage(nullptr, editor.annotations()); };
        QObject::connect(store.get(), &CaptureStore::newCaptureWillBecomeCurrent, &editor,
                         &EditorState::clearAnnotations);
        const QSizeF size(900, 500);
        recognizer.setLines({{QStringLiteral("maria@example.com"),
                              QRectF(sensitiveArea.left() / size.width(), sensitiveArea.top() / size.height(),
                                     sensitiveArea.width() / size.width(), sensitiveArea.height() / size.height())}});
        dialogs.folderAnswers = {downloadFolder.path()};
    }

    // Blocks the quick-actions folder with a file of that name.
    void blockQuickActionFolder()
    {
        QVERIFY(QDir().mkpath(cache.path() + QStringLiteral("/Velmorax")));
        QFile blocker(cache.path() + QStringLiteral("/Velmorax/QuickActions"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    // A capture taken, housekept and redacted: its preview has just been
    // shown. Nothing has turned the event loop since, so its file is not
    // known to be written yet. `status`: the status line after the redaction.
    void captureAndRedact(const QString &status = QStringLiteral("Auto-pixelated 1 sensitive text area."))
    {
        store->capture(CaptureMode::area);
        scheduler.advance(120);
        QVERIFY(QTest::qWaitFor([this] { return store->status() == QStringLiteral("Captured area."); }, 5000));
        scheduler.runNextTurn();
        scheduler.runNextTurn();
        QCOMPARE(recognizer.pending(), 1);
        recognizer.finish();
        QCOMPARE(store->status(), status);
    }

    QTemporaryDir cache;
    QTemporaryDir downloadFolder;
    QTemporaryDir output;
    ManualScheduler scheduler;
    FakeScreenInfo screens;
    FakeScreenshotTool tool;
    FakeCapturePanels panels;
    ManualClock clock;
    FakePasteboard pasteboard;
    FakeTextRecognizer recognizer;
    ScriptedSaveDialogs dialogs;
    testsupport::TempSettings settings;
    SettingsStore settingsStore;
    DownloadsAccessStore downloads;
    RecordingPinWindowFactory pins;
    EditorState editor{nullptr};
    std::unique_ptr<CaptureStore> store;
};

} // namespace redacted
