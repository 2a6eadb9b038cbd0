// Capture file names, new files named only once whole, what a killed run
// left, the scalers, the image file encoder and the simulated capture's
// picture.

#include "capture/CaptureFiles.h"
#include "capture/CaptureScaling.h"
#include "capture/CaptureStore.h"
#include "capture/ImageFileEncoder.h"
#include "capture/SimulatedCapture.h"
#include "model/ResourceLocator.h"
#include "platform/StagedFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Returns only the permission bits (07777 keeps the set-id and sticky bits and drops the file-type
// bits), so a regular file written owner-only reads as 0600. A failed stat gives 0, which matches
// no mode the tests expect. stat follows symbolic links, so a link reports its target's mode.
mode_t fileMode(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// The pattern is the same on every call, so lossless round trips can be compared pixel for pixel.
// Each channel wraps at 256 through the mask: x = 40 gives red 280 & 255 = 24.
QImage testImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
    return image;
}

// Pixels that do not compress.
QImage noiseImage(int w, int h)
{
    // The fixed seed 7 gives the same noise on every run. OR-ing in 0xff000000 keeps the alpha
    // byte fully opaque, as Format_RGB32 expects. At 400 × 300 the encoded file is far larger than
    // the 4096-byte limit used below.
    QRandomGenerator random(7);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

// Gives an empty array when the file cannot be opened, so a comparison against saved bytes fails
// instead of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What write() gives with writes past 4 KiB refused (EFBIG; the signal that
// would come with it is ignored), as on a disk that fills up midway.
template<typename Write>
auto withFileSizeLimit(Write write)
{
    // Only the soft limit is lowered and the hard limit is copied unchanged, so the old soft limit
    // can be set back afterwards.
    struct rlimit previous {};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    struct rlimit limited = previous;
    // Without the SIG_IGN on the next line, going past the soft limit would end the whole test
    // process with SIGXFSZ instead of failing the write.
    limited.rlim_cur = 4096;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &limited);
    // The limit is lifted before the old handler comes back, so no SIGXFSZ can arrive while the
    // default handler is in place.
    auto result = write();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    return result;
}

// What write() gives while folder is read-only.
template<typename Write>
auto inReadOnlyFolder(const QString &folder, Write write)
{
    // Owner read and execute stay, so the folder can still be listed and entered; only creating or
    // renaming entries in it is refused.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The second setPermissions gives the owner write access again, so QTemporaryDir can delete
    // the folder when the test ends.
    auto result = write();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return result;
}

// Restores the umask when a test ends.
struct UmaskScope
{
    // umask returns the mask it replaces, so one call both installs the new mask and records the
    // old one. The destructor restores it even when a QVERIFY or QCOMPARE returns early from the
    // test.
    explicit UmaskScope(mode_t mask) : previous(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous); }
    mode_t previous;
};

} // namespace

// Each slot ending in _data fills a table of rows, and QTest runs the slot of the same name once
// per row, reading its columns with QFETCH.
class CaptureFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void stampsAndNames_data();
    void stampsAndNames();
    void sameSecondGetsNumberedNames();
    void foldersAndFilesAreOwnerOnly_data();
    void foldersAndFilesAreOwnerOnly();
    void captureFolderFailsWithTheSystemsReason();
    void newFileIsNamedOnlyWhenWhole_data();
    void newFileIsNamedOnlyWhenWhole();
    void workFileIsHiddenAndHeld();
    void leftoversOfAKilledRun_data();
    void leftoversOfAKilledRun();
    void previewImage_data();
    void previewImage();
    void previewPicture_data();
    void previewPicture();
    void encoderFormats_data();
    void encoderFormats();
    void pngKeepsTransparency();
    void jpegQuality_data();
    void jpegQuality();
    void encoderReplacesAndKeepsOldFileOnFailure_data();
    void encoderReplacesAndKeepsOldFileOnFailure();
    void encoderRefusesNullImage();
    void confirmationSoundIsFoundInResources();
    void simulatedPicture_data();
    void simulatedPicture();
};

void CaptureFilesTest::stampsAndNames_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("baseName");
    // The mode's word goes between the prefix and the stamp; full screen becomes two hyphenated
    // words.
    QTest::newRow("area") << int(CaptureMode::area) << "Velmorax-Area-2025-03-07-09-05-02";
    QTest::newRow("full screen") << int(CaptureMode::fullscreen) << "Velmorax-Full-Screen-2025-03-07-09-05-02";
    QTest::newRow("timer") << int(CaptureMode::timer) << "Velmorax-Timer-2025-03-07-09-05-02";
}

