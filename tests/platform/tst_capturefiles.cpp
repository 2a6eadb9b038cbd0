// The capture's file-side platform pieces: the screenshot tool's process
// handling (against small shell scripts standing in for maim, whose messages
// stay off the terminal), the PNG writer (read back by Qt's own reader) and
// the confirmation sound player.
#include "platform/LibraryLog.h"
#include "platform/MaimScreenshotTool.h"
#include "platform/media/MediaSoundPlayer.h"
#include "platform/PngWriter.h"
#include "support/StandardErrorCapture.h"
#include "support/TestSupport.h"

#include <QAudioDevice>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

// Registered so these enums can serve as QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(SystemScreenshotTool::Selection)
Q_DECLARE_METATYPE(SystemScreenshotTool::Result::Outcome)

namespace {

// A device that takes `capacity` bytes and then refuses, like a full disk.
class FullDevice : public QIODevice
{
public:
    explicit FullDevice(qint64 capacity)
        : m_capacity(capacity)
    {
        // Opens itself write-only, so the writer can use it without opening it first.
        open(QIODevice::WriteOnly);
    }

protected:
    // Write-only: every read reports failure.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        // A write that would pass capacity fails as a whole. For example, with capacity 300, a
        // 200-byte write succeeds and a following 150-byte one fails. The failure carries the
        // error text that pngFailures expects to see passed up.
        if (m_written + length > m_capacity) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_written += length;
        return length;
    }

private:
    qint64 m_capacity;
    qint64 m_written = 0;
};

// Colours that differ in every channel from pixel to pixel, so a swapped
// channel or a shifted row shows.
QImage pattern(QSize size, QImage::Format format, bool translucent)
{
    // Built in ARGB32 and then converted, so every format starts from the same pixels; formats
    // without alpha drop it in the conversion.
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Opaque images use 255 everywhere; translucent ones vary alpha across pixels, for
            // example pixel (1,1) gets (37 + 11) % 256 = 48.
            const int alpha = translucent ? (x * 37 + y * 11) % 256 : 255;
            // For example, pixel (1,2) gets red 7 + 2 = 9, green 1 + 10 = 11 and blue 3 + 26 = 29,
            // so neighbouring pixels differ in every channel.
            image.setPixel(x, y, qRgba((x * 7 + y) % 256, (x + y * 5) % 256, (x * 3 + y * 13) % 256, alpha));
        }
    }
    return image.convertToFormat(format);
}

// The lines of the libraries' debug category while collectLibraryLine is
// the message handler.
QStringList libraryLines;

void collectLibraryLine(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Keeps only debug lines of the libraries' category, matched by name with qstrcmp because
    // context.category is a C string.
    if (type == QtDebugMsg && qstrcmp(context.category, LibraryLog::categoryName) == 0)
        libraryLines.append(text);
}

QString writeScript(const QTemporaryDir &dir, const QString &name, const QString &body)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The body follows a /bin/sh shebang line; a failed open returns an empty path, which callers
    // check with isEmpty.
    file.write("#!/bin/sh\n" + body.toUtf8() + "\n");
    file.close();
    // Owner read, write and execute, so the script can be run directly as the tool's program.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// The sound the build writes into the runtime folder's resources.
QUrl bundledSound()
{
    return QUrl::fromLocalFile(testsupport::runtimeDir()
                               + QStringLiteral("/resources/Sounds/screenshot-confirmation.mp3"));
}

} // namespace

class TestCaptureFiles : public QObject
{
    Q_OBJECT

private slots:
    void toolArguments_data();
    void toolArguments();
    void toolOutcome_data();
    void toolOutcome();
    void toolThatCannotStart_data();
    void toolThatCannotStart();

    void pngRoundTrip_data();
    void pngRoundTrip();
    void pngOfTheDesktop();
    void pngFailures();

    void soundLookedUpUntilFound();
    void soundWithoutDeviceIsSilent();
    void replayStartsFromTheBeginning();

private:
    // One temporary directory shared by all test functions and data rows, removed when the test
    // object is destroyed.
    QTemporaryDir m_dir;
};

