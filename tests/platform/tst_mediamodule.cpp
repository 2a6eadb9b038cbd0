// The media module as the program uses it: loaded from the build's lib/
// folder (no FFmpeg, Tesseract or Qt Multimedia linked into this suite), and
// every service's failure when the module is missing or does not fit.

#include "platform/MediaModule.h"
#include "platform/ModuleSoundPlayer.h"
#include "platform/ModuleStillVideoWriter.h"
#include "platform/ModuleTextRecognizer.h"
#include "platform/ModuleVideoFrameReader.h"
#include "platform/ModuleVideoPlayer.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <optional>

namespace {

QString builtModule()
{
    return MediaModule::pathIn(qEnvironmentVariable("VELMORAX_RUNTIME_DIR"));
}

QImage picture(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(30, 140, 220));
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(0, 0), size / 2), Qt::yellow);
    return image;
}

// Black words on white, large enough to read for sure.
QImage words(const QString &text)
{
    QImage image(QSize(640, 120), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(30, 75), text);
    return image;
}

std::optional<TextRecognition> recognized(TextRecognizer &recognizer, const QImage &image, QObject *guard)
{
    std::optional<TextRecognition> answer;
    recognizer.recognize(image, guard, [&answer](const TextRecognition &r) { answer = r; });
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 60000))
        return std::nullopt;
    return answer;
}

} // namespace

class MediaModuleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(builtModule()), qPrintable(builtModule() + " is not built"));
    }

    // Every service asked for before the module has loaded (the first load
    // in this process: FFmpeg, Tesseract and Qt Multimedia come with it). The
    // player and the recognition are asked for first and wait without
    // blocking; the export blocks until the module is there; the player's
    // file and play, given before its module player arrived, are handed on.
    void servicesAskedBeforeTheLoadEndedWork()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("still.mp4"));
        // The load (which the player starts) waits until the recognition has
        // been asked for too: on a busy machine it could otherwise end while
        // the recognizer is made and its picture drawn, and the recognition
        // would find the module there.
        std::promise<void> asked;
        MediaModule module(builtModule(), [held = asked.get_future().share()](const QString &file) {
            held.wait();
            return MediaModule::loadFrom(file);
        });
        // Let go at the latest when a check fails: the module's end waits for its load.
        auto letGo = qScopeGuard([&asked] { asked.set_value(); });
        ModuleVideoPlayer player(&module);
        QSignalSpy frames(&player, &VideoPlayerPort::frameChanged);
        ModuleTextRecognizer recognizer(&module);
        QObject guard;
        std::optional<TextRecognition> answer;
        recognizer.recognize(words(QStringLiteral("Quarterly report")), &guard,
                             [&answer](const TextRecognition &r) { answer = r; });
        QVERIFY(!module.ready());
        letGo.dismiss();
        asked.set_value();

        const QString error = ModuleStillVideoWriter(&module).write(picture(QSize(96, 64)), path);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(12).mid(4, 4), QByteArray("ftyp"));

        // The main loop has not turned since: the player has no module player yet.
        player.setSource(path);
        player.play();
        QVERIFY(player.hasMedia());
        QTRY_VERIFY(!frames.isEmpty() && !frames.last().at(0).value<QImage>().isNull());
        QCOMPARE(frames.last().at(0).value<QImage>().size(), QSize(96, 64));

        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 60000);
        QVERIFY2(!answer->error, qPrintable(answer->error.value_or(QString())));
        QCOMPARE(answer->regions.size(), 1);
        QCOMPARE(answer->regions.first().text, QStringLiteral("Quarterly report"));

        const QImage frame = ModuleVideoFrameReader(&module).firstFrame(path, 1800, std::chrono::seconds(20));
        QCOMPARE(frame.size(), QSize(96, 64));
    }

    // A recognition queued behind the load is dropped with its guard.
    void queuedRecognitionIsDroppedWithItsGuard()
    {
        MediaModule module(builtModule());
        ModuleTextRecognizer recognizer(&module);
        bool answered = false;
        {
            QObject guard;
            recognizer.recognize(words(QStringLiteral("gone")), &guard, [&](const TextRecognition &) { answered = true; });
        }
        module.wait();
        QTest::qWait(300);
        QVERIFY(!answered);
    }

    void unusableModuleFailsEveryService_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QStringLiteral("absent") << QStringLiteral("velmorax_media.so does not exist");
        QTest::newRow("not a library") << QStringLiteral("text") << QStringLiteral("invalid ELF header");
        QTest::newRow("no entry point") << QStringLiteral(MEDIA_MODULE_NO_ENTRY)
                                        << QStringLiteral("no entry point velmorax_media_components");
        QTest::newRow("another version") << QStringLiteral(MEDIA_MODULE_STALE) << QStringLiteral("another version");
    }

    // The export, the recognition and the frame reader fail with the
    // loader's reason, nothing is written, and the player and the sound stay
    // empty and silent instead of crashing.
    void unusableModuleFailsEveryService()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString modulePath = MediaModule::pathIn(dir.path());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("lib")));
        if (file == QLatin1String("text")) {
            QFile text(modulePath);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write(QByteArray(256, 'x'));
        } else if (file != QLatin1String("absent")) {
            QVERIFY(QFile::copy(file, modulePath));
        }
        MediaModule module(modulePath);
        const QString expectedStart = QStringLiteral("The media module could not be loaded: ");

        const QString target = dir.filePath(QStringLiteral("out.mp4"));
        const QString error = ModuleStillVideoWriter(&module).write(picture(QSize(32, 32)), target);
        QVERIFY2(error.startsWith(expectedStart) && error.contains(reason), qPrintable(error));
        QVERIFY(!QFile::exists(target));
        QVERIFY(module.ready() && !module.ready()->components);

        ModuleTextRecognizer recognizer(&module);
        QObject guard;
        const std::optional<TextRecognition> answer = recognized(recognizer, words(QStringLiteral("x")), &guard);
        QVERIFY(answer);
        QCOMPARE(answer->error, std::optional<QString>(error));
        QVERIFY(answer->regions.isEmpty());

        ModuleVideoFrameReader reader(&module);
        QVERIFY(reader.firstFrame(target).isNull());
        QCOMPARE(reader.unavailableReason(), error);

        ModuleVideoPlayer player(&module);
        QSignalSpy frames(&player, &VideoPlayerPort::frameChanged);
        player.setSource(target);
        player.play();
        ModuleSoundPlayer sound(&module, [] { return QUrl(); });
        sound.preload();
        sound.play();
        QTest::qWait(200);
        QVERIFY(frames.isEmpty());
    }
};

QTEST_MAIN(MediaModuleTest)
#include "tst_mediamodule.moc"