// The file stamp is zero-padded year-month-day-hour-minute-second. The display stamp keeps only
// hours and minutes, so 09:05:02 shows as 09:05.
void CaptureFilesTest::stampsAndNames()
{
    QFETCH(int, mode);
    QFETCH(QString, baseName);
    const QDateTime time(QDate(2025, 3, 7), QTime(9, 5, 2));
    QCOMPARE(CaptureFiles::fileStamp(time), QStringLiteral("2025-03-07-09-05-02"));
    QCOMPARE(CaptureFiles::displayStamp(time), QStringLiteral("09:05"));
    QCOMPARE(CaptureFiles::captureBaseName(CaptureMode(mode), time), baseName);
    QCOMPARE(CaptureFiles::quickActionBaseName(time), QStringLiteral("Velmorax-Quick-2025-03-07-09-05-02"));
}

// Three captures in the same second: the first takes the bare name and the later ones get -2 and
// -3, so numbering starts at 2.
void CaptureFilesTest::sameSecondGetsNumberedNames()
{
    QTemporaryDir root;
    const QDateTime time(QDate(2025, 3, 7), QTime(9, 5, 2));
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        // capturePlace is asked again each time and returns either a FilePlace or a
        // CaptureFailure. Because the same base name comes back each time, the numbering has to
        // come from writeNew.
        const auto place = CaptureFiles::capturePlace(root.path(), CaptureMode::area, time);
        QVERIFY(std::holds_alternative<CaptureFiles::FilePlace>(place));
        const auto &[folder, baseName] = std::get<CaptureFiles::FilePlace>(place);
        // The heights 8, 9 and 10 tell the three files apart, so a later write that replaced an
        // earlier file would show up in the height check.
        const auto path = ImageFileEncoder::writeNew(testImage(8, 8 + i), folder, baseName);
        QVERIFY(std::holds_alternative<QString>(path));
        names.append(QFileInfo(std::get<QString>(path)).fileName());
        // Each keeps its own picture: none replaced another.
        QCOMPARE(QImage(std::get<QString>(path)).height(), 8 + i);
    }
    // writeNew adds the .png extension when no format is given.
    QCOMPARE(names, QStringList({"Velmorax-Area-2025-03-07-09-05-02.png", "Velmorax-Area-2025-03-07-09-05-02-2.png",
                                 "Velmorax-Area-2025-03-07-09-05-02-3.png"}));
    // A file someone else put there is never taken over, even a link.
    const QString folder = CaptureFiles::quickActionFolder(root.path());
    QVERIFY(QDir().mkpath(folder));
    // The link's target, elsewhere.png, does not exist, so the link dangles but still takes up the
    // quick-action name.
    QVERIFY(QFile::link(root.filePath("elsewhere.png"), folder + "/Velmorax-Quick-2025-03-07-09-05-02.png"));
    const auto place = CaptureFiles::quickActionPlace(root.path(), time);
    QVERIFY(std::holds_alternative<CaptureFiles::FilePlace>(place));
    const auto quick = ImageFileEncoder::writeNew(testImage(8, 8), std::get<CaptureFiles::FilePlace>(place).folder,
                                                  std::get<CaptureFiles::FilePlace>(place).baseName);
    QVERIFY(std::holds_alternative<QString>(quick));
    // The linked name counts as taken, so the quick-action capture is numbered -2 just like a
    // plain file of that name would be.
    QCOMPARE(QFileInfo(std::get<QString>(quick)).fileName(), QStringLiteral("Velmorax-Quick-2025-03-07-09-05-02-2.png"));
    // Writing through the link would have created elsewhere.png in root, so its absence shows the
    // link was never opened.
    QVERIFY(!QFileInfo::exists(root.filePath("elsewhere.png")));
}

void CaptureFilesTest::foldersAndFilesAreOwnerOnly_data()
{
    QTest::addColumn<int>("mask");
    // The mode of folders that were there already (0: none were).
    QTest::addColumn<int>("existing");
    // Rows with 0 in the existing column let the code create every folder itself, under the given
    // umask.
    QTest::newRow("usual umask 022") << 022 << 0;
    QTest::newRow("open umask 000") << 0 << 0;
    // Made by another program, or by an earlier version: the folders of our
    // own are tightened, the user's cache folder keeps its mode.
    QTest::newRow("folders there at 0755") << 022 << 0755;
    QTest::newRow("folders there at 0777") << 022 << 0777;
}

