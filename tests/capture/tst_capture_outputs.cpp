// The capture store's outputs: copy, pin, crop, save in every format, the
// still MP4 and the quick save into the Downloads folder, on scripted
// dialogs, an in-memory clipboard, recorded pin windows and the real
// encoders.
#include "capture/CaptureStore.h"
#include "capture/DownloadsAccessStore.h"
#include "model/EditorState.h"
#include "platform/Clock.h"
#include "platform/media/FfmpegStillVideoWriter.h"
#include "platform/SettingsStore.h"
#include "platform/SystemMemory.h"
#include "render/ImageProcessing.h"

#include "support/FakePasteboard.h"
#include "support/FakeScreenInfo.h"
#include "support/ThreadShare.h"
#include "support/ManualScheduler.h"
#include "support/RecordingPinWindowFactory.h"
#include "support/ScriptedSaveDialogs.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(ExportFormat)

namespace {

// A store whose outputs are fakes (the encoders are real), with a clock
// standing at 2025-03-07 09:05:02 local time.
struct OutputsFixture
{
    OutputsFixture()
        : clock(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2)).toUTC())
        , settingsStore(settings.settings())
        , downloads(&settingsStore, dialogs, QStringLiteral("/nonexistent/Downloads"))
    {
        screens.screenList = {FakeScreenInfo::screen(QRectF(0, 0, 1280, 800))};
        CaptureStore::Services services;
        services.scheduler = &scheduler;
        services.screenInfo = &screens;
        services.clock = &clock;
        services.cacheRoot = cache.path();
        services.hideWindows = [] {};
        services.pasteboard = &pasteboard;
        services.saveDialogs = &dialogs;
        services.videoWriter = &videoWriter;
        services.downloadsAccess = &downloads;
        services.pinWindows = &pins;
        services.picturesFolder = pictures.path();
        services.availableMemory = [this]() -> std::optional<qint64> {
            return freeMemory < 0 ? SystemMemory::availableBytes() : std::optional<qint64>(freeMemory);
        };
        store = std::make_unique<CaptureStore>(services);
    }

    // Makes the simulated sample picture the current capture.
    void capture()
    {
        store->simulateCapture();
        scheduler.runAll();
    }

    // Makes `bitmap` the current capture, as a pasted picture would be.
    void capture(const QImage &bitmap)
    {
        store->restore(ClipboardHistoryItem(QStringLiteral("capture"), QDateTime::currentDateTime(), QImage(),
                                            ClipboardHistoryPayload::fromImage(bitmap)));
    }

    // The statuses the store shows from now on, in order.
    QStringList *followStatus()
    {
        auto *statuses = new QStringList;
        QObject::connect(store.get(), &CaptureStore::statusChanged, store.get(),
                         [this, statuses] { statuses->append(store->status()); });
        QObject::connect(store.get(), &QObject::destroyed, [statuses] { delete statuses; });
        return statuses;
    }

    QTemporaryDir cache;
    QTemporaryDir output;
    QTemporaryDir pictures;
    ManualScheduler scheduler;
    FakeScreenInfo screens;
    ManualClock clock;
    FakePasteboard pasteboard;
    ScriptedSaveDialogs dialogs;
    FfmpegStillVideoWriter videoWriter;
    testsupport::TempSettings settings;
    SettingsStore settingsStore;
    DownloadsAccessStore downloads;
    RecordingPinWindowFactory pins;
    // The memory the store is told is free; negative: the machine's own.
    qint64 freeMemory = -1;
    std::unique_ptr<CaptureStore> store;
};

// The most this process held in memory while `work` ran, over what it held
// before, in bytes; nothing when the kernel cannot reset its peak.
std::optional<qint64> peakGrowth(const std::function<void()> &work)
{
    const auto status = [](const QByteArray &key) -> qint64 {
        QFile file(QStringLiteral("/proc/self/status"));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith(key))
                return line.mid(key.size()).simplified().split(' ').value(0).toLongLong() * 1024;
        }
        return -1;
    };
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    const bool canReset = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
    reset.close();
    const qint64 before = status("VmRSS:");
    work();
    const qint64 peak = status("VmHWM:");
    if (!canReset || before < 0 || peak < 0)
        return std::nullopt;
    return peak - before;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A HiDPI laptop screen's worth of detail (2880 x 1800): bands of colour,
// lines of "text" and a little grain, so encoding it costs what encoding a
// real screen does.
QImage busyScreen()
{
    QImage image(2880, 1800, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const bool text = (y / 6) % 4 != 3;
        for (int x = 0; x < image.width(); ++x) {
            const int band = (x / 240 + y / 135) % 7;
            const int grain = int(random.bounded(4));
            const int ink = text && ((x / 3 + y / 2) % 11 < 4) ? 160 : 0;
            line[x] = qRgb((band * 36 + grain) & 0xff, (y / 9 + grain + ink) & 0xff, (x / 15 + grain - ink) & 0xff);
        }
    }
    return image;
}

