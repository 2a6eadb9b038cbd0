// The settings file is read and written when it is a regular file, a link
// to one, or not there yet. Anything else in its place (a FIFO, a folder, a
// link to a device, a file far too large, a file the user may not read) is
// left exactly as it was: the run starts on the built-in settings, says why
// once, and keeps its changes in memory. A file that can be read but not
// written is read, left as it was, and the run says so and keeps its
// changes in memory. Opening never waits on a FIFO.
#include "platform/SettingsFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QStringList warnings;

// Each warning as the terminal shows it.
void keepWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg)
        warnings.append(qFormatLogMessage(type, context, text));
}

// All there is to see of what stands at path and beside it, without
// opening anything that is not a regular file.
QString snapshot(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info{};
    if (::lstat(native.constData(), &info) != 0)
        return QStringLiteral("missing");
    QString seen = QStringLiteral("mode %1 size %2 inode %3 mtime %4.%5")
                       .arg(info.st_mode, 0, 8)
                       .arg(info.st_size)
                       .arg(info.st_ino)
                       .arg(info.st_mtim.tv_sec)
                       .arg(info.st_mtim.tv_nsec);
    if (S_ISLNK(info.st_mode))
        seen += QStringLiteral(" -> ") + QFileInfo(path).symLinkTarget();
    // Far larger files are told apart by their size and time.
    if (S_ISREG(info.st_mode) && info.st_size <= 2 * SettingsFile::maximumBytes) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            seen += QStringLiteral(" sha1 ") + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
    }
    if (S_ISDIR(info.st_mode))
        seen += QStringLiteral(" holds ") + QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(QLatin1Char(','));
    const QStringList beside = QFileInfo(path).dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return seen + QStringLiteral("; beside: ") + beside.join(QLatin1Char(','));
}

// INI text holding key=from the file, padded with comment lines to `size`
// bytes.
QByteArray iniOfSize(qint64 size)
{
    QByteArray text("[General]\nkey=from the file\n");
    const QByteArray line = "; " + QByteArray(77, 'x') + "\n";
    while (text.size() + line.size() < size)
        text += line;
    text += QByteArray(size - text.size() - 1, ';') + "\n";
    return text;
}

// The same bytes on every run, in no order.
QByteArray randomBytes(int size)
{
    QRandomGenerator generator(20261215);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// What a file of each kind holds that is text but not settings text, or
// holds no text at all.
QByteArray notSettingsText(const QString &kind)
{
    if (kind == "random")
        return randomBytes(4096);
    if (kind == "nul")
        return QByteArray(4096, '\0');
    if (kind == "unclosed")
        return "[General\nkey=from the file\n";
    if (kind == "prose")
        return "Notes for Tuesday \xe2\x80\x94 \xc3\xa0 faire:\n\nBuy milk, call the bank.\nThe key is under "
               "the mat.\n";
    if (kind == "stray")
        return "[General]\nkey=from the file\nremember to set the zoom back\ncanvasZoom=150%\n";
    // The reader would take the next line into this value.
    if (kind == "continued")
        return "[General]\nkey=from the file\\\ncanvasZoom=150%\n";
    if (kind == "open quote")
        return "[General]\nkey=\"from the file\ncanvasZoom=150%\n";
    return {};
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Opens the settings at path; a FIFO that blocks the open is opened for
// writing after 5 s, which lets it go on, and *blocked says so.
std::unique_ptr<SettingsFile> openWatched(const QString &path, bool *blocked)
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    *blocked = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (done.wait_for(lock, std::chrono::seconds(5), [&] { return finished; }))
            return;
        *blocked = true;
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    auto opened = std::make_unique<SettingsFile>(path);
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_one();
    watchdog.join();
    return opened;
}

// The modes of files and folders bind every user but root, who reads and
// writes whatever they say. Run as root, the test acts as the user nobody
// while the object lives: the calling thread alone takes nobody's real and
// effective ids (raw system calls; the C library would change every
// thread), and gets root's back at the end, which the saved id 0 allows.
// The folder given becomes nobody's, as a user's config folder is theirs.
class OrdinaryUser
{
public:
    static constexpr uid_t nobody = 65534;

    explicit OrdinaryUser(const QString &folder) : m_wasRoot(::geteuid() == 0)
    {
        if (!m_wasRoot)
            return;
        giveToNobody(folder);
        if (::syscall(SYS_setresgid, nobody, nobody, -1) == 0)
            ::syscall(SYS_setresuid, nobody, nobody, -1);
    }
    ~OrdinaryUser()
    {
        if (!m_wasRoot)
            return;
        ::syscall(SYS_setresuid, 0, 0, -1);
        ::syscall(SYS_setresgid, 0, 0, -1);
    }
    OrdinaryUser(const OrdinaryUser &) = delete;
    OrdinaryUser &operator=(const OrdinaryUser &) = delete;

    // True unless running as root failed to become nobody.
    bool isOrdinary() const { return ::geteuid() != 0; }

private:
    static void giveToNobody(const QString &path)
    {
        if (::lchown(QFile::encodeName(path).constData(), nobody, nobody) != 0)
            return;
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) {
            for (const QString &name : QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                            | QDir::NoDotAndDotDot))
                giveToNobody(path + QLatin1Char('/') + name);
        }
    }

    bool m_wasRoot;
};