// Expected modes are checked with the umask actually set for the row, so a mode that came from the
// umask instead of an explicit choice would fail the 000 row.
void CaptureFilesTest::foldersAndFilesAreOwnerOnly()
{
    QFETCH(int, mask);
    QFETCH(int, existing);
    UmaskScope scope{mode_t(mask)};
    QTemporaryDir root;
    const QString cacheRoot = root.filePath("cache");
    // Folders made before the code runs are set to the row's mode with chmod, which the umask does
    // not affect.
    if (existing != 0) {
        for (const QString &folder : {cacheRoot, CaptureFiles::captureFolder(cacheRoot),
                                      CaptureFiles::quickActionFolder(cacheRoot)}) {
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(existing)), 0);
        }
    }
    const QDateTime time = QDateTime::currentDateTime();
    const auto capturePlace = CaptureFiles::capturePlace(cacheRoot, CaptureMode::window, time);
    QVERIFY(std::holds_alternative<CaptureFiles::FilePlace>(capturePlace));
    const auto quickPlace = CaptureFiles::quickActionPlace(cacheRoot, time);
    QVERIFY(std::holds_alternative<CaptureFiles::FilePlace>(quickPlace));
    // The cache root keeps whatever mode it already had, but gets 0700 when the code creates it.
    // The two folders of the code's own are 0700 in every row, so 0755 and 0777 were tightened.
    QCOMPARE(fileMode(cacheRoot), mode_t(existing != 0 ? existing : 0700));
    QCOMPARE(fileMode(CaptureFiles::captureFolder(cacheRoot)), mode_t(0700));
    QCOMPARE(fileMode(CaptureFiles::quickActionFolder(cacheRoot)), mode_t(0700));
    for (const auto &place : {capturePlace, quickPlace}) {
        const auto &target = std::get<CaptureFiles::FilePlace>(place);
        // Both commit modes are checked, so the owner-only mode cannot depend on which path the
        // file was committed through.
        for (const ImageFileEncoder::Commit commit : {ImageFileEncoder::Commit::cached, ImageFileEncoder::Commit::durable}) {
            const auto path = ImageFileEncoder::writeNew(testImage(8, 8), target.folder, target.baseName,
                                                         FileAccess::ownerOnly, commit);
            QVERIFY(std::holds_alternative<QString>(path));
            // 0600 holds under umask 000 as well, where a file created the usual way would be
            // 0666.
            QCOMPARE(fileMode(std::get<QString>(path)), mode_t(0600));
            // Replaced by the encoder, a capture file stays private.
            QVERIFY(!ImageFileEncoder::write(testImage(9, 9), std::get<QString>(path), ExportFormat::png));
            QCOMPARE(fileMode(std::get<QString>(path)), mode_t(0600));
        }
    }
    const QString fresh = root.filePath("fresh.jpg");
    // A file that did not exist before, written by write, also comes out 0600 in this test.
    QVERIFY(!ImageFileEncoder::write(testImage(8, 8), fresh, ExportFormat::jpeg));
    QCOMPARE(fileMode(fresh), mode_t(0600));
    // A new file for everyone's eyes (the Downloads save) gets what the umask gives.
    const auto shared = ImageFileEncoder::writeNew(testImage(8, 8), root.path(), "Velmorax-shared", FileAccess::usual);
    QVERIFY(std::holds_alternative<QString>(shared));
    // FileAccess::usual leaves the mode to the umask: umask 022 gives 0644, umask 000 gives 0666.
    QCOMPARE(fileMode(std::get<QString>(shared)), mode_t(0666 & ~mask));
}

// A regular file occupies the capture folder's path, so the folder cannot be created there.
void CaptureFilesTest::captureFolderFailsWithTheSystemsReason()
{
    QTemporaryDir root;
    // A file where the capture folder should be.
    QFile blocker(root.filePath("Velmorax"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto place = CaptureFiles::capturePlace(root.path(), CaptureMode::area, QDateTime::currentDateTime());
    // The tests pair system causes with an empty error code and a non-empty description; a code is
    // set only for failures the encoder detects itself, such as a null image.
    QVERIFY(std::holds_alternative<CaptureFailure>(place));
    QVERIFY(!std::get<CaptureFailure>(place).error.has_value());
    QVERIFY(!std::get<CaptureFailure>(place).description.isEmpty());
}

// Whatever stops a new file midway, nothing is left under its name, nor
// anything beside it; the name is free for the next one.
void CaptureFilesTest::newFileIsNamedOnlyWhenWhole_data()
{
    // The systemReason column says whether the failure comes from the operating system, which
    // shows up as an empty error code.
    QTest::addColumn<QString>("cause");
    QTest::addColumn<bool>("systemReason");
    QTest::newRow("disk limit reached") << "file size limit" << true;
    QTest::newRow("folder not writable") << "read-only folder" << true;
    QTest::newRow("no picture") << "null image" << false;
}

void CaptureFilesTest::newFileIsNamedOnlyWhenWhole()
{
    QFETCH(QString, cause);
    QFETCH(bool, systemReason);
    QTemporaryDir dir;
    std::variant<QString, CaptureFailure> written;
    if (cause == "file size limit") {
        // The noise image cannot fit in 4096 bytes, so the write fails partway, like a disk that
        // fills up.
        written = withFileSizeLimit([&] {
            return ImageFileEncoder::writeNew(noiseImage(400, 300), dir.path(), "Velmorax-Area-2025-03-07-09-05-02",
                                              FileAccess::ownerOnly, ImageFileEncoder::Commit::cached);
        });
    } else if (cause == "read-only folder") {
        // Root bypasses permission bits, so the folder would not really be read-only and the row
        // could not fail as expected.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        written = inReadOnlyFolder(dir.path(), [&] {
            return ImageFileEncoder::writeNew(testImage(70, 70), dir.path(), "Velmorax-Area-2025-03-07-09-05-02");
        });
    } else {
        // A null QImage fails before anything is written, and carries an error code instead of a
        // system reason.
        written = ImageFileEncoder::writeNew(QImage(), dir.path(), "Velmorax-Area-2025-03-07-09-05-02");
    }
    QVERIFY(std::holds_alternative<CaptureFailure>(written));
    QCOMPARE(std::get<CaptureFailure>(written).error.has_value(), !systemReason);
    QVERIFY(!std::get<CaptureFailure>(written).description.isEmpty());
    // Hidden and system entries are listed too, so a leftover hidden work file or reserved empty
    // file would show up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    // The failed attempt took nothing, so the next write gets the bare name and not -2.
    const auto next = ImageFileEncoder::writeNew(testImage(8, 8), dir.path(), "Velmorax-Area-2025-03-07-09-05-02");
    QVERIFY(std::holds_alternative<QString>(next));
    QCOMPARE(QFileInfo(std::get<QString>(next)).fileName(), QStringLiteral("Velmorax-Area-2025-03-07-09-05-02.png"));
}