void TestCaptureFiles::toolArguments_data()
{
    QTest::addColumn<SystemScreenshotTool::Selection>("selection");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");
    using S = SystemScreenshotTool::Selection;
    const QString shot = m_dir.filePath(QStringLiteral("Velmorax-Area-2026-01-02-03-04-05.png"));
    QTest::newRow("area") << S::area << QRect() << shot
                          << QStringList{"-s", "-u", "-o", "-q", shot};
    QTest::newRow("window") << S::window << QRect() << shot
                            << QStringList{"-s", "-u", "-o", "-q", "-t", "9999999", shot};
    // The rectangle is ignored for other, so only -u and the path are passed, the same as for
    // screen with a null rectangle.
    QTest::newRow("other") << S::other << QRect(0, 0, 800, 600) << shot << QStringList{"-u", shot};
    // A screen rectangle becomes -g WxH+X+Y, so QRect(1920, 0, 2560, 1440) gives 2560x1440+1920+0.
    QTest::newRow("screen") << S::screen << QRect(1920, 0, 2560, 1440) << shot
                            << QStringList{"-u", "-g", "2560x1440+1920+0", shot};
    QTest::newRow("screen without a rectangle: the whole X screen")
        << S::screen << QRect() << shot << QStringList{"-u", shot};
    const QString spaced = m_dir.filePath(QStringLiteral("a folder/with spaces; and $(quotes).png"));
    // The path must arrive as a single argument, neither split at spaces nor expanded by a shell.
    QTest::newRow("a path with spaces and shell characters stays one argument")
        << S::area << QRect() << spaced << QStringList{"-s", "-u", "-o", "-q", spaced};
    // A relative path starting with '-' is made absolute against the current directory, so the
    // tool cannot take it for an option.
    QTest::newRow("a relative path that looks like an option becomes absolute")
        << S::other << QRect() << QStringLiteral("-x.png")
        << QStringList{"-u", QDir::current().absoluteFilePath(QStringLiteral("-x.png"))};
}

void TestCaptureFiles::toolArguments()
{
    QFETCH(SystemScreenshotTool::Selection, selection);
    QFETCH(QRect, geometry);
    QFETCH(QString, path);
    QFETCH(QStringList, expected);
    // The stand-in writes each argument it receives on a line of its own.
    const QString record = m_dir.filePath(QStringLiteral("arguments.txt"));
    // Removed first so a record left by an earlier row cannot satisfy this one.
    QFile::remove(record);
    const QString tool = writeScript(m_dir, QStringLiteral("recorder"),
                                     QStringLiteral("printf '%s\\n' \"$@\" > '%1'").arg(record));
    QVERIFY(!tool.isEmpty());

    const SystemScreenshotTool::Result result = MaimScreenshotTool(tool).run(selection, geometry, path);
    QCOMPARE(result.outcome, SystemScreenshotTool::Result::Outcome::exited);
    QCOMPARE(result.exitCode, 0);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after the final newline.
    QCOMPARE(QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts), expected);
}

void TestCaptureFiles::toolOutcome_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<SystemScreenshotTool::Result::Outcome>("outcome");
    QTest::addColumn<int>("exitCode");
    // What the tool printed, as lines of the libraries' debug category.
    QTest::addColumn<QStringList>("logged");
    using O = SystemScreenshotTool::Result::Outcome;
    // None of these scripts writes the output file; exit codes must come back exactly as the
    // script gave them.
    QTest::newRow("exit 0 without writing a file") << QStringLiteral("exit 0") << O::exited << 0 << QStringList();
    QTest::newRow("exit 1 (cancelled pick)") << QStringLiteral("exit 1") << O::exited << 1 << QStringList();
    QTest::newRow("a cancelled pick's message on stderr")
        << QStringLiteral("echo 'Selection was cancelled by keystroke or right-click.' >&2; exit 1") << O::exited << 1
        << QStringList{QStringLiteral("outcome: Selection was cancelled by keystroke or right-click.")};
    QTest::newRow("another status") << QStringLiteral("exit 7") << O::exited << 7 << QStringList();
    // Death by a signal counts as crashed, and the exit code is not compared for it.
    QTest::newRow("killed by a signal") << QStringLiteral("kill -SEGV $$") << O::crashed << 0 << QStringList();
    // maim's pick when another client holds the pointer.
    QTest::newRow("the tool's last words as it aborts")
        << QStringLiteral("echo \"terminate called after throwing an instance of 'std::runtime_error'\" >&2\n"
                          "echo \"  what():  Couldn't grab the mouse after 10 tries.\" >&2\n"
                          "kill -ABRT $$")
        << O::crashed << 0
        << QStringList{QStringLiteral("outcome: terminate called after throwing an instance of 'std::runtime_error'"),
                       QStringLiteral("outcome:   what():  Couldn't grab the mouse after 10 tries.")};
    // Output without a trailing newline still becomes a logged line when the process dies.
    QTest::newRow("a line on standard output, then one cut short by a crash")
        << QStringLiteral("echo 'to standard output'; printf 'cut short' >&2; kill -SEGV $$") << O::crashed << 0
        << QStringList{QStringLiteral("outcome: to standard output"), QStringLiteral("outcome: cut short")};
}