// Limits the size of files this process may write (a full disk, also for
// root, who ignores folder permissions); lifted again on destruction.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        struct rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    struct rlimit m_old;
};

} // namespace

class TestCaptureOutputs : public QObject
{
    Q_OBJECT

private slots:
    void copy_data()
    {
        QTest::addColumn<bool>("withCapture");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QString>("status");
        QTest::newRow("nothing to copy") << false << false << QStringLiteral("No screenshot to copy yet.");
        QTest::newRow("copied") << true << false << QStringLiteral("Copied screenshot to clipboard.");
        QTest::newRow("clipboard refuses")
            << true << true << QStringLiteral("Copy failed: The clipboard did not accept the image.");
    }
    void copy()
    {
        QFETCH(bool, withCapture);
        QFETCH(bool, refuse);
        QFETCH(QString, status);
        OutputsFixture f;
        if (withCapture)
            f.capture();
        f.pasteboard.refuseWrites = refuse;
        EditorState state(nullptr);
        state.setSelectedPreset(BackdropPreset::plain(QStringLiteral("Test"), Qt::white));
        state.setPadding(20);

        f.store->copyCurrentImage(&state);
        QCOMPARE(f.store->status(), status);
        QCOMPARE(f.pasteboard.writes, withCapture ? 1 : 0);
        const QImage *copied = std::get_if<QImage>(&f.pasteboard.content);
        QCOMPARE(copied != nullptr, withCapture && !refuse);
        if (copied) {
            // The rendered export, not the bare capture.
            const Picture rendered = f.store->renderedImage(&state, {});
            QCOMPARE(copied->size(), rendered.pixelSize());
            QCOMPARE(copied->size(), f.store->currentImage().pixelSize() + QSize(40, 40));
        }
    }