// A file that another program writes by its path: hidden, held by its
// writer (a later start leaves it alone), gone unless it is given its name.
void CaptureFilesTest::workFileIsHiddenAndHeld()
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString baseName = QStringLiteral("Velmorax-Area-2025-03-07-09-05-02");
    {
        // The work file is made directly in the target folder, so publishing it only needs a new
        // name in the same folder.
        StagedFile abandoned(folder, QStringLiteral(".png"), true, StagedFile::Naming::workFile);
        QVERIFY2(abandoned.isOpen(), qPrintable(abandoned.errorString()));
        const QFileInfo work(abandoned.path());
        QCOMPARE(work.absolutePath(), QFileInfo(folder).absoluteFilePath());
        QVERIFY(work.fileName().startsWith(QLatin1Char('.')));
        QVERIFY(work.fileName().endsWith(QStringLiteral(".png")));
        QVERIFY(StagedFile::isWorkFileName(work.fileName()));
        // Owner-only from the start, before any picture bytes are in it.
        QCOMPARE(fileMode(abandoned.path()), mode_t(0600));
        // QImage::save opens the file by its path, as another program would, instead of going
        // through the StagedFile object.
        QVERIFY(testImage(20, 10).save(abandoned.path(), "png"));
        // Held while it is written: a later start's clean-up keeps it.
        StagedFile::removeAbandoned(folder);
        QVERIFY(work.exists());
    }
    // Not given a name: it goes.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());

    // A second work file in the same folder; this one is published.
    StagedFile staged(folder, QStringLiteral(".png"), true, StagedFile::Naming::workFile);
    QVERIFY(testImage(20, 10).save(staged.path(), "png"));
    // publish returns the final path, or nullopt with errorString set when it fails.
    const std::optional<QString> published = staged.publish(baseName, QStringLiteral("png"), false);
    QVERIFY2(published.has_value(), qPrintable(staged.errorString()));
    // The final name is the folder, the base name and the extension given to publish, with no
    // number since the name was free.
    QCOMPARE(*published, folder + "/" + baseName + ".png");
    QCOMPARE(QImage(*published).size(), QSize(20, 10));
    QCOMPARE(fileMode(*published), mode_t(0600));
    // Only the published file remains; no work file is left beside it.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList({baseName + ".png"}));
}