void TestCaptureFiles::toolOutcome()
{
    QFETCH(QString, body);
    QFETCH(SystemScreenshotTool::Result::Outcome, outcome);
    QFETCH(int, exitCode);
    QFETCH(QStringList, logged);
    const QString tool = writeScript(m_dir, QStringLiteral("outcome"), body);
    const QString path = m_dir.filePath(QStringLiteral("never-written.png"));

    // Turns on the libraries' debug category so its lines reach collectLibraryLine; the rules are
    // reset afterwards so later tests see the default filtering.
    QLoggingCategory::setFilterRules(QStringLiteral("velmorax.libraries.debug=true"));
    libraryLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectLibraryLine);
    SystemScreenshotTool::Result result;
    QByteArray terminal;
    {
        // Catches whatever reaches standard error within this block, so a tool message that leaks
        // to the terminal fails the check below.
        testsupport::StandardErrorCapture capture;
        QVERIFY(capture.capturing());
        result = MaimScreenshotTool(tool).run(SystemScreenshotTool::Selection::area, QRect(), path);
        terminal = capture.text();
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    QCOMPARE(result.outcome, outcome);
    if (outcome == SystemScreenshotTool::Result::Outcome::exited)
        QCOMPARE(result.exitCode, exitCode);
    QVERIFY(!QFile::exists(path));
    // On failure, QVERIFY2 shows what reached the terminal.
    QVERIFY2(terminal.isEmpty(), terminal.constData());
    QCOMPARE(libraryLines, logged);
}

void TestCaptureFiles::toolThatCannotStart_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("createPlainFile");
    // One program does not exist, the other is a file without execute permission; both must fail
    // to start.
    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("no-such-tool")) << false;
    QTest::newRow("not executable") << m_dir.filePath(QStringLiteral("plain-file")) << true;
}

void TestCaptureFiles::toolThatCannotStart()
{
    QFETCH(QString, program);
    QFETCH(bool, createPlainFile);
    if (createPlainFile) {
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // No setPermissions call follows, so the file stays non-executable despite its shebang
        // line.
        file.write("#!/bin/sh\nexit 0\n");
    }
    const SystemScreenshotTool::Result result
        = MaimScreenshotTool(program).run(SystemScreenshotTool::Selection::area, QRect(),
                                          m_dir.filePath(QStringLiteral("x.png")));
    QCOMPARE(result.outcome, SystemScreenshotTool::Result::Outcome::failedToStart);
    QVERIFY2(!result.errorString.isEmpty(), "a failed start carries the process error's text");
}

void TestCaptureFiles::pngRoundTrip_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("keepsAlpha");
    // Odd sizes make row padding matter: a 101-pixel RGB888 row is 303 bytes, which QImage pads to
    // 304.
    QTest::newRow("opaque RGB32, odd size") << pattern({333, 77}, QImage::Format_RGB32, false) << false;
    QTest::newRow("one pixel") << pattern({1, 1}, QImage::Format_RGB32, false) << false;
    // keepsAlpha follows the pixels, not the format: an all-opaque ARGB32 image must read back
    // without an alpha channel.
    QTest::newRow("ARGB32 that is fully opaque: written without alpha")
        << pattern({64, 40}, QImage::Format_ARGB32, false) << false;
    QTest::newRow("premultiplied with real transparency")
        << pattern({64, 40}, QImage::Format_ARGB32_Premultiplied, true) << true;
    QTest::newRow("ARGB32 with real transparency") << pattern({31, 17}, QImage::Format_ARGB32, true) << true;
    QTest::newRow("RGB888 with 3-byte pixels") << pattern({101, 13}, QImage::Format_RGB888, false) << false;
    QTest::newRow("grayscale") << pattern({50, 20}, QImage::Format_Grayscale8, false) << false;
    // Large enough to be compressed in several bands of rows.
    QTest::newRow("opaque premultiplied in bands: written without alpha")
        << pattern({700, 900}, QImage::Format_ARGB32_Premultiplied, false) << false;
    QTest::newRow("translucent in bands") << pattern({701, 899}, QImage::Format_ARGB32, true) << true;
    // Only three rows of 150000 pixels each, so a single row exceeds a band.
    QTest::newRow("rows wider than a band") << pattern({150000, 3}, QImage::Format_RGB32, false) << false;
}