// Sets the mode of path, and puts the old one back when it goes (a folder
// the user may not write cannot be cleaned up).
class ModeFor
{
public:
    ModeFor(const QString &path, mode_t mode) : m_path(QFile::encodeName(path))
    {
        struct stat info{};
        if (::stat(m_path.constData(), &info) == 0)
            m_old = info.st_mode & 07777;
        ::chmod(m_path.constData(), mode);
    }
    ~ModeFor() { ::chmod(m_path.constData(), m_old); }
    ModeFor(const ModeFor &) = delete;
    ModeFor &operator=(const ModeFor &) = delete;

private:
    QByteArray m_path;
    mode_t m_old = 0700;
};

} // namespace

class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        warnings.clear();
        m_previousHandler = qInstallMessageHandler(keepWarnings);
    }

    void cleanup() { qInstallMessageHandler(m_previousHandler); }

    void usableFileIsReadAndWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("regular file") << "regular";
        // Dotfiles kept elsewhere: read and written through the link.
        QTest::newRow("link to a regular file") << "link";
        QTest::newRow("exactly at the bound") << "at the bound";
        QTest::newRow("not there yet") << "missing";
    }

    void usableFileIsReadAndWritten()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("config/Velmorax/Velmorax.ini");
        QString written = path;
        if (kind != "missing")
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        if (kind == "regular") {
            writeFile(path, iniOfSize(200));
        } else if (kind == "at the bound") {
            writeFile(path, iniOfSize(SettingsFile::maximumBytes));
        } else if (kind == "link") {
            written = dir.filePath("dotfiles/velmorax.ini");
            QVERIFY(QDir().mkpath(QFileInfo(written).path()));
            writeFile(written, iniOfSize(200));
            QVERIFY(QFile::link(written, path));
        }
        QCOMPARE(QFileInfo(written).size(), kind == "at the bound" ? SettingsFile::maximumBytes
                                                 : kind == "missing" ? 0 : 200);

        bool blocked = false;
        auto settings = openWatched(path, &blocked);
        QVERIFY(!blocked);
        QVERIFY(settings->usesFile());
        QCOMPARE(settings->settings()->value("key").toString(),
                 kind == "missing" ? QString() : QStringLiteral("from the file"));
        settings->settings()->setValue("changed", "yes");
        settings.reset();

        QVERIFY(warnings.isEmpty());
        QSettings reread(written, QSettings::IniFormat);
        QCOMPARE(reread.value("changed").toString(), QStringLiteral("yes"));
        if (kind == "link")
            QCOMPARE(QFileInfo(path).symLinkTarget(), written);
    }

    // Settings text as people write it by hand, or as QSettings writes it:
    // read, and written with the next change.
    void settingsTextIsReadAndWritten_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("value"); // what the run reads under "key"
        QTest::newRow("sections, comments and blank lines")
            << QByteArray("; Velmorax\n# kept by hand\n\n[General]\nkey=from the file\n\n  [Velmorax]  \n"
                          "  zoom = 2 ; the usual\nname=\"a; b = c\"\n")
            << "from the file";
        QTest::newRow("comments only") << QByteArray("; nothing set yet\n# see the README\n") << "";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("Windows line ends") << QByteArray("[General]\r\nkey=from the file\r\n") << "from the file";
        QByteArray written;
        {
            QTemporaryDir dir;
            const QString path = dir.filePath("written.ini");
            {
                QSettings settings(path, QSettings::IniFormat);
                settings.setValue("key", "from the file");
                settings.setValue("name", QStringLiteral("tab\t, new line\n, DEL \x7f, \u00e9"));
                settings.setValue("bytes", QByteArray("\0\x01\x7f\xff[]=;\"", 9));
                settings.setValue("Other/list", QStringList{"a", "b"});
            }
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            written = file.readAll();
        }
        QTest::newRow("as QSettings writes it") << written << "from the file";
    }

    void settingsTextIsReadAndWritten()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath("config/Velmorax/Velmorax.ini");
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        writeFile(path, text);

        auto settings = std::make_unique<SettingsFile>(path);
        QVERIFY(settings->usesFile());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        const QStringList keys = settings->settings()->allKeys();
        QCOMPARE(settings->settings()->value("key").toString(), value);
        settings->settings()->setValue("changed", "yes");
        settings.reset();

        QSettings reread(path, QSettings::IniFormat);
        QCOMPARE(reread.value("changed").toString(), QStringLiteral("yes"));
        QCOMPARE(reread.allKeys().size(), keys.size() + 1);
        // Read again by the program, as the next start would.
        settings = std::make_unique<SettingsFile>(path);
        QVERIFY(settings->usesFile());
        QVERIFY(warnings.isEmpty());
        QCOMPARE(settings->settings()->value("key").toString(), value);
    }

    void unusableFileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("fifo") << "fifo" << "is not a regular file";
        QTest::newRow("directory") << "directory" << "is not a regular file";
        QTest::newRow("link to /dev/zero") << "zero" << "is not a regular file";
        QTest::newRow("one byte over the bound") << "oversized" << "is too large";
        // Opened by QSettings, these read as empty and take no change: the
        // run looked like a first start and forgot everything.
        QTest::newRow("mode 000") << "unreadable" << "cannot be read";
        QTest::newRow("writable but not readable (mode 200)") << "write-only" << "cannot be read";
        // Read by QSettings as empty (or as a few stray keys), and written
        // over by the first change.
        QTest::newRow("random bytes") << "random" << "is not a settings file";
        QTest::newRow("NUL bytes") << "nul" << "is not a settings file";
        QTest::newRow("a section that never closes") << "unclosed" << "is not a settings file";
        // Read as no settings, or without the line: the first change would
        // write the file anew without the text.
        QTest::newRow("prose (UTF-8)") << "prose" << "is not a settings file";
        QTest::newRow("a stray line among the settings") << "stray" << "is not a settings file";
        QTest::newRow("a value carried on into the next line") << "continued" << "is not a settings file";
        QTest::newRow("a quote left open") << "open quote" << "is not a settings file";
        QTest::newRow("a 300 MB file") << "huge" << "is too large";
    }

    void unusableFileIsLeftAlone()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("config/Velmorax/Velmorax.ini");
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "directory") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == "oversized") {
            writeFile(path, iniOfSize(SettingsFile::maximumBytes + 1));
        } else if (kind == "huge") {
            writeFile(path, "[General]\n");
            QVERIFY(QFile(path).resize(300 * 1000 * 1000)); // a hole, quick to make
        } else if (!notSettingsText(kind).isEmpty()) {
            writeFile(path, notSettingsText(kind));
        } else {
            writeFile(path, iniOfSize(200));
        }
        std::optional<ModeFor> mode;
        if (kind == "unreadable")
            mode.emplace(path, 0);
        else if (kind == "write-only")
            mode.emplace(path, 0200);
        const QString before = snapshot(path);

        bool blocked = false;
        std::optional<OrdinaryUser> user;
        if (mode) {
            user.emplace(dir.path());
            QVERIFY2(user->isOrdinary(), "running as root, the test could not act as nobody");
        }
        auto settings = openWatched(path, &blocked);
        QVERIFY2(!blocked, "opening the settings waited on the FIFO");
        QVERIFY(!settings->usesFile());
        QCOMPARE(warnings,
                 QStringList({QStringLiteral("velmorax.settings: %1 %2; using the built-in settings for this run"
                                             " and leaving the file as it is (changes made in this run are not"
                                             " kept).")
                                  .arg(path, reason)}));
        // The built-in settings; a change holds for the run.
        QVERIFY(settings->settings()->allKeys().isEmpty());
        settings->settings()->setValue("changed", "yes");
        settings->settings()->sync();
        QCOMPARE(settings->settings()->value("changed").toString(), QStringLiteral("yes"));
        settings.reset();
        user.reset();

        QCOMPARE(snapshot(path), before);
        QCOMPARE(warnings.size(), 1);
    }

    void unwritableFileIsReadAndLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("value"); // what the run reads under "key"
        const QString kept = QStringLiteral("velmorax.settings: %1 cannot be written; using its settings for this run and"
                                            " leaving the file as it is (changes made in this run are not kept).");
        // Opened by QSettings, these are read, and every change is dropped
        // without a word.
        QTest::newRow("read-only file (mode 400)") << "read-only" << kept << "from the file";
        // The new file is written beside the old and renamed over it.
        QTest::newRow("file in a read-only folder") << "read-only folder" << kept << "from the file";
        QTest::newRow("link to a read-only file") << "link" << kept << "from the file";
        QTest::newRow("not there, in a read-only folder")
            << "missing" << QStringLiteral("velmorax.settings: %1 cannot be made; using the built-in settings for this run"
                                           " (changes made in this run are not kept).")
            << "";
    }

    void unwritableFileIsReadAndLeftAlone()
    {
        QFETCH(QString, kind);
        QFETCH(QString, warning);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString folder = dir.filePath("config/Velmorax");
        const QString path = folder + QStringLiteral("/Velmorax.ini");
        QVERIFY(QDir().mkpath(folder));
        QString file = path;
        if (kind == "link") {
            file = dir.filePath("dotfiles/velmorax.ini");
            QVERIFY(QDir().mkpath(QFileInfo(file).path()));
            QVERIFY(QFile::link(file, path));
        }
        if (kind != "missing")
            writeFile(file, iniOfSize(200));
        std::optional<ModeFor> mode;
        if (kind == "read-only" || kind == "link") {
            mode.emplace(file, 0400);
        } else if (kind == "read-only folder") {
            mode.emplace(folder, 0500);
        } else {
            // QSettings would make the missing folder in the nearest one.
            QVERIFY(QDir(folder).removeRecursively());
            mode.emplace(dir.filePath("config"), 0500);
        }
        const QString before = snapshot(path) + QStringLiteral("; ") + snapshot(file);

        std::optional<OrdinaryUser> user(std::in_place, dir.path());
        QVERIFY2(user->isOrdinary(), "running as root, the test could not act as nobody");
        auto settings = std::make_unique<SettingsFile>(path);
        QVERIFY(!settings->usesFile());
        QCOMPARE(warnings, QStringList{warning.arg(path)});
        QCOMPARE(settings->settings()->value("key").toString(), value);
        // A change holds for the run.
        settings->settings()->setValue("changed", "yes");
        settings->settings()->sync();
        QCOMPARE(settings->settings()->value("changed").toString(), QStringLiteral("yes"));
        settings.reset();
        user.reset();

        QCOMPARE(snapshot(path) + QStringLiteral("; ") + snapshot(file), before);
        QCOMPARE(warnings.size(), 1);
    }

private:
    QtMessageHandler m_previousHandler = nullptr;
};

QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