// At start, what a run that was killed left goes: work files nobody holds,
// and the empty files earlier versions reserved names with, in the capture
// folders only. Captures, the user's files and anything that is not a
// regular empty file of ours stay.
void CaptureFilesTest::leftoversOfAKilledRun_data()
{
    // The capture folder, the quick-action folder and the cache root itself are the three places a
    // leftover may be.
    QTest::addColumn<QString>("folder"); // "captures", "quick" or "cache" (the user's cache folder)
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // empty, picture, link to empty, folder, fifo
    QTest::addColumn<bool>("removed");
    const QString capture = "Velmorax-Full-Screen-2025-03-07-09-05-02.png";
    // The first five rows are removed: empty files with capture or quick-action names, and work
    // files, whether empty or holding a picture.
    QTest::newRow("empty capture") << "captures" << capture << "empty" << true;
    QTest::newRow("empty numbered capture") << "captures" << "Velmorax-Area-2025-03-07-09-05-02-3.png" << "empty"
                                            << true;
    QTest::newRow("empty quick-action image") << "quick" << "Velmorax-Quick-2025-03-07-09-05-02.png" << "empty"
                                              << true;
    QTest::newRow("work file") << "captures" << ".velmorax-writing-Ab3dE9.png" << "picture" << true;
    QTest::newRow("empty work file") << "quick" << ".velmorax-writing-Ab3dE9.png" << "empty" << true;
    QTest::newRow("whole capture") << "captures" << capture << "picture" << false;
    // The name has to match the whole capture pattern: a date with no time of day does not count
    // as one of ours.
    QTest::newRow("empty, not our name") << "captures" << "notes.png" << "empty" << false;
    QTest::newRow("empty, almost our name") << "captures" << "Velmorax-Full-Screen-2025-03-07.png" << "empty"
                                            << false;
    // The same empty capture name is kept in the cache root, because clean-up looks only in the
    // two capture folders.
    QTest::newRow("empty capture name outside the capture folder") << "cache" << capture << "empty" << false;
    // A symbolic link is not a regular file, so it stays even though its target is an empty file.
    QTest::newRow("link to an empty file") << "captures" << capture << "link to empty" << false;
    QTest::newRow("folder of our name") << "captures" << capture << "folder" << false;
    // A fifo is not a regular file either, so a work file's name is not enough to remove it.
    QTest::newRow("fifo of a work file's name") << "captures" << ".velmorax-writing-Ab3dE9.png" << "fifo" << false;
}

void CaptureFilesTest::leftoversOfAKilledRun()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    QTemporaryDir root;
    const QString cacheRoot = root.filePath("cache");
    // Nothing else creates the capture folder before files are put in it, so the test relies on
    // this mkpath producing it as well.
    QVERIFY(QDir().mkpath(CaptureFiles::quickActionFolder(cacheRoot)));
    const QString where = folder == "captures" ? CaptureFiles::captureFolder(cacheRoot)
        : folder == "quick"                    ? CaptureFiles::quickActionFolder(cacheRoot)
                                               : cacheRoot;
    const QString path = where + "/" + name;
    // An empty file outside the capture folders, used as the link target and to check that
    // clean-up stays inside those folders.
    const QString outside = root.filePath("empty-elsewhere");
    // The temporary QFile is destroyed at the end of the statement, which closes it and leaves an
    // empty file.
    QVERIFY(QFile(outside).open(QIODevice::WriteOnly));
    if (kind == "empty") {
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    } else if (kind == "picture") {
        QVERIFY(testImage(16, 16).save(path, "png"));
    } else if (kind == "link to empty") {
        QVERIFY(QFile::link(outside, path));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    // A whole capture beside it always stays.
    const QString kept = CaptureFiles::captureFolder(cacheRoot) + "/Velmorax-Window-2025-03-07-09-05-02.png";
    QVERIFY(testImage(16, 16).save(kept, "png"));

    CaptureFiles::removeLeftovers(cacheRoot);
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is also
    // checked to see whether the link itself remained.
    QCOMPARE(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), !removed);
    // Removing the link must not remove the file it points to.
    QVERIFY(QFileInfo::exists(outside));
    QCOMPARE(QImage(kept).size(), QSize(16, 16));
}

void CaptureFilesTest::previewImage_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<bool>("same");
    // Images no wider than the limit come back unchanged; wider ones are scaled to the limit's
    // width, keeping the aspect ratio, with height rounded.
    QTest::newRow("exactly 600") << QSize(600, 401) << 600 << QSize(600, 401) << true;
    QTest::newRow("narrower") << QSize(20, 900) << 600 << QSize(20, 900) << true;
    // 400 × 600/601 = 399.33 → 399
    QTest::newRow("601 wide") << QSize(601, 400) << 600 << QSize(600, 399) << false;
    // 2880 × 1800 → 600 × 375
    QTest::newRow("desktop") << QSize(2880, 1800) << 600 << QSize(600, 375) << false;
    // A sliver keeps one pixel: 1000 × 1 → 320 × 0.32 → 1.
    QTest::newRow("sliver") << QSize(1000, 1) << 320 << QSize(320, 1) << false;
    // Halves round away from zero: 1000 × 25 at 100 → 2.5 → 3 (not 2).
    QTest::newRow("half rounds up") << QSize(1000, 25) << 100 << QSize(100, 3) << false;
    // 375 × 320 / 600 = 200 exactly.
    QTest::newRow("thumbnail 320") << QSize(600, 375) << 320 << QSize(320, 200) << false;
}

void CaptureFilesTest::previewImage()
{
    QFETCH(QSize, source);
    QFETCH(int, limit);
    QFETCH(QSize, expected);
    QFETCH(bool, same);
    const QImage image = testImage(source.width(), source.height());
    const QImage preview = CaptureScaling::previewImage(image, limit);
    QCOMPARE(preview.size(), expected);
    // Equal cache keys mean the same image data came back, with no scaled copy made.
    QCOMPARE(preview.cacheKey() == image.cacheKey(), same);
}