    // An export whose picture would pass the pixel limit, or need more
    // memory than is free, is refused before anything is drawn or asked:
    // the status says why, nothing reaches the clipboard, a pin window or a
    // dialog, and the process's memory does not grow by the picture.
    void exportOverTheLimit_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QSize>("capture");
        QTest::addColumn<double>("padding");
        QTest::addColumn<double>("exportSize");
        QTest::addColumn<qint64>("freeMemory");
        QTest::addColumn<QString>("status");
        const QString over = QStringLiteral("The picture would be %1, over the limit of 250 megapixels.");
        QTest::newRow("copy") << "copy" << QSize(1000, 1000) << 7500.0 << 100.0 << qint64(-1)
            << QStringLiteral("Copy failed: ") + over.arg("16000 × 16000 pixels (256 megapixels)");
        QTest::newRow("pin") << "pin" << QSize(1000, 1000) << 7500.0 << 100.0 << qint64(-1)
            << QStringLiteral("Pin failed: ") + over.arg("16000 × 16000 pixels (256 megapixels)");
        QTest::newRow("save at 200 %") << "save" << QSize(1000, 1000) << 5000.0 << 200.0 << qint64(-1)
            << QStringLiteral("Save failed: ") + over.arg("22000 × 22000 pixels (484 megapixels)");
        QTest::newRow("save short of memory") << "save" << QSize(2000, 1000) << 20.0 << 100.0 << qint64(4 << 20)
            << QStringLiteral("Save failed: The picture would need 17 MB of memory; this computer has 4 MB free.");
        QTest::newRow("copy short of memory") << "copy" << QSize(2000, 1000) << 20.0 << 100.0 << qint64(4 << 20)
            << QStringLiteral("Copy failed: The picture would need 17 MB of memory; this computer has 4 MB free.");
    }
    void exportOverTheLimit()
    {
        QFETCH(QString, action);
        QFETCH(QSize, capture);
        QFETCH(double, padding);
        QFETCH(double, exportSize);
        QFETCH(qint64, freeMemory);
        QFETCH(QString, status);
        OutputsFixture f;
        f.freeMemory = freeMemory;
        QImage bitmap(capture, QImage::Format_RGB32);
        bitmap.fill(Qt::darkCyan);
        f.store->restore(ClipboardHistoryItem(QStringLiteral("capture"), QDateTime::currentDateTime(), QImage(),
                                              ClipboardHistoryPayload::fromImage(bitmap)));
        QCOMPARE(f.store->currentImage().pixelSize(), capture);
        EditorState state(nullptr);
        state.setSelectedPreset(BackdropPreset::plain(QStringLiteral("Test"), Qt::white));
        state.setPadding(padding);
        state.setExportSize(exportSize);
        f.dialogs.saveAnswers = {QDir(f.output.path()).filePath(QStringLiteral("big.png"))};

        const std::optional<qint64> growth = peakGrowth([&] {
            if (action == "copy")
                f.store->copyCurrentImage(&state);
            else if (action == "pin")
                f.store->pinCurrentImage(&state);
            else
                f.store->saveCurrentImage(ExportFormat::png, &state);
        });
        QCOMPARE(f.store->status(), status);
        QCOMPARE(f.pasteboard.writes, 0);
        QVERIFY(f.pins.made().isEmpty());
        QVERIFY(f.store->pinnedImages().isEmpty());
        QVERIFY(f.dialogs.saveRequests.isEmpty());
        QVERIFY(entries(f.output.path()).isEmpty());
        if (growth)
            QVERIFY2(*growth < (8 << 20), qPrintable(QStringLiteral("grew by %1 bytes").arg(*growth)));
    }

    void pin()
    {
        OutputsFixture f;
        f.store->pinCurrentImage(nullptr);
        QCOMPARE(f.store->status(), QStringLiteral("No screenshot to pin yet."));
        QVERIFY(f.pins.made().isEmpty());
        QVERIFY(f.store->pinnedImages().isEmpty());

        f.capture();
        f.store->pinCurrentImage(nullptr);
        f.store->pinCurrentImage(nullptr);
        QCOMPARE(f.store->status(), QStringLiteral("Pinned screenshot above other windows."));
        QCOMPARE(f.pins.made().size(), 2);
        QCOMPARE(f.store->pinnedImages().size(), 2);
        for (const auto &record : f.pins.made()) {
            QCOMPARE(record.presented, 1);
            QVERIFY(!record.destroyed);
            QVERIFY(record.image.isSameObject(f.store->currentImage()));
        }
    }

    // A pin the user closes gives back its picture and, on the next turn,
    // its window; the open pins keep theirs. A second close report of the
    // same pin changes nothing.
    void closedPinsLetGo_data()
    {
        QTest::addColumn<QList<int>>("closes"); // pins closed, in this order
        QTest::addColumn<QList<int>>("open");   // pins still open afterwards
        QTest::newRow("the middle one") << QList<int>{1} << QList<int>{0, 2};
        QTest::newRow("the first one") << QList<int>{0} << QList<int>{1, 2};
        QTest::newRow("the last one, twice") << QList<int>{2, 2} << QList<int>{0, 1};
        QTest::newRow("all, last first") << QList<int>{2, 0, 1} << QList<int>{};
    }
    void closedPinsLetGo()
    {
        QFETCH(QList<int>, closes);
        QFETCH(QList<int>, open);
        OutputsFixture f;
        for (const QColor color : {Qt::red, Qt::green, Qt::blue}) {
            QImage bitmap(64, 48, QImage::Format_RGB32);
            bitmap.fill(color);
            f.capture(bitmap);
            f.store->pinCurrentImage(nullptr);
        }
        QCOMPARE(f.pins.made().size(), 3);
        f.scheduler.runAll();

        for (const int index : closes)
            f.pins.close(index);
        const QList<Picture> &pinned = f.store->pinnedImages();
        QCOMPARE(pinned.size(), open.size());
        for (qsizetype i = 0; i < open.size(); ++i)
            QVERIFY(pinned.at(i).isSameObject(f.pins.made().at(open.at(i)).image));
        // Not inside its own close: the window goes on the next turn.
        for (const int index : closes)
            QVERIFY(!f.pins.made().at(index).destroyed);
        f.scheduler.runAll();
        for (int index = 0; index < 3; ++index)
            QCOMPARE(f.pins.made().at(index).destroyed, !open.contains(index));
        QCOMPARE(f.store->status(), QStringLiteral("Pinned screenshot above other windows."));

        // A new pin after the closes is kept like the others.
        f.store->pinCurrentImage(nullptr);
        QCOMPARE(f.store->pinnedImages().size(), open.size() + 1);
        f.pins.close(3);
        f.scheduler.runAll();
        QVERIFY(f.pins.made().at(3).destroyed);
        QCOMPARE(f.store->pinnedImages().size(), open.size());
    }

    // A failed crop leaves the very same picture, so the canvas keeps its
    // annotations; a crop changes the picture and its inset colour, not the
    // capture's file.
    void crop()
    {
        OutputsFixture f;
        f.store->cropCurrentImage(QRectF(0.1, 0.1, 0.5, 0.5));
        QCOMPARE(f.store->status(), QStringLiteral("Crop failed. Try a larger selection."));
        QVERIFY(f.store->currentImage().isNull());

        f.capture();
        const Picture before = f.store->currentImage();
        const QUrl url = f.store->currentURL();
        const QColor inset = f.store->currentInsetColor();
        QSignalSpy imageChanges(f.store.get(), &CaptureStore::currentImageChanged);
        f.store->cropCurrentImage(QRectF(2, 2, 0.1, 0.1));
        QCOMPARE(f.store->status(), QStringLiteral("Crop failed. Try a larger selection."));
        QVERIFY(f.store->currentImage().isSameObject(before));
        QCOMPARE(f.store->currentInsetColor(), inset);
        QCOMPARE(imageChanges.count(), 0);

        // The sample's lower-left corner: dark background only.
        f.store->cropCurrentImage(QRectF(0, 0.9, 0.1, 0.1));
        QCOMPARE(f.store->status(), QStringLiteral("Cropped screenshot."));
        QCOMPARE(f.store->currentImage().pixelSize(), QSize(144, 92));
        QCOMPARE(f.store->currentInsetColor(), ImageProcessing::averageEdgeColor(f.store->currentImage()));
        QVERIFY(f.store->currentInsetColor() != inset);
        QCOMPARE(f.store->currentURL(), url);
    }

    void exportSize_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("factor");
        QTest::newRow("100") << 100.0 << 1.0;
        QTest::newRow("100.9: within 1 %") << 100.9 << 1.0;
        QTest::newRow("99.1: within 1 %") << 99.1 << 1.0;
        QTest::newRow("101.5") << 101.5 << 1.015;
        QTest::newRow("10: at least a quarter") << 10.0 << 0.25;
        QTest::newRow("400: at most double") << 400.0 << 2.0;
        QTest::newRow("50") << 50.0 << 0.5;
    }
    void exportSize()
    {
        QFETCH(double, percent);
        QFETCH(double, factor);
        QImage bitmap(400, 200, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::red);
        const Picture image(bitmap, QSizeF(200, 100));
        const Picture result = CaptureStore::scaled(image, percent);
        QCOMPARE(result.isSameObject(image), factor == 1.0);
        QCOMPARE(result.size(), QSizeF(200 * factor, 100 * factor));
        QCOMPARE(result.pixelSize(), QSize(qRound(400 * factor), qRound(200 * factor)));
    }

    void fileExtension_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("extension");
        QTest::newRow("png") << ExportFormat::png << QStringLiteral("png");
        QTest::newRow("jpeg") << ExportFormat::jpeg << QStringLiteral("jpg");
        QTest::newRow("tiff") << ExportFormat::tiff << QStringLiteral("tiff");
        QTest::newRow("mp4") << ExportFormat::mp4 << QStringLiteral("mp4");
        QTest::newRow("velmorax") << ExportFormat::velmorax << QStringLiteral("velmorax");
    }
    void fileExtension()
    {
        QFETCH(ExportFormat, format);
        QFETCH(QString, extension);
        QCOMPARE(CaptureStore::fileExtension(format), extension);
    }

    void saveWithoutCaptureAsksNothing()
    {
        OutputsFixture f;
        f.store->saveCurrentImage(ExportFormat::png, nullptr);
        QCOMPARE(f.store->status(), QStringLiteral("No screenshot to save yet."));
        QVERIFY(f.dialogs.saveRequests.isEmpty());
    }

    // The dialog proposes the name and offers the types, the chosen
    // format's own type selected; cancelling it changes nothing.
    void cancelKeepsTheStatus_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QString>("selected");
        const QString png = QStringLiteral("PNG image (*.png)");
        const QString jpeg = QStringLiteral("JPEG image (*.jpg *.jpeg)");
        const QString tiff = QStringLiteral("TIFF image (*.tiff *.tif)");
        const QString own = QStringLiteral("Velmorax image (*.velmorax)");
        const QString movie = QStringLiteral("MPEG-4 movie (*.mp4)");
        const QStringList bitmaps{png, jpeg, tiff};
        QTest::newRow("png") << ExportFormat::png << QStringLiteral("Velmorax-2025-03-07-09-05-02.png") << bitmaps
                             << png;
        QTest::newRow("jpeg") << ExportFormat::jpeg << QStringLiteral("Velmorax-2025-03-07-09-05-02.jpg") << bitmaps
                              << jpeg;
        QTest::newRow("tiff") << ExportFormat::tiff << QStringLiteral("Velmorax-2025-03-07-09-05-02.tiff") << bitmaps
                              << tiff;
        QTest::newRow("velmorax") << ExportFormat::velmorax << QStringLiteral("Velmorax-2025-03-07-09-05-02.velmorax")
                                  << (bitmaps + QStringList{own}) << own;
        QTest::newRow("mp4") << ExportFormat::mp4 << QStringLiteral("Velmorax-2025-03-07-09-05-02.mp4")
                             << QStringList{movie} << movie;
    }
    void cancelKeepsTheStatus()
    {
        QFETCH(ExportFormat, format);
        QFETCH(QString, name);
        QFETCH(QStringList, filters);
        QFETCH(QString, selected);
        OutputsFixture f;
        f.capture();
        f.store->setStatus(QStringLiteral("Before the save."));
        f.store->saveCurrentImage(format, nullptr);
        QCOMPARE(f.store->status(), QStringLiteral("Before the save."));
        QCOMPARE(f.dialogs.saveRequests.size(), 1);
        QCOMPARE(f.dialogs.saveRequests.first().title, QStringLiteral("Save Velmorax"));
        QCOMPARE(f.dialogs.saveRequests.first().proposedName, name);
        QCOMPARE(f.dialogs.saveRequests.first().nameFilters, filters);
        QCOMPARE(f.dialogs.saveRequests.first().selectedFilter, selected);
        QVERIFY(f.dialogs.busyChanges.isEmpty());
    }

    // The first dialog of a run opens in the Pictures folder (home when there
    // is none), later ones where the last chosen file went; never in the
    // working folder.
    void saveDialogOpensInPicturesThenTheLastFolder()
    {
        OutputsFixture f;
        f.capture();
        QTemporaryDir working;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(working.path()));
        const auto opensIn = [&] {
            f.store->saveCurrentImage(ExportFormat::png, nullptr);
            return f.dialogs.saveRequests.last().startFolder;
        };

        QCOMPARE(opensIn(), f.pictures.path());
        // Cancelled: nothing learnt.
        QCOMPARE(opensIn(), f.pictures.path());
        const QString shots = QDir(f.output.path()).filePath(QStringLiteral("shots"));
        QVERIFY(QDir().mkpath(shots));
        f.dialogs.saveAnswers = {QDir(shots).filePath(QStringLiteral("a.png"))};
        f.store->saveCurrentImage(ExportFormat::png, nullptr);
        QTRY_COMPARE(f.store->status(), QStringLiteral("Saved a.png."));
        QCOMPARE(opensIn(), shots);
        // That folder went away: Pictures again; no Pictures folder: home.
        QVERIFY(QDir(shots).removeRecursively());
        QCOMPARE(opensIn(), f.pictures.path());
        QVERIFY(QDir(f.pictures.path()).removeRecursively());
        QCOMPARE(opensIn(), QDir::homePath());
        for (const auto &request : std::as_const(f.dialogs.saveRequests))
            QVERIFY(request.startFolder != working.path());
        QVERIFY(QDir::setCurrent(before));
    }

    // The file's content always matches its name: a PNG, JPEG or TIFF
    // extension decides the encoding, any other name gets the format's
    // extension; bitmap saves take the export size, an MP4 ignores it.
    void savesEachFormat_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("savedName");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QSize>("size");
        const QSize half(720, 460);
        QTest::newRow("png") << ExportFormat::png << "a.png" << "a.png" << QByteArray("png") << half;
        QTest::newRow("jpeg") << ExportFormat::jpeg << "a.jpg" << "a.jpg" << QByteArray("jpeg") << half;
        QTest::newRow("tiff") << ExportFormat::tiff << "a.tiff" << "a.tiff" << QByteArray("tiff") << half;
        QTest::newRow("velmorax is PNG data")
            << ExportFormat::velmorax << "a.velmorax" << "a.velmorax" << QByteArray("png") << half;
        QTest::newRow("typed name without extension gets the format's")
            << ExportFormat::jpeg << "shot" << "shot.jpg" << QByteArray("jpeg") << half;
        QTest::newRow(".jpg typed while PNG is chosen is JPEG")
            << ExportFormat::png << "a.jpg" << "a.jpg" << QByteArray("jpeg") << half;
        QTest::newRow(".jpeg typed while TIFF is chosen is JPEG")
            << ExportFormat::tiff << "a.jpeg" << "a.jpeg" << QByteArray("jpeg") << half;
        QTest::newRow(".PNG typed while JPEG is chosen is PNG")
            << ExportFormat::jpeg << "a.PNG" << "a.PNG" << QByteArray("png") << half;
        QTest::newRow(".tif typed while the own format is chosen is TIFF")
            << ExportFormat::velmorax << "a.tif" << "a.tif" << QByteArray("tiff") << half;
        QTest::newRow("another extension gets the format's")
            << ExportFormat::png << "notes.txt" << "notes.txt.png" << QByteArray("png") << half;
    }
    void savesEachFormat()
    {
        QFETCH(ExportFormat, format);
        QFETCH(QString, fileName);
        QFETCH(QString, savedName);
        QFETCH(QByteArray, encoding);
        QFETCH(QSize, size);
        OutputsFixture f;
        f.capture();
        EditorState state(nullptr);
        state.setExportSize(50);
        state.setExportQuality(40);
        const QString path = QDir(f.output.path()).filePath(fileName);
        f.dialogs.saveAnswers = {path};
        f.store->saveCurrentImage(format, &state);
        QTRY_COMPARE(f.store->status(), QStringLiteral("Saved %1.").arg(savedName));
        QImageReader reader(QDir(f.output.path()).filePath(savedName));
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), encoding);
        QCOMPARE(reader.size(), size);
        QCOMPARE(entries(f.output.path()), QStringList{savedName});
    }

    // A name the save corrects never replaces a file of that name.
    void correctedNameKeepsAnExistingFile()
    {
        OutputsFixture f;
        f.capture();
        const QString existing = QDir(f.output.path()).filePath("notes.txt.png");
        {
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep");
        }
        f.dialogs.saveAnswers = {QDir(f.output.path()).filePath("notes.txt")};
        f.store->saveCurrentImage(ExportFormat::png, nullptr);
        QVERIFY(f.store->status().startsWith("Save failed: "));
        QFile file(existing);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep"));
        QCOMPARE(entries(f.output.path()), QStringList{"notes.txt.png"});
    }

    // Files the user saves (save panel, Downloads, MP4) get the modes the
    // umask gives every new file; the capture cache stays the user's alone.
    void savedFilesFollowTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("expected");
        QTest::newRow("umask 022") << 022 << 0644;
        QTest::newRow("umask 077") << 077 << 0600;
        QTest::newRow("umask 002") << 002 << 0664;
    }
    void savedFilesFollowTheUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, expected);
        const mode_t old = ::umask(mode_t(mask));
        OutputsFixture f;
        f.capture();
        QTemporaryDir downloads;
        f.dialogs.folderAnswers = {downloads.path()};
        const QString still = QDir(f.output.path()).filePath("still.png");
        const QString movie = QDir(f.output.path()).filePath("still.mp4");
        f.dialogs.saveAnswers = {still, movie};
        f.store->saveCurrentImage(ExportFormat::png, nullptr);
        f.store->saveCurrentImage(ExportFormat::mp4, nullptr);
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        std::optional<QString> downloadsResult;
        f.store->saveToDownloads(image, [&](const QString &error) { downloadsResult = error; });
        // The files are made on the export thread, one after another.
        QTRY_VERIFY(downloadsResult);
        ::umask(old);
        QCOMPARE(*downloadsResult, QString());
        const auto mode = [](const QString &path) {
            struct stat info;
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
        };
        QCOMPARE(mode(still), expected);
        QCOMPARE(mode(movie), expected);
        const QStringList saved = entries(downloads.path());
        QCOMPARE(saved.size(), 1);
        QCOMPARE(mode(QDir(downloads.path()).filePath(saved.first())), expected);
        // The capture in the cache: 0600 whatever the umask.
        QCOMPARE(mode(f.store->currentURL().toLocalFile()), 0600);
    }

    void jpegQualityFollowsTheEditor()
    {
        OutputsFixture f;
        f.capture();
        EditorState state(nullptr);
        qint64 sizes[2] = {};
        const double qualities[2] = {40, 100};
        for (int i = 0; i < 2; ++i) {
            state.setExportQuality(qualities[i]);
            const QString path = QDir(f.output.path()).filePath(QStringLiteral("q%1.jpg").arg(i));
            f.dialogs.saveAnswers = {path};
            f.store->saveCurrentImage(ExportFormat::jpeg, &state);
            QTRY_COMPARE(f.store->status(), QStringLiteral("Saved q%1.jpg.").arg(i));
            sizes[i] = QFileInfo(path).size();
        }
        QVERIFY2(sizes[0] > 0 && sizes[0] < sizes[1], qPrintable(QStringLiteral("%1 %2").arg(sizes[0]).arg(sizes[1])));
    }

    void savesTheStillVideo()
    {
        OutputsFixture f;
        f.capture();
        EditorState state(nullptr);
        state.setExportSize(50);
        const QString path = QDir(f.output.path()).filePath(QStringLiteral("clip.mp4"));
        f.dialogs.saveAnswers = {path};
        f.store->saveCurrentImage(ExportFormat::mp4, &state);
        QTRY_COMPARE(f.store->status(), QStringLiteral("Saved clip.mp4."));
        QCOMPARE(f.dialogs.busyChanges, (QList<bool>{true, false}));
        QCOMPARE(entries(f.output.path()), QStringList{QStringLiteral("clip.mp4")});
        QVERIFY(QFileInfo(path).size() > 1000);
    }

    // A save is drawn, encoded and written beside the window: while a large
    // capture with a backdrop and a shadow is saved (a movie of it, or a
    // still at twice its size), the work runs on other threads: the main
    // thread spends less processor time than they do, and writes none of
    // the file. (Processor time and bytes, not how long the window waited,
    // which a busy machine stretches.)
    void saveLeavesTheWindowResponsive_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("mp4") << ExportFormat::mp4 << QStringLiteral("large.mp4");
        QTest::newRow("png at 200 %") << ExportFormat::png << QStringLiteral("large.png");
    }
    void saveLeavesTheWindowResponsive()
    {
        QFETCH(ExportFormat, format);
        QFETCH(QString, fileName);
        OutputsFixture f;
        f.capture(busyScreen());
        EditorState state(nullptr);
        state.setSelectedPreset(BackdropPreset::plain(QStringLiteral("Test"), Qt::white));
        state.setPadding(60);
        state.setShadow(40);
        state.setExportSize(200);
        const QString path = QDir(f.output.path()).filePath(fileName);
        f.dialogs.saveAnswers = {path};

        const testsupport::ThreadShare share;
        f.store->saveCurrentImage(format, &state);
        QTRY_COMPARE_WITH_TIMEOUT(f.store->status(), QStringLiteral("Saved %1.").arg(fileName), 120000);
        qInfo("the save: %s", qPrintable(share.summary()));
        QVERIFY2(share.mainCpuNs() < share.otherCpuNs(), qPrintable(share.summary()));
        QVERIFY2(share.mainWrittenBytes() < 64 * 1024 && share.otherWrittenBytes() >= QFileInfo(path).size(),
                 qPrintable(share.summary()));
        QCOMPARE(f.dialogs.busyChanges, (QList<bool>{true, false}));
        QCOMPARE(entries(f.output.path()), QStringList{fileName});
        if (format != ExportFormat::mp4)
            QCOMPARE(QImageReader(path).size(), QSize(2 * (2880 + 120), 2 * (1800 + 120)));
    }

    // Saves end in the order they were made, whatever each costs: a movie
    // and then a still are told in that order, and of two saves under one
    // name the later one stays. The busy pointer shows from the first to
    // the last.
    void savesEndInTheOrderTheyWereMade()
    {
        OutputsFixture f;
        f.capture();
        EditorState state(nullptr);
        const QString movie = QDir(f.output.path()).filePath(QStringLiteral("first.mp4"));
        const QString still = QDir(f.output.path()).filePath(QStringLiteral("same.png"));
        f.dialogs.saveAnswers = {movie, still, still};
        const QStringList *statuses = f.followStatus();

        f.store->saveCurrentImage(ExportFormat::mp4, &state);
        state.setExportSize(50);
        f.store->saveCurrentImage(ExportFormat::png, &state);
        state.setExportSize(100);
        f.store->saveCurrentImage(ExportFormat::png, &state);
        QTRY_COMPARE(f.dialogs.busyChanges, (QList<bool>{true, false}));
        QCOMPARE(*statuses, (QStringList{QStringLiteral("Saved first.mp4."), QStringLiteral("Saved same.png.")}));
        QCOMPARE(QImageReader(still).size(), f.store->currentImage().pixelSize());
        QCOMPARE(entries(f.output.path()), (QStringList{QStringLiteral("first.mp4"), QStringLiteral("same.png")}));
    }

    // The file holds the picture as it was when Save was pressed: the
    // editor's look, its annotations and the capture changed while the
    // save waits for its turn do not reach it.
    void saveHoldsThePictureOfThePress()
    {
        OutputsFixture f;
        f.capture(busyScreen());
        EditorState state(nullptr);
        state.setSelectedPreset(BackdropPreset::plain(QStringLiteral("Test"), Qt::white));
        state.setPadding(20);
        const QString movie = QDir(f.output.path()).filePath(QStringLiteral("before.mp4"));
        const QString still = QDir(f.output.path()).filePath(QStringLiteral("pressed.png"));
        f.dialogs.saveAnswers = {movie, still};
        // The movie keeps the export thread busy while the editor changes.
        f.store->saveCurrentImage(ExportFormat::mp4, nullptr);
        f.store->saveCurrentImage(ExportFormat::png, &state);
        state.setPadding(200);
        state.setSelectedPreset(BackdropPreset::plain(QStringLiteral("Other"), Qt::black));
        state.appendAnnotation(AnnotationElement(AnnotationTool::filledRectangle, QRectF(0, 0, 1, 1), std::nullopt, 4));
        f.capture();
        QTRY_COMPARE_WITH_TIMEOUT(f.store->status(), QStringLiteral("Saved pressed.png."), 60000);
        const QImage saved(still);
        QCOMPARE(saved.size(), QSize(2880 + 40, 1800 + 40));
        QCOMPARE(saved.pixelColor(5, 5), QColor(Qt::white));
        const QImage screen = busyScreen();
        QCOMPARE(saved.pixel(20 + 1000, 20 + 700), screen.pixel(1000, 700));
    }

    // Quitting while a save is written: the file is finished first, and
    // nothing is left of the work beside it.
    void quittingFinishesTheSave()
    {
        auto f = std::make_unique<OutputsFixture>();
        f->capture(busyScreen());
        const QString movie = QDir(f->output.path()).filePath(QStringLiteral("last.mp4"));
        f->dialogs.saveAnswers = {movie};
        f->store->saveCurrentImage(ExportFormat::mp4, nullptr);
        f->store.reset();
        QCOMPARE(entries(f->output.path()), QStringList{QStringLiteral("last.mp4")});
        QVERIFY(QFileInfo(movie).size() > 1000);
    }

    // A write that fails (here the disk is full) reports it, leaves no file
    // of ours and keeps the file that was there.
    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::newRow("png") << ExportFormat::png;
        QTest::newRow("mp4") << ExportFormat::mp4;
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(ExportFormat, format);
        OutputsFixture f;
        f.capture();
        const QString path = QDir(f.output.path()).filePath(QStringLiteral("kept.") + CaptureStore::fileExtension(format));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the earlier save");
        }
        f.dialogs.saveAnswers = {path};
        {
            const FileSizeLimit limit(200);
            f.store->saveCurrentImage(format, nullptr);
            QTRY_VERIFY(f.store->status().startsWith(QStringLiteral("Save")));
        }
        QVERIFY2(f.store->status().startsWith(QStringLiteral("Save failed: ")), qPrintable(f.store->status()));
        QVERIFY(f.store->status().size() > QStringLiteral("Save failed: ").size());
        QCOMPARE(entries(f.output.path()), QStringList{QFileInfo(path).fileName()});
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the earlier save"));
    }

    void readOnlyFolderFails()
    {
        if (::geteuid() == 0)
            QSKIP("folder permissions do not bind root; failedSaveKeepsTheOldFile covers the failure");
        OutputsFixture f;
        f.capture();
        const QString path = QDir(f.output.path()).filePath(QStringLiteral("x.png"));
        QVERIFY(QFile::setPermissions(f.output.path(), QFile::ReadOwner | QFile::ExeOwner));
        f.dialogs.saveAnswers = {path};
        f.store->saveCurrentImage(ExportFormat::png, nullptr);
        QTRY_VERIFY(f.store->status().startsWith(QStringLiteral("Save")));
        QFile::setPermissions(f.output.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(f.store->status().startsWith(QStringLiteral("Save failed: ")));
        QVERIFY(entries(f.output.path()).isEmpty());
    }

    // Two quick saves in the same second make two files; the folder is asked
    // for once.
    void downloadsSaves()
    {
        OutputsFixture f;
        QTemporaryDir downloads;
        f.dialogs.folderAnswers = {downloads.path()};
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QStringList errors;
        const auto note = [&errors](const QString &error) { errors << error; };
        f.store->saveToDownloads(image, note);
        f.store->saveToDownloads(image, note);
        QTRY_COMPARE(errors, (QStringList{QString(), QString()}));
        QCOMPARE(f.dialogs.folderRequests.size(), 1);
        QCOMPARE(entries(downloads.path()), (QStringList{QStringLiteral("Velmorax-2025-03-07-09-05-02-2.png"),
                                                         QStringLiteral("Velmorax-2025-03-07-09-05-02.png")}));
        for (const QString &name : entries(downloads.path()))
            QCOMPARE(QImage(QDir(downloads.path()).filePath(name)).size(), QSize(64, 48));
    }

    void downloadsRefused()
    {
        OutputsFixture f;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::white);
        QStringList errors;
        f.store->saveToDownloads(image, [&errors](const QString &error) { errors << error; });
        QCOMPARE(errors, QStringList{QStringLiteral("Downloads access was not granted.")});
        QVERIFY(!f.settingsStore.contains(DownloadsAccessStore::bookmarkKey()));
    }
};

QTEST_MAIN(TestCaptureOutputs)
#include "tst_capture_outputs.moc"
