/*
 * Checks JsonBundleInfo, which reads a JSON file of keys and answers lookups by key. Typed values
 * come back with their JSON types, and a file that is missing or is not a readable JSON object
 * yields no keys at all. Each test writes its own file into a QTemporaryDir, except the last,
 * which reads the Info.json the build put in the runtime folder. The unusable-file test runs the
 * reader on a worker thread under a five-second deadline and captures warnings through a temporary
 * message handler. A reader that blocks or warns more than once therefore fails the test instead
 * of hanging it.
 */
#include "platform/BundleInfo.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestBundleInfo : public QObject
{
    Q_OBJECT

private slots:
    void readsTypedValues();
    void unreadableFileHasNoKeys_data();
    void unreadableFileHasNoKeys();
    void unusableFileWarnsOnce_data();
    void unusableFileWarnsOnce();
    void buildWritesInfoJson();
};

void TestBundleInfo::readsTypedValues()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("Info.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"VelmoraxBuildChannel":"Production","CFBundleVersion":"7","Number":3})");
    file.close();

    JsonBundleInfo info(file.fileName());
    QCOMPARE(info.value("VelmoraxBuildChannel").toString(), QString("Production"));
    // CFBundleVersion is written as the JSON string "7", so it must stay a string and not turn
    // into a number; the bare 3 under Number must not come back as a string.
    QCOMPARE(info.value("CFBundleVersion").typeId(), QMetaType::QString);
    QVERIFY(info.value("Number").typeId() != QMetaType::QString);
    // A key absent from the file gives an invalid QVariant, not an empty string.
    QVERIFY(!info.value("Missing").isValid());
}

void TestBundleInfo::unreadableFileHasNoKeys_data()
{
    QTest::addColumn<QByteArray>("contents");
    // Three contents that hold no usable object: JSON cut off after a key, a valid document whose
    // top level is an array, and a zero-byte file.
    QTest::newRow("malformed") << QByteArray("{\"CFBundleVersion\":");
    QTest::newRow("array") << QByteArray("[\"CFBundleVersion\"]");
    QTest::newRow("empty") << QByteArray();
}

void TestBundleInfo::unreadableFileHasNoKeys()
{
    QFETCH(QByteArray, contents);
    QTemporaryDir dir;
    QFile file(dir.filePath("Info.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    QVERIFY(!JsonBundleInfo(file.fileName()).value("CFBundleVersion").isValid());
    // A path that does not exist must behave the same as unreadable contents.
    QVERIFY(!JsonBundleInfo(dir.filePath("absent.json")).value("CFBundleVersion").isValid());
}

// Whatever stands where Info.json should be, the reader comes back at once
// with no keys (the program's built-in settings) and says why, once.
void TestBundleInfo::unusableFileWarnsOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("fifo") << "fifo" << "is not a regular file";
    QTest::newRow("directory") << "directory" << "is not a regular file";
    QTest::newRow("truncated") << "truncated" << "is not a JSON object";
    QTest::newRow("garbage") << "garbage" << "is not a JSON object";
    QTest::newRow("too large") << "large" << "is too large";
}

void TestBundleInfo::unusableFileWarnsOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("Info.json");
    const QByteArray whole = R"({"CFBundleDisplayName":"Velmorax","CFBundleVersion":"7"})";
    if (kind == "fifo") {
        // A FIFO with no writer: opening it for reading blocks, which is what the worker thread
        // and deadline below guard against.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "directory") {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Truncated keeps the first half of the object, cutting it mid-value; the large case is a
        // valid object padded with 2 MiB of spaces, so only its size can make the reader refuse
        // it.
        if (kind == "truncated")
            file.write(whole.left(whole.size() / 2));
        else if (kind == "garbage")
            file.write("\x00\xff{{not json");
        else
            file.write(whole + QByteArray(2 * 1024 * 1024, ' '));
    }

    // Static because only a capture-less lambda converts to QtMessageHandler; cleared here because
    // it outlives each data row.
    static QStringList warnings;
    warnings.clear();
    // As the terminal shows it: the category names the program once.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context,
                                                                const QString &text) {
        // Only warnings count, formatted by qFormatLogMessage so the category prefix appears as it
        // does in the expected text below.
        if (type == QtWarningMsg)
            warnings.append(qFormatLogMessage(type, context, text));
    });
    // Read on a worker: a reader that blocks on the FIFO must fail the test,
    // not hang it.
    QFuture<bool> read = QtConcurrent::run([path] {
        const JsonBundleInfo info(path);
        // True only if neither key is present, so a reader that kept part of a truncated object
        // still fails.
        return !info.value("CFBundleVersion").isValid() && !info.value("CFBundleDisplayName").isValid();
    });
    QDeadlineTimer deadline(5000);
    // Polls every 10 ms until the worker finishes or 5000 ms pass.
    while (!read.isFinished() && !deadline.hasExpired())
        QThread::msleep(10);
    if (!read.isFinished()) {
        // Unblock the reader before failing: a writer opens the FIFO and closes it.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        // The worker must finish before the handler is restored and the temporary directory goes
        // away.
        read.waitForFinished();
        qInstallMessageHandler(previous);
        QFAIL("reading Info.json blocked");
    }
    qInstallMessageHandler(previous);
    QVERIFY(read.result());
    QCOMPARE(warnings.size(), 1);
    // The whole line is pinned: the category, the path, the row's reason and the closing sentence
    // about built-in settings.
    QCOMPARE(warnings.first(), QStringLiteral("velmorax.bundle: %1 %2; using the built-in settings.").arg(path, reason));
}

void TestBundleInfo::buildWritesInfoJson()
{
    // Nothing is written here; the keys checked come from the Info.json the build produced in the
    // runtime folder.
    const QString path = testsupport::runtimeDir() + "/Info.json";
    JsonBundleInfo info(path);
    QCOMPARE(info.value("CFBundleDisplayName").toString(), QString("Velmorax"));
    QVERIFY(!info.value("CFBundleShortVersionString").toString().isEmpty());
}

QTEST_GUILESS_MAIN(TestBundleInfo)
#include "tst_bundleinfo.moc"