void CaptureFilesTest::previewPicture_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QSizeF>("points");
    QTest::addColumn<qreal>("limit");
    QTest::addColumn<QSizeF>("expectedPoints");
    QTest::addColumn<QSize>("expectedPixels");
    // The limit is compared with the width in points, not pixels; a width equal to the limit is
    // left alone.
    QTest::newRow("not wider") << QSize(680, 400) << QSizeF(680, 400) << 680.0 << QSizeF(680, 400) << QSize(680, 400);
    // Points are not rounded; the bitmap keeps two pixels per point.
    QTest::newRow("retina") << QSize(2000, 1001) << QSizeF(1000, 500.5) << 320.0 << QSizeF(320, 160.16)
                            << QSize(640, 320);
    // 333 × 680 / 1001 = 226.2, which rounds to 226 pixels, while the points keep the fraction.
    QTest::newRow("fraction") << QSize(1001, 333) << QSizeF(1001, 333) << 680.0
                              << QSizeF(680, 333 * 680.0 / 1001) << QSize(680, 226);
}

void CaptureFilesTest::previewPicture()
{
    QFETCH(QSize, pixels);
    QFETCH(QSizeF, points);
    QFETCH(qreal, limit);
    QFETCH(QSizeF, expectedPoints);
    QFETCH(QSize, expectedPixels);
    const Picture picture(testImage(pixels.width(), pixels.height()), points);
    const Picture preview = CaptureScaling::previewPicture(picture, limit);
    // Point sizes are fractional, so they are compared within 1e-9 instead of exactly.
    QVERIFY(std::abs(preview.width() - expectedPoints.width()) < 1e-9);
    QVERIFY(std::abs(preview.height() - expectedPoints.height()) < 1e-9);
    QCOMPARE(preview.pixelSize(), expectedPixels);
    // The same Picture object comes back only when no scaling was needed.
    QCOMPARE(preview.isSameObject(picture), points.width() <= limit);
}

void CaptureFilesTest::encoderFormats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("written");
    // mp4 and the last row's format have no image encoding of their own, so both are written as
    // PNG.
    QTest::newRow("png") << int(ExportFormat::png) << QByteArray("png");
    QTest::newRow("jpeg") << int(ExportFormat::jpeg) << QByteArray("jpeg");
    QTest::newRow("tiff") << int(ExportFormat::tiff) << QByteArray("tiff");
    QTest::newRow("mp4 writes png") << int(ExportFormat::mp4) << QByteArray("png");
    QTest::newRow("velmorax writes png") << int(ExportFormat::velmorax) << QByteArray("png");
}

void CaptureFilesTest::encoderFormats()
{
    QFETCH(int, format);
    QFETCH(QByteArray, written);
    QTemporaryDir dir;
    // The .bin suffix keeps the extension from choosing the format, so only ExportFormat decides
    // it.
    const QString path = dir.filePath("out.bin");
    const QImage image = testImage(64, 40);
    QVERIFY(!ImageFileEncoder::write(image, path, ExportFormat(format)));
    QImageReader reader(path);
    // The reader judges the format from the bytes, not the file name.
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), written);
    const QImage back = reader.read();
    QCOMPARE(back.size(), image.size());
    // JPEG is lossy, so only its size is compared; the other formats must give back the same
    // pixels.
    if (written != "jpeg")
        QCOMPARE(back.convertToFormat(QImage::Format_RGB32), image);
    // Only the target file remains; no work file is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"out.bin"}));
}

void CaptureFilesTest::pngKeepsTransparency()
{
    QTemporaryDir dir;
    // A premultiplied ARGB image with a fully transparent border round an opaque red rectangle.
    QImage rounded(40, 30, QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 35; ++x)
            rounded.setPixel(x, y, qRgba(200, 30, 30, 255));
    QVERIFY(!ImageFileEncoder::write(rounded, dir.filePath("r.png"), ExportFormat::png));
    const QImage back(dir.filePath("r.png"));
    // The corner must stay transparent, so the encoder keeps the alpha channel for PNG.
    QCOMPARE(qAlpha(back.pixel(0, 0)), 0);
    QCOMPARE(back.pixelColor(10, 10), QColor(200, 30, 30));
}

void CaptureFilesTest::jpegQuality_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("quality");
    QTest::newRow("40") << 40.0 << 40;
    QTest::newRow("92") << 92.0 << 92;
    // The percent is rounded and held between 10 and 100: 5 becomes 10, 150 becomes 100, and 40.5
    // becomes 41.
    QTest::newRow("below the floor") << 5.0 << 10;
    QTest::newRow("above one") << 150.0 << 100;
    QTest::newRow("fraction rounds") << 40.5 << 41;
}

