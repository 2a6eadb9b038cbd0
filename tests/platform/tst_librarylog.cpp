// What other libraries print stays off the terminal unless the libraries'
// category is switched on: a program that logs as Velmorax does (its own
// warnings shown; a library's stderr line and Qt's default category hidden,
// or shown under the user's rules; the hidden lines printed when it aborts),
// and the media module's FFmpeg and Tesseract, whose output reaches file
// descriptor 2 directly in a process that has not taken stderr over.

#include "platform/LibraryLog.h"
#include "platform/media/MediaModuleComponents.h"
#include "platform/media/TesseractTextRecognizer.h"
#include "support/StandardErrorCapture.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using testsupport::StandardErrorCapture;

namespace {

struct Message
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

QList<Message> collected;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    collected.append({type, QByteArray(context.category), text});
}

QImage picture()
{
    QImage image(QSize(320, 200), QImage::Format_ARGB32);
    image.fill(QColor(30, 140, 220));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 160, 100), Qt::yellow);
    return image;
}

} // namespace

class LibraryLogTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        QLoggingCategory::setFilterRules(QString());
        collected.clear();
    }

    void terminalShowsTheProgramsOwnLines_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("rulesFile");
        QTest::addColumn<bool>("aborts");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        const QString own = QStringLiteral("velmorax.child: our own warning\n");
        const QString line = QStringLiteral("a library's line");
        const QString warning = QStringLiteral("a library's Qt warning");
        QTest::newRow("default rules") << QString() << QString() << false << QStringList{own}
                                       << QStringList{line, warning};
        QTest::newRow("libraries' category on")
            << QStringLiteral("velmorax.libraries.debug=true") << QString() << false
            << QStringList{own, QStringLiteral("velmorax.libraries: a library's line\n"), warning + '\n'}
            << QStringList{};
        QTest::newRow("the user's rule for Qt's default category")
            << QStringLiteral("default.warning=true") << QString() << false << QStringList{own, warning + '\n'}
            << QStringList{line};
        QTest::newRow("the user's rules file")
            << QString() << QStringLiteral("[Rules]\ndefault.warning=true\n") << false
            << QStringList{own, warning + '\n'} << QStringList{line};
        QTest::newRow("abort") << QString() << QString() << true
                               << QStringList{own, QStringLiteral("velmorax: what other libraries printed last:\n"
                                                                  "a library's line\n")}
                               << QStringList{warning};
    }

    void terminalShowsTheProgramsOwnLines()
    {
        QFETCH(QString, rules);
        QFETCH(QString, rulesFile);
        QFETCH(bool, aborts);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_LOGGING_RULES", "QT_LOGGING_CONF", "QT_MESSAGE_PATTERN"})
            env.remove(QString::fromLatin1(name));
        if (!rules.isEmpty())
            env.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
        QTemporaryDir dir;
        if (!rulesFile.isEmpty()) {
            QFile file(dir.filePath(QStringLiteral("rules.ini")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(rulesFile.toUtf8());
            env.insert(QStringLiteral("QT_LOGGING_CONF"), file.fileName());
        }
        QProcess child;
        child.setProcessEnvironment(env);
        // No core file from the aborting row.
        child.setChildProcessModifier([] {
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
        });
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.start(QStringLiteral(LIBRARYLOG_CHILD), aborts ? QStringList{QStringLiteral("abort")} : QStringList{});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), aborts ? QProcess::CrashExit : QProcess::NormalExit);
        const QString output = QString::fromLocal8Bit(child.readAllStandardError());
        for (const QString &text : shown)
            QVERIFY2(output.contains(text), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(text, output)));
        for (const QString &text : hidden)
            QVERIFY2(!output.contains(text), qPrintable(QStringLiteral("\"%1\" shown in:\n%2").arg(text, output)));
    }

    // libx264's statistics (FFmpeg's log at info level) after an export:
    // messages of the libraries' category at debug level, never on fd 2.
    void ffmpegLogGoesToTheLibrariesCategory_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("forwarded");
        QTest::newRow("default rules") << QString() << false;
        QTest::newRow("libraries' category on") << QStringLiteral("velmorax.libraries.debug=true") << true;
    }

    void ffmpegLogGoesToTheLibrariesCategory()
    {
        QFETCH(QString, rules);
        QFETCH(bool, forwarded);
        QLoggingCategory::setFilterRules(rules);
        const MediaModuleComponents components;
        const std::unique_ptr<StillVideoWriter> writer = components.makeStillVideoWriter();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("still.mp4"));

        const QtMessageHandler previous = qInstallMessageHandler(collect);
        QString error;
        QByteArray written;
        {
            StandardErrorCapture capture;
            QVERIFY(capture.capturing());
            error = writer->write(picture(), path);
            written = capture.text();
        }
        qInstallMessageHandler(previous);

        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(QFile::exists(path));
        QVERIFY2(written.isEmpty(), written.constData());
        bool statistics = false;
        for (const Message &message : std::as_const(collected)) {
            QVERIFY2(forwarded || message.category != LibraryLog::categoryName, qPrintable(message.text));
            if (message.category != LibraryLog::categoryName)
                continue;
            QCOMPARE(message.type, QtDebugMsg);
            // Whole lines, without FFmpeg's terminal colours.
            QVERIFY2(!message.text.contains(QLatin1Char('\n')) && !message.text.contains(QLatin1Char('\x1b')),
                     qPrintable(message.text));
            statistics = statistics
                || (message.text.startsWith(QLatin1String("[libx264 @ ")) && message.text.contains(QLatin1String("kb/s:")));
        }
        QCOMPARE(statistics, forwarded);
    }

    // The language data missing: Tesseract's complaints while it loads
    // (the first load in this process) stay off fd 2; the recognition
    // fails with the program's own text.
    void tesseractLoadFailureIsQuiet()
    {
        QTemporaryDir empty;
        TesseractTextRecognizer recognizer(1, empty.path());
        QImage page(QSize(400, 100), QImage::Format_RGB32);
        page.fill(Qt::white);
        TextRecognition result;
        QByteArray written;
        {
            StandardErrorCapture capture;
            QVERIFY(capture.capturing());
            result = recognizer.recognizeNow(page);
            written = capture.text();
        }
        QCOMPARE(result.error.value_or(QString()),
                 QStringLiteral("The English text recognition data could not be loaded."));
        QVERIFY2(written.isEmpty(), written.constData());
    }
};

QTEST_MAIN(LibraryLogTest)
#include "tst_librarylog.moc"
