/*
 * Checks CaptureFiles::isOwnCaptureFile, which takes a URL and a cache folder path, against real
 * entries made in a temporary directory. The data-driven test makes one entry per row, of the
 * given kind and name, and compares the result with the expected flag. The second test keeps the
 * name fixed and varies the folder, the path spelling and the URL scheme. By these rows, a regular
 * file named with a known mode, a timestamp, an optional counter and ".png", directly inside the
 * cache folder, is counted as a capture.
 */
#include "capture/CaptureFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class OwnCaptureFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void isOwnCaptureFile_data()
    {
        // The kind column selects what is put at the path: "file", "symlink", "fifo" or "dir";
        // "none" matches no branch, so nothing is created.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        QTest::newRow("own area capture") << "file" << "Velmorax-Area-2026-12-12-20-05-09.png" << true;
        QTest::newRow("own full-screen capture") << "file" << "Velmorax-Full-Screen-2026-12-12-20-05-09.png" << true;
        // A trailing counter such as "-2" after the seconds is still accepted.
        QTest::newRow("second capture in one second") << "file" << "Velmorax-Window-2026-12-12-20-05-09-2.png" << true;
        QTest::newRow("symbolic link with a capture name") << "symlink" << "Velmorax-Area-2026-12-12-20-05-09.png"
                                                           << false;
        QTest::newRow("user's own picture") << "file" << "holiday.png" << false;
        QTest::newRow("unknown mode") << "file" << "Velmorax-Desktop-2026-12-12-20-05-09.png" << false;
        QTest::newRow("quick-action image") << "file" << "Velmorax-Quick-2026-12-12-20-05-09.png" << false;
        QTest::newRow("other extension") << "file" << "Velmorax-Area-2026-12-12-20-05-09.jpg" << false;
        // The QuickActions folder exists, so the copy succeeds and false comes from the file
        // sitting one level below the cache folder.
        QTest::newRow("in a sub-folder") << "file" << "QuickActions/Velmorax-Area-2026-12-12-20-05-09.png" << false;
        QTest::newRow("FIFO with a capture name") << "fifo" << "Velmorax-Area-2026-12-12-20-05-09.png" << false;
        QTest::newRow("folder with a capture name") << "dir" << "Velmorax-Area-2026-12-12-20-05-09.png" << false;
        QTest::newRow("missing file") << "none" << "Velmorax-Area-2026-12-12-20-05-09.png" << false;
    }

    void isOwnCaptureFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(bool, expected);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString cache = root.filePath("Velmorax");
        QVERIFY(QDir().mkpath(cache + "/QuickActions"));
        const QString path = cache + "/" + name;
        // The source file lies outside the cache folder, so the symlink row points out of it while
        // its own name still matches.
        const QString elsewhere = root.filePath("photo.png");
        QFile target(elsewhere);
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write("png");
        target.close();
        if (kind == "file") {
            QVERIFY(QFile::copy(elsewhere, path));
        } else if (kind == "symlink") {
            QVERIFY(QFile::link(elsewhere, path));
        } else if (kind == "fifo") {
            // mkfifo only creates the node and returns 0 on success; nothing opens it, so the test
            // cannot block on the FIFO.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "dir") {
            QVERIFY(QDir().mkpath(path));
        }
        QCOMPARE(CaptureFiles::isOwnCaptureFile(QUrl::fromLocalFile(path), cache), expected);
    }

    // The same name in another folder, or not a local file at all, is never ours.
    void otherFoldersAndAddresses()
    {
        QTemporaryDir root;
        const QString cache = root.filePath("Velmorax");
        const QString other = root.filePath("Pictures");
        QVERIFY(QDir().mkpath(cache));
        QVERIFY(QDir().mkpath(other));
        const QString name = "Velmorax-Area-2026-12-12-20-05-09.png";
        QFile file(other + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Before the copy, the only file with this name lives in Pictures.
        QVERIFY(!CaptureFiles::isOwnCaptureFile(QUrl::fromLocalFile(other + "/" + name), cache));
        QVERIFY(QFile::copy(other + "/" + name, cache + "/" + name));
        QVERIFY(CaptureFiles::isOwnCaptureFile(QUrl::fromLocalFile(cache + "/" + name), cache));
        // Reached through a path with "..": still the file in our folder.
        QVERIFY(CaptureFiles::isOwnCaptureFile(QUrl::fromLocalFile(other + "/../Velmorax/" + name), cache));
        QVERIFY(!CaptureFiles::isOwnCaptureFile(QUrl("https://example.com/" + name), cache));
        QVERIFY(!CaptureFiles::isOwnCaptureFile(QUrl(), cache));
        // Called without a cache folder, even a real capture path gives false.
        QVERIFY(!CaptureFiles::isOwnCaptureFile(QUrl::fromLocalFile(cache + "/" + name)));
    }
};

// The slots build no widgets, so no application object is constructed.
QTEST_APPLESS_MAIN(OwnCaptureFilesTest)
#include "tst_own_capture_files.moc"