void CaptureFilesTest::jpegQuality()
{
    QFETCH(double, percent);
    QFETCH(int, quality);
    QCOMPARE(ImageFileEncoder::jpegQuality(percent), quality);
    // The file holds exactly what Qt's JPEG writer makes at that quality.
    QTemporaryDir dir;
    const QImage image = testImage(120, 80);
    // The fourth argument to write is the percent before clamping; the encoder turns it into the
    // quality itself.
    QVERIFY(!ImageFileEncoder::write(image, dir.filePath("q.jpg"), ExportFormat::jpeg, percent));
    QBuffer expected;
    expected.open(QIODevice::WriteOnly);
    // A QImageWriter at the expected quality writes into memory for comparison.
    QImageWriter writer(&expected, "jpeg");
    writer.setQuality(quality);
    QVERIFY(writer.write(image));
    // The bytes must match exactly, so the encoder may not add any writer setting beyond the
    // quality.
    QCOMPARE(readAll(dir.filePath("q.jpg")), expected.data());
}

void CaptureFilesTest::encoderReplacesAndKeepsOldFileOnFailure_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<bool>("systemReason");
    QTest::newRow("disk limit reached") << "file size limit" << true;
    QTest::newRow("folder not writable") << "read-only folder" << true;
    QTest::newRow("cannot be encoded") << "too wide for JPEG" << false;
}

void CaptureFilesTest::encoderReplacesAndKeepsOldFileOnFailure()
{
    QFETCH(QString, cause);
    QFETCH(bool, systemReason);
    QTemporaryDir dir;
    const QString path = dir.filePath("shot.png");
    // Writing twice proves the encoder can replace an existing file before the failing cases are
    // tried.
    QVERIFY(!ImageFileEncoder::write(testImage(30, 20), path, ExportFormat::png));
    QVERIFY(!ImageFileEncoder::write(testImage(50, 10), path, ExportFormat::png));
    QCOMPARE(QImage(path).size(), QSize(50, 10));
    const QByteArray before = readAll(path);

    std::optional<CaptureFailure> failure;
    if (cause == "file size limit") {
        // The 4096-byte limit stops the noise PNG partway through.
        failure = withFileSizeLimit([&] { return ImageFileEncoder::write(noiseImage(400, 300), path, ExportFormat::png); });
    } else if (cause == "read-only folder") {
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        // shot.png was written with owner write access, so this row fails only because something
        // new cannot be created in the folder.
        failure = inReadOnlyFolder(dir.path(), [&] { return ImageFileEncoder::write(testImage(70, 70), path, ExportFormat::jpeg); });
    } else {
        // 70000 pixels is wider than the largest width a JPEG can record, 65535, so encoding fails
        // with an error code instead of a system reason.
        failure = ImageFileEncoder::write(QImage(70000, 1, QImage::Format_RGB32), path, ExportFormat::jpeg);
    }
    QVERIFY(failure.has_value());
    QCOMPARE(failure->error.has_value(), !systemReason);
    QVERIFY(!failure->description.isEmpty());
    // The old file is whole, and nothing is left beside it.
    QCOMPARE(readAll(path), before);
    // Hidden files are listed as well, to catch a leftover work file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"shot.png"}));
}

void CaptureFilesTest::encoderRefusesNullImage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("none.png");
    // A null image is refused before any file is created.
    const std::optional<CaptureFailure> failure = ImageFileEncoder::write(QImage(), path, ExportFormat::png);
    QVERIFY(failure.has_value());
    QCOMPARE(failure->error, std::optional<CaptureError>(CaptureError::noImage));
    QCOMPARE(failure->description, QStringLiteral("The screenshot file could not be read."));
    QVERIFY(!QFileInfo::exists(path));
}

void CaptureFilesTest::confirmationSoundIsFoundInResources()
{
    QTemporaryDir program;
    // Resource lookup is pointed at an empty temporary program folder, so the sound cannot be
    // found yet and the URL is empty.
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(program.path()));
    QVERIFY(CaptureStore::screenshotSoundURL().isEmpty());
    QVERIFY(QDir().mkpath(program.filePath("resources/Sounds")));
    QFile sound(program.filePath("resources/Sounds/screenshot-confirmation.mp3"));
    QVERIFY(sound.open(QIODevice::WriteOnly));
    sound.close();
    const QUrl found = CaptureStore::screenshotSoundURL();
    // The override is cleared before the comparison, so a failing QCOMPARE cannot leave the lookup
    // pointed at a deleted folder.
    ResourceLocator::overrideRoots(std::nullopt);
    // Canonical paths are compared so that symbolic links in the temporary folder's path do not
    // matter.
    QCOMPARE(QFileInfo(found.toLocalFile()).canonicalFilePath(), QFileInfo(sound.fileName()).canonicalFilePath());
}