void TestCaptureFiles::pngRoundTrip()
{
    QFETCH(QImage, image);
    QFETCH(bool, keepsAlpha);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    QVERIFY2(PngWriter::write(image, &buffer, &error), qPrintable(error));
    buffer.close();

    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QImage read = reader.read();
    QVERIFY2(!read.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(read.size(), image.size());
    QCOMPARE(read.hasAlphaChannel(), keepsAlpha);
    // Compared in ARGB32 so that differing stored and read-back formats still have to match pixel
    // for pixel.
    QCOMPARE(read.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
}

void TestCaptureFiles::pngOfTheDesktop()
{
    const QString fixture = testsupport::sharedFixture(QStringLiteral("desktop-2880x1800.png"));
    // An empty path means the shared fixture is absent, and the test is skipped rather than
    // failed.
    if (fixture.isEmpty())
        QSKIP("the desktop fixture is not beside the checkout");
    const QImage desktop = QImage(fixture).convertToFormat(QImage::Format_RGB32);
    const QString path = m_dir.filePath(QStringLiteral("desktop.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY2(PngWriter::write(desktop, &file, &error), qPrintable(error));
    file.close();
    const QImage read(path);
    // An opaque RGB32 image must read back as RGB32 with identical pixels.
    QCOMPARE(read.format(), QImage::Format_RGB32);
    QCOMPARE(read, desktop);
}

void TestCaptureFiles::pngFailures()
{
    const QImage image = pattern({200, 100}, QImage::Format_RGB32, false);
    QString error;

    FullDevice full(300);
    // The device's own error text must come back unchanged in error.
    QVERIFY(!PngWriter::write(image, &full, &error));
    QCOMPARE(error, QStringLiteral("No space left on device"));

    // Never opened, so the write must fail and say why.
    QBuffer closed;
    error.clear();
    QVERIFY(!PngWriter::write(image, &closed, &error));
    QVERIFY(!error.isEmpty());

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    error.clear();
    QVERIFY(!PngWriter::write(QImage(), &buffer, &error));
    QVERIFY(!error.isEmpty());
    // A null image is refused before anything reaches the device.
    QCOMPARE(buffer.size(), 0);

    // A failure does not poison the next write.
    QVERIFY2(PngWriter::write(image, &buffer, &error), qPrintable(error));
}

// The lookup counts its calls and returns an empty URL until available is set.
void TestCaptureFiles::soundLookedUpUntilFound()
{
    const QUrl bundled = bundledSound();
    QVERIFY2(QFile::exists(bundled.toLocalFile()), "the build writes the confirmation sound");
    int lookups = 0;
    bool available = false;
    MediaSoundPlayer sound([&] {
        ++lookups;
        return available ? bundled : QUrl();
    });
    // Making the player loads nothing yet.
    QCOMPARE(lookups, 0);
    sound.preload();
    // preload looks the sound up once; with an empty URL no player is made.
    QCOMPARE(lookups, 1);
    sound.play();
    // While nothing has been found, each play looks up again.
    QCOMPARE(lookups, 2);
    QVERIFY(!sound.player());

    available = true;
    sound.play();
    QCOMPARE(lookups, 3);
    // Once a URL comes back, a player is made with it as its source, and later plays do not look
    // up again.
    QVERIFY(sound.player());
    QCOMPARE(sound.player()->source(), bundled);
    sound.play();
    QCOMPARE(lookups, 3);
}

void TestCaptureFiles::soundWithoutDeviceIsSilent()
{
    // Whatever this machine has (a CI run has no sound server), repeated
    // plays of the real file neither crash nor block.
    MediaSoundPlayer sound([] { return bundledSound(); });
    QVERIFY(!sound.player());
    sound.preload();
    // preload alone makes the player when the file is found.
    QVERIFY(sound.player());
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3; ++i) {
        sound.play();
        QTest::qWait(100);
    }
    // Three plays with 100 ms waits; the 5 s bound catches a play that blocks.
    QVERIFY(clock.elapsed() < 5000);
}

void TestCaptureFiles::replayStartsFromTheBeginning()
{
    if (QMediaDevices::defaultAudioOutput().isNull())
        QSKIP("no audio output device on this machine");
    MediaSoundPlayer sound([] { return bundledSound(); });
    sound.play();
    // Waits until playback has passed 60 ms, so a rewind can be observed.
    QTRY_VERIFY(sound.player()->position() > 60);
    const qint64 before = sound.player()->position();
    sound.play();
    // A second play starts over from an earlier position and keeps playing, rather than being
    // ignored while the sound is still playing.
    QVERIFY(sound.player()->position() < before);
    QCOMPARE(sound.player()->playbackState(), QMediaPlayer::PlayingState);
}

QTEST_MAIN(TestCaptureFiles)
#include "tst_capturefiles.moc"
