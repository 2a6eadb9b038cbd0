// What other libraries print stays off the terminal unless the libraries'
// category is switched on: a program that logs as Velmorax does (its own
// warnings shown; a library's stderr line and Qt's default category hidden,
// or shown under the user's rules; the hidden lines printed, with a line
// saying how, when it aborts, crashes or a library ends it with exit(); a
// write to a pipe whose reader has gone fails without ending it),
// and the media module's FFmpeg and Tesseract, whose output reaches file
// descriptor 2 directly in a process that has not taken stderr over.

#include "platform/LibraryLog.h"
#include "platform/media/MediaModuleComponents.h"
#include "platform/media/TesseractTextRecognizer.h"
#include "support/StandardErrorCapture.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <xcb/xcb.h>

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

// The child's environment: no logging rules of the user's.
QProcessEnvironment childEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_LOGGING_RULES", "QT_LOGGING_CONF", "QT_MESSAGE_PATTERN"})
        env.remove(QString::fromLatin1(name));
    return env;
}

void startChild(QProcess &child, const QProcessEnvironment &env, const QString &how)
{
    child.setProcessEnvironment(env);
    // No core file from the rows that end by a signal.
    child.setChildProcessModifier([] {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    });
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QStringLiteral(LIBRARYLOG_CHILD), how.isEmpty() ? QStringList{} : QStringList{how});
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
        QTest::addColumn<QString>("how"); // the child's argument: how it ends
        QTest::addColumn<bool>("crashes");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        const QString own = QStringLiteral("velmorax.child: our own warning\n");
        const QString line = QStringLiteral("a library's line");
        const QString warning = QStringLiteral("a library's Qt warning");
        const QString lastWords =
            QStringLiteral("velmorax: what other libraries printed last:\na library's line\na library's Qt warning\n");
        const QString byLibrary = QStringLiteral("velmorax: a library ended the program\n");
        QTest::newRow("default rules") << QString() << QString() << QString() << false << QStringList{own}
                                       << QStringList{line, warning, byLibrary};
        QTest::newRow("libraries' category on")
            << QStringLiteral("velmorax.libraries.debug=true") << QString() << QString() << false
            << QStringList{own, QStringLiteral("velmorax.libraries: a library's line\n"), warning + '\n'}
            << QStringList{};
        QTest::newRow("the user's rule for Qt's default category")
            << QStringLiteral("default.warning=true") << QString() << QString() << false
            << QStringList{own, warning + '\n'} << QStringList{line};
        QTest::newRow("the user's rules file")
            << QString() << QStringLiteral("[Rules]\ndefault.warning=true\n") << QString() << false
            << QStringList{own, warning + '\n'} << QStringList{line};
        QTest::newRow("abort") << QString() << QString() << QStringLiteral("abort") << true
                               << QStringList{own, QStringLiteral("velmorax: the program aborted\n") + lastWords}
                               << QStringList{byLibrary};
        QTest::newRow("crash") << QString() << QString() << QStringLiteral("crash") << true
                               << QStringList{own, QStringLiteral("velmorax: the program crashed (segmentation "
                                                                  "fault)\n") + lastWords}
                               << QStringList{byLibrary};
        QTest::newRow("a library's exit()") << QString() << QString() << QStringLiteral("exit") << false
                                            << QStringList{own, byLibrary + lastWords} << QStringList{};
        // As when the X server closes its socket just before a write to it.
        QTest::newRow("a write to a closed pipe")
            << QString() << QString() << QStringLiteral("pipe") << false
            << QStringList{own, QStringLiteral("velmorax.child: a write to a closed pipe failed\n")}
            << QStringList{byLibrary};
    }

    void terminalShowsTheProgramsOwnLines()
    {
        QFETCH(QString, rules);
        QFETCH(QString, rulesFile);
        QFETCH(QString, how);
        QFETCH(bool, crashes);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);

        QProcessEnvironment env = childEnvironment();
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
        startChild(child, env, how);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), crashes ? QProcess::CrashExit : QProcess::NormalExit);
        if (!crashes)
            QCOMPARE(child.exitCode(), how.isEmpty() ? 0 : 1);
        const QString output = QString::fromLocal8Bit(child.readAllStandardError());
        for (const QString &text : shown)
            QVERIFY2(output.contains(text), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(text, output)));
        for (const QString &text : hidden)
            QVERIFY2(!output.contains(text), qPrintable(QStringLiteral("\"%1\" shown in:\n%2").arg(text, output)));
    }

    // The X server drops the program's connection (as it does for a client
    // killed with xkill): Qt ends the program with exit(1), and the log says
    // so and why.
    void endByTheXServerIsSaid()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("no X server");
        QProcessEnvironment env = childEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess child;
        startChild(child, env, QStringLiteral("x11"));
        QVERIFY(child.waitForReadyRead(30000));
        const QByteArray ready = child.readLine().trimmed();
        QVERIFY2(ready.startsWith("ready "), ready.constData());
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(connection));
        const xcb_void_cookie_t kill = xcb_kill_client_checked(connection, ready.mid(6).toUInt());
        xcb_generic_error_t *error = xcb_request_check(connection, kill);
        const int errorCode = error ? error->error_code : 0;
        std::free(error);
        xcb_disconnect(connection);
        QCOMPARE(errorCode, 0);
        QVERIFY(child.waitForFinished(30000));
        const QString output = QString::fromLocal8Bit(child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 1,
                 qPrintable(QStringLiteral("ended with %1 (%2):\n%3")
                                .arg(child.exitStatus() == QProcess::NormalExit ? QStringLiteral("exit code")
                                                                                : QStringLiteral("a signal"))
                                .arg(child.exitCode())
                                .arg(output)));
        QVERIFY2(output.contains(QStringLiteral("velmorax: a library ended the program\n"
                                                "velmorax: what other libraries printed last:\n")),
                 qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("The X11 connection broke")), qPrintable(output));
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
                 QStringLiteral("The English text recognition data (%1) is missing.")
                     .arg(QDir(empty.path()).filePath(QStringLiteral("eng.traineddata"))));
        QVERIFY2(written.isEmpty(), written.constData());
    }
};

QTEST_MAIN(LibraryLogTest)
#include "tst_librarylog.moc"