void CaptureFilesTest::simulatedPicture_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("cardAccents");
    // The card accents rotate with the index: card i uses accent (index + i) % 3, so index 1 gives
    // 1, 2, 0.
    QTest::newRow("first") << 1 << QList<int>{1, 2, 0};
    QTest::newRow("second") << 2 << QList<int>{2, 0, 1};
    QTest::newRow("third") << 3 << QList<int>{0, 1, 2};
}

void CaptureFilesTest::simulatedPicture()
{
    QFETCH(int, index);
    QFETCH(QList<int>, cardAccents);
    // The simulated picture is 1440 × 920 with a device pixel ratio of 1, so pixel coordinates can
    // be probed directly.
    const QImage image = SimulatedCapture::image(index, CaptureMode::area);
    QCOMPARE(image.size(), QSize(1440, 920));
    QCOMPARE(image.devicePixelRatio(), 1.0);

    const QColor accents[3] = {QColor::fromRgbF(0.92f, 0.58f, 0.28f), QColor::fromRgbF(0.27f, 0.55f, 0.77f),
                               QColor::fromRgbF(0.84f, 0.28f, 0.46f)};
    // Two levels per channel allow for rounding when float colours are stored in 8 bits.
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
            && std::abs(a.blue() - b.blue()) <= 2;
    };
    // Each card's left strip, between the card's edge and its inner panel
    // (cards stand 282..642 from the top once flipped).
    for (int i = 0; i < 3; ++i) {
        // The probes sit at x = 265, 575 and 885, at mid-height y = 460.
        const QColor seen = image.pixelColor(250 + 310 * i + 15, 460);
        QVERIFY2(near(seen, accents[cardAccents.at(i)]),
                 qPrintable(QStringLiteral("card %1: %2").arg(i).arg(seen.name())));
    }
    // The gradient, away from the panel: along (cos a, -sin a) with y down,
    // a = 11n + 18 degrees, spanning the image; stops at 0, 0.5, 1.
    const double a = (index * 11.0 + 18.0) * M_PI / 180.0;
    // The y component is negated because image y grows downwards.
    const double dx = std::cos(a), dy = -std::sin(a);
    // The gradient's length along its direction, measured across the whole image. For index 1, a =
    // 29°: 1440 × 0.875 + 920 × 0.485 ≈ 1706.
    const double extent = std::abs(1440 * dx) + std::abs(920 * dy);
    const QList<QPointF> probes{{60, 460}, {1400, 100}, {720, 60}, {720, 880}, {60, 880}};
    const double stops[3][3] = {{0.95, 0.34, 0.16}, {0.12, 0.40, 0.62}, {0.06, 0.07, 0.09}};
    for (const QPointF &p : probes) {
        // Projects the probe, taken from the centre (720, 460), onto the direction; dividing by
        // the extent and adding 0.5 maps it to 0..1. Clamping keeps corner probes from running
        // past the end stops.
        const double t = std::clamp(((p.x() - 720) * dx + (p.y() - 460) * dy) / extent + 0.5, 0.0, 1.0);
        // Below t = 0.5 the colour blends the first two stops, above it the last two. For example,
        // t = 0.75 gives seg 1 and f = 0.5, halfway between the middle and last stops.
        const int seg = t < 0.5 ? 0 : 1;
        const double f = (t - 0.5 * seg) / 0.5;
        QColor expected = QColor::fromRgbF(float(stops[seg][0] + (stops[seg + 1][0] - stops[seg][0]) * f),
                                           float(stops[seg][1] + (stops[seg + 1][1] - stops[seg][1]) * f),
                                           float(stops[seg][2] + (stops[seg + 1][2] - stops[seg][2]) * f));
        const QColor seen = image.pixelColor(p.toPoint());
        // Three levels per channel allow for rounding in the drawn gradient.
        QVERIFY2(std::abs(seen.red() - expected.red()) <= 3 && std::abs(seen.green() - expected.green()) <= 3
                     && std::abs(seen.blue() - expected.blue()) <= 3,
                 qPrintable(QStringLiteral("at %1,%2: %3 vs %4").arg(p.x()).arg(p.y()).arg(seen.name(), expected.name())));
    }
    // Setting the environment variable to a folder saves each simulated picture there, so it can
    // be looked at.
    if (!qEnvironmentVariableIsEmpty("VELMORAX_SAVE_LOOKS"))
        image.save(QStringLiteral("%1/simulated-%2.png").arg(qEnvironmentVariable("VELMORAX_SAVE_LOOKS")).arg(index));
}

// QTEST_MAIN supplies main(), which runs the private slots in the order they are declared. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(CaptureFilesTest)
#include "tst_capture_files.moc"
