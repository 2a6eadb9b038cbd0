// Captures and saves onto a full disk: a small tmpfs mounted for the test and
// filled up. The status names the reason the system gave, nothing partial is
// left behind and a file that was there stays as it was.
#include "capture/CaptureStore.h"
#include "platform/Clock.h"

#include "support/FakeScreenGrabber.h"
#include "support/FakeScreenInfo.h"
#include "support/FakeScreenshotTool.h"
#include "support/ManualScheduler.h"
#include "support/ScriptedSaveDialogs.h"
#include "support/SmallFilesystem.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(ExportFormat)

namespace {

// A picture that does not compress: larger as a PNG than what is left.
QImage noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("filler"));
    return names;
}

} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_disk = std::make_unique<SmallFilesystem>(512);
        if (!m_disk->isMounted())
            QSKIP(qPrintable(m_disk->error()));
        m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2)).toUTC());
        m_screens.screenList = {FakeScreenInfo::screen(QRectF(0, 0, 1280, 800), 24, 0, QStringLiteral("FAKE-1"))};
        m_screens.pointerLocation = QPointF(100, 100);
        m_grabber.image = noise(640, 400);
        // The screenshot program writes the capture file itself, and ends
        // well even when the disk took none or part of it.
        m_tool.image = noise(640, 400);
        CaptureStore::Services services;
        services.screenGrabber = &m_grabber;
        services.screenshotTool = &m_tool;
        services.scheduler = &m_scheduler;
        services.screenInfo = &m_screens;
        services.clock = m_clock.get();
        services.cacheRoot = m_disk->path() + QStringLiteral("/cache");
        services.hideWindows = [] {};
        services.saveDialogs = &m_dialogs;
        m_store = std::make_unique<CaptureStore>(services);
        QVERIFY(QDir().mkpath(captureFolder()));
    }

    void cleanup()
    {
        m_store.reset();
        m_disk.reset();
    }

    // A full-screen grab and a simulated capture: the capture fails with the
    // system's reason, and no capture file or temporary file is left. A disk
    // with a little room left takes the start of the file and refuses the
    // rest, which tells no reason of its own.
    void captureOntoFullDisk_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("roomLeft");
        QTest::addColumn<QString>("status");
        const QString captureFailed = QStringLiteral("Capture failed: No space left on device");
        const QString simulatedFailed = QStringLiteral("Simulated capture failed: No space left on device");
        for (const qint64 room : {qint64(0), qint64(64 * 1024)}) {
            const QString left = room == 0 ? QStringLiteral(", full disk") : QStringLiteral(", 64 KiB left");
            QTest::newRow(qPrintable("full screen" + left)) << "full screen" << room << captureFailed;
            QTest::newRow(qPrintable("area, by the screenshot program" + left)) << "area" << room << captureFailed;
            QTest::newRow(qPrintable("simulated" + left)) << "simulated" << room << simulatedFailed;
        }
    }

    void captureOntoFullDisk()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, roomLeft);
        QFETCH(QString, status);
        QVERIFY(m_disk->fill(roomLeft));
        if (kind == QLatin1String("simulated")) {
            m_store->simulateCapture();
        } else {
            m_store->capture(kind == QLatin1String("area") ? CaptureMode::area : CaptureMode::fullscreen);
            m_scheduler.advance(200);
        }
        QTRY_COMPARE(m_store->status(), status);
        QVERIFY(m_store->history().isEmpty());
        QVERIFY(m_store->currentImage().isNull());
        QCOMPARE(entries(captureFolder()), QStringList());
    }

    // A save over an earlier file: the earlier file stays whole.
    void saveOntoFullDisk_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<qint64>("roomLeft");
        for (const qint64 room : {qint64(0), qint64(64 * 1024)}) {
            const QString left = room == 0 ? QStringLiteral(", full disk") : QStringLiteral(", 64 KiB left");
            QTest::newRow(qPrintable("png" + left)) << ExportFormat::png << room;
            QTest::newRow(qPrintable("jpeg" + left)) << ExportFormat::jpeg << room;
            QTest::newRow(qPrintable("tiff" + left)) << ExportFormat::tiff << room;
        }
    }

    void saveOntoFullDisk()
    {
        QFETCH(ExportFormat, format);
        QFETCH(qint64, roomLeft);
        m_store->simulateCapture();
        m_scheduler.runAll();
        QVERIFY(!m_store->currentImage().isNull());

        const QString folder = m_disk->path() + QStringLiteral("/saved");
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/kept.") + CaptureStore::fileExtension(format);
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the earlier save");
        }
        QVERIFY(m_disk->fill(roomLeft));
        m_dialogs.saveAnswers = {path};
        m_store->saveCurrentImage(format, nullptr);
        QTRY_COMPARE(m_store->status(), QStringLiteral("Save failed: No space left on device"));
        QCOMPARE(entries(folder), QStringList{QStringLiteral("kept.") + CaptureStore::fileExtension(format)});
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the earlier save"));
    }

private:
    QString captureFolder() const { return m_disk->path() + QStringLiteral("/cache/Velmorax"); }

    std::unique_ptr<SmallFilesystem> m_disk;
    std::unique_ptr<ManualClock> m_clock;
    ManualScheduler m_scheduler;
    FakeScreenInfo m_screens;
    FakeScreenGrabber m_grabber;
    FakeScreenshotTool m_tool;
    ScriptedSaveDialogs m_dialogs;
    std::unique_ptr<CaptureStore> m_store;
};

QTEST_MAIN(TestFullDisk)
#include "tst_full_disk.moc"
