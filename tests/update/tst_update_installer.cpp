// The installer end to end: the download, its checks and the replacement
// script, against a copy of the real release package.
#include "UpdateInstallerFixture.h"

// Qt Test suite for the updater. QTest runs each private slot in the order declared, and each
// `_data` slot feeds rows to the test of the same name. It uses the fixture's members and helpers:
// `m_base`, `m_installed`, `m_server`, `m_launcher`, `m_terminator`, `makePackage`, `runScript`
// and others. Script tests call the script directly through `runScript`. Installer tests go
// through `installAndWait`, which returns the error text, or an empty string on success.
class TestUpdateInstaller : public QObject, protected UpdateInstallerFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void installsAReleasePackage_data();
    void installsAReleasePackage();
    void refusesBeforeStartingTheScript_data();
    void refusesBeforeStartingTheScript();
    void refusesAFolderItCannotWrite();
    void scriptLeavesTheOldInstallOnABadPackage_data();
    void scriptLeavesTheOldInstallOnABadPackage();
    void scriptRefusesItsArguments_data();
    void scriptRefusesItsArguments();
    void scriptRemovesItsStaleStagingFolders();
    void scriptSwapsInOneStep();
    void scriptRepairsAKilledSwap_data();
    void scriptRepairsAKilledSwap();
    void scriptDropsSetIdBits();
    void scriptUnpacksWithItsOwnModes_data();
    void scriptUnpacksWithItsOwnModes();
    void scriptRefusesSpecialFiles_data();
    void scriptRefusesSpecialFiles();
    void choosesTheDestination_data();
    void choosesTheDestination();
    void reportsAScriptThatCannotStart();
    void cutsDigestsInTheMismatchText_data();
    void cutsDigestsInTheMismatchText();
};

// Runs once, before the first test function, so suite-wide set-up is shared by every row that
// follows.
void TestUpdateInstaller::initTestCase()
{
    // What is installed is judged by the tree, the marker and the modes.
    setUpSuite(true);
}

void TestUpdateInstaller::init()
{
    // Called before every test function and every data row, so each row starts from a fresh
    // fixture rather than from what an earlier row left.
    setUp();
}

void TestUpdateInstaller::cleanup()
{
    // Called after every test function and row, including ones that failed, so folders a failing
    // row left behind are still removed.
    tearDown();
}

void TestUpdateInstaller::installsAReleasePackage_data()
{
    // An empty folder means the row uses the fixture's own install at `m_installed`. Otherwise a
    // 1.0.0 install is unpacked under that folder name inside `m_base`.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("extraEntries");
    // Default case: a plain install folder and a package holding only "Velmorax".
    QTest::newRow("plain folder") << QString() << false;
    // Paths reach the script as arguments: nothing in them is run.
    QTest::newRow("folder with blanks, quotes and a command")
        << QStringLiteral("my apps 'x' \"y\" $(touch pwned) `touch pwned`") << false;
    // Entries beside "Velmorax/" in the package, one named like the place
    // the old copy is moved to during the swap, are ignored.
    QTest::newRow("package with other entries beside the program folder") << QString() << true;
}

void TestUpdateInstaller::installsAReleasePackage()
{
    QFETCH(QString, folder);
    QFETCH(bool, extraEntries);
    if (!folder.isEmpty()) {
        // Unpacking the 1.0.0 package into the odd folder gives a real install there.
        // `m_installed` is then moved to it, so every later check and the script's destination
        // argument use that path.
        QVERIFY(unpack(makePackage(QStringLiteral("1.0.0"), 1), m_base->filePath(folder)));
        m_installed = m_base->filePath(folder + QStringLiteral("/Velmorax"));
        QVERIFY(BundleLocator::isInstallFolder(m_installed));
    }
    // `makePackage` yields an empty path when it cannot build the package, hence the check.
    QString package = makePackage(QStringLiteral("1.2.0"), 7);
    QVERIFY(!package.isEmpty());
    if (extraEntries) {
        const QString tree = m_base->filePath(QStringLiteral("extra-tree"));
        // The package is unpacked, and "previous", "package" and "README" are added beside
        // Velmorax. It is then packed again with tar run inside the tree, so the member names
        // start at those four entries. "previous" and "package" match the names used inside
        // staging folders.
        QVERIFY(unpack(package, tree));
        QVERIFY(writeFile(tree + QStringLiteral("/previous/notes.txt"), "not the old copy"));
        QVERIFY(writeFile(tree + QStringLiteral("/package/notes.txt"), "not the package folder"));
        QVERIFY(writeFile(tree + QStringLiteral("/README"), "read me"));
        package = m_base->filePath(QStringLiteral("extra.tar.gz"));
        QVERIFY(run(QStringLiteral("tar"), {QStringLiteral("-czf"), package, QStringLiteral("previous"),
                                            QStringLiteral("package"), QStringLiteral("README"),
                                            QStringLiteral("Velmorax")}, tree));
    }
    // The manifest carries the package's real digest and points at the fixture server, which
    // counts requests for the download path checked below.
    VelmoraxUpdateManifest manifest = manifestFor(package, 7);
    // The digest is compared in lower case.
    manifest.sha256 = manifest.sha256->toUpper();
    auto installer = makeInstaller(m_installed);

    // An empty error string means every check passed and the script was launched.
    QCOMPARE(installAndWait(*installer, manifest), QString());
    // Exactly one request: the download is neither retried nor fetched twice.
    QCOMPARE(m_server->requestCount(QStringLiteral("/Velmorax-update-7.tar.gz")), 1);
    // The installer asked the running program to quit once, with a delay of 350 ms, after
    // launching the script.
    QCOMPARE(m_terminator->quitAfterMs, QList<int>{350});

    // The script gets every path as an argument.
    QCOMPARE(m_launcher->program, QStringLiteral("/bin/bash"));
    // Five arguments: the script, the downloaded package, the destination, the process id to wait
    // for, and the failure-reason path.
    QCOMPARE(m_launcher->arguments.size(), 5);
    const QString script = m_launcher->arguments.at(0);
    const QString downloaded = m_launcher->arguments.at(1);
    // The name is the prefix plus an upper-case UUID in its 8-4-4-4-12 layout, so each run gets a
    // new script name. Lower-case hex would not match.
    QVERIFY2(QRegularExpression(QStringLiteral(
                 "^velmorax-install-update-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.sh$"))
                 .match(QFileInfo(script).fileName()).hasMatch(),
             qPrintable(script));
    QCOMPARE(QFileInfo(downloaded).fileName(), QStringLiteral("Velmorax-update-7.tar.gz"));
    // Script and package sit in the same work folder.
    QCOMPARE(QFileInfo(script).absolutePath(), QFileInfo(downloaded).absolutePath());
    QCOMPARE(m_launcher->arguments.at(2), m_installed);
    QCOMPARE(m_launcher->arguments.at(3), QString::number(m_terminator->processId()));
    QCOMPARE(m_launcher->arguments.at(4), installer->failureReasonPath());
    // The failure reason goes to the cache's Updates folder under `m_base`, where
    // `takeFailureReason` later reads it.
    QCOMPARE(QFileInfo(installer->failureReasonPath()).absolutePath(),
             m_base->filePath(QStringLiteral("cache/Velmorax/Updates")));
    // The downloaded bytes match the package byte for byte.
    QCOMPARE(sha256Of(downloaded), sha256Of(package));
    // 0755: the owner writes, everyone reads and runs.
    QCOMPARE(QFileInfo(script).permissions() & 0x7077, QFileDevice::Permissions(0x7055));
    // The work folder is private.
    QCOMPARE(QFileInfo(QFileInfo(script).absolutePath()).permissions() & 0x0077, QFileDevice::Permissions());

    // Nothing is touched while the old program still runs.
    QTest::qWait(700);
    // After 700 ms the script still runs, because the process it waits for has not ended.
    QCOMPARE(m_launcher->process->state(), QProcess::Running);
    QCOMPARE(infoOf(m_installed).value("CFBundleShortVersionString").toString(), QStringLiteral("1.0.0"));

    m_terminator->program.kill();
    QVERIFY(m_terminator->program.waitForFinished());
    // Up to 120 s for unpacking and swapping before the check gives up.
    QVERIFY(m_launcher->process->waitForFinished(120000));
    QCOMPARE(m_launcher->process->exitStatus(), QProcess::NormalExit);
    // On a non-zero exit the script's output becomes the failure message.
    QVERIFY2(m_launcher->process->exitCode() == 0, m_launcher->process->readAll().constData());

    // The new version is in place, with its marker; the new program started.
    const QJsonObject info = infoOf(m_installed);
    QCOMPARE(info.value("CFBundleShortVersionString").toString(), QStringLiteral("1.2.0"));
    QCOMPARE(info.value("CFBundleVersion").toString(), QStringLiteral("7"));
    QVERIFY(BundleLocator::isInstallFolder(m_installed));
    QVERIFY(QFileInfo(m_installed + QStringLiteral("/resources")).isDir());
    // The shell makes the log before it writes the line: wait for the line.
    QTRY_VERIFY(startedLog().endsWith('\n'));
    // The started log holds the path of the program that was launched: the new copy inside the
    // install.
    QCOMPARE(startedLog().trimmed(), (m_installed + QStringLiteral("/velmorax")).toUtf8());

    // The old copy, the staging folder, the package and the script are gone.
    QCOMPARE(leftovers(), QStringList());
    // If the shell had run the `$(...)` or backticks in the folder name, a "pwned" file would
    // exist in the base, the root or the current folder.
    QVERIFY(QDir(m_base->path()).entryList({QStringLiteral("pwned")}).isEmpty());
    QVERIFY(QDir::root().entryList({QStringLiteral("pwned")}).isEmpty());
    QVERIFY(QDir::current().entryList({QStringLiteral("pwned")}).isEmpty());
}

void TestUpdateInstaller::refusesBeforeStartingTheScript_data()
{
    // `message` may hold `%1` (actual digest prefix) or `%2` (program folder), filled in the test.
    // `downloads` is how many requests the server must have seen.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("downloads");
    // The expected digest is cut to its first 12 characters ("000000000000") and followed by an
    // ellipsis; the actual one is cut the same way.
    QTest::newRow("wrong digest") << "wrong digest"
                                  << "Downloaded update failed verification (expected 000000000000\u2026, got %1\u2026)."
                                  << 1;
    // Given as "ABC" but shown as "abc": the text shows the lower-cased digest, whole because it
    // is shorter than 12.
    QTest::newRow("short digest shown whole") << "short digest"
                                              << "Downloaded update failed verification (expected abc\u2026, got %1\u2026)."
                                              << 1;
    // The blanks are kept, so the comparison fails. The shown 12 characters are the leading blank
    // plus 11 digest characters, hence the two placeholders.
    QTest::newRow("digest with blanks never matches") << "padded digest"
                                                      << "Downloaded update failed verification (expected  %1\u2026, got %2\u2026)."
                                                      << 1;
    // Zero downloads: a manifest without a usable digest is refused before any request.
    QTest::newRow("no digest") << "no digest" << AppUpdateInstaller::InstallError::missingDigest().errorDescription() << 0;
    QTest::newRow("empty digest") << "empty digest" << AppUpdateInstaller::InstallError::missingDigest().errorDescription() << 0;
    QTest::newRow("plain http to another host") << "remote http" << AppUpdateInstaller::InstallError::untrustedDownload().errorDescription() << 0;
    QTest::newRow("file URL") << "file url" << AppUpdateInstaller::InstallError::untrustedDownload().errorDescription() << 0;
    // One request: the server is asked once, and its redirect to plain http elsewhere is refused.
    QTest::newRow("redirect to plain http elsewhere") << "bad redirect" << AppUpdateInstaller::InstallError::untrustedDownload().errorDescription() << 1;
    QTest::newRow("404") << "404" << "The update download could not be completed." << 1;
    // Given up where it turns back to an address already asked.
    QTest::newRow("redirect loop") << "loop"
                                   << "The update download failed because the server sent it on to another address that "
                                      "was not followed (Too many redirects)."
                                   << 1;
    // Zero: the port is closed, so the fixture server never sees a request.
    QTest::newRow("connection refused") << "refused"
                                        << "The update download failed because the server refused the connection." << 0;
    // With no `%1` in the text, `QString::arg` fills the lowest placeholder present, so `%2` takes
    // the program folder.
    QTest::newRow("not an install folder") << "not an install" << "Velmorax cannot replace %2 because it is not a Velmorax install folder." << 0;
    // Same refusal even though an install exists under opt.
    QTest::newRow("not an install folder, shared copy present") << "not an install, shared copy"
        << "Velmorax cannot replace %2 because it is not a Velmorax install folder." << 0;
}

void TestUpdateInstaller::refusesBeforeStartingTheScript()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(int, downloads);

    const QString package = makePackage(QStringLiteral("1.2.0"), 7);
    QVERIFY(!package.isEmpty());
    VelmoraxUpdateManifest manifest = manifestFor(package, 7);
    // The real digest is kept before any row alters the manifest, to build the expected text.
    const QString digest = *manifest.sha256;
    QString programFolder = m_installed;

    if (fault == QLatin1String("wrong digest")) {
        // Sixty-four zeros: the right length, but never the package's digest.
        manifest.sha256 = QString(64, QLatin1Char('0'));
    } else if (fault == QLatin1String("short digest")) {
        manifest.sha256 = QStringLiteral("ABC");
    } else if (fault == QLatin1String("padded digest")) {
        manifest.sha256 = QLatin1Char(' ') + digest + QLatin1Char(' ');
        // `%1` takes 11 characters because the leading blank fills the first of the 12 shown; `%2`
        // takes the actual digest's first 12. No `%1` remains afterwards, so the later fill is
        // skipped.
        message = message.arg(digest.left(11), digest.left(12));
    } else if (fault == QLatin1String("no digest")) {
        // `reset` leaves the optional without a value; the next row gives it an empty string. Both
        // must give the same error.
        manifest.sha256.reset();
    } else if (fault == QLatin1String("empty digest")) {
        manifest.sha256 = QString();
    } else if (fault == QLatin1String("remote http")) {
        // The host is under ".invalid", which never resolves. The zero count shows the URL is
        // refused before any connection.
        manifest.downloadURL = QUrl(QStringLiteral("http://releases.velmorax.invalid/Velmorax-update-7.tar.gz"));
    } else if (fault == QLatin1String("file url")) {
        // A `file:` URL to the very package; its digest would match, yet it is refused.
        manifest.downloadURL = QUrl::fromLocalFile(package);
    } else if (fault == QLatin1String("bad redirect")) {
        ReleaseServer::Response redirect;
        redirect.status = 302;
        redirect.headers = {{"Location", "http://releases.velmorax.invalid/Velmorax-update-7.tar.gz"}};
        // Every request for the package now gets this 302 instead of the file.
        m_server->setResponse(QStringLiteral("/Velmorax-update-7.tar.gz"), redirect);
    } else if (fault == QLatin1String("404")) {
        m_server->setResponse(QStringLiteral("/Velmorax-update-7.tar.gz"), ReleaseServer::Response{404, "Not Found", "text/plain", {}, 0});
    } else if (fault == QLatin1String("loop")) {
        ReleaseServer::Response redirect;
        redirect.status = 302;
        // The redirect points back to the URL first asked, which makes the loop.
        redirect.headers = {{"Location", manifest.downloadURL.toEncoded()}};
        m_server->setResponse(QStringLiteral("/Velmorax-update-7.tar.gz"), redirect);
    } else if (fault == QLatin1String("refused")) {
        // `closedPortUrl` gives an address where nothing listens.
        manifest.downloadURL = ReleaseServer::closedPortUrl(QStringLiteral("/Velmorax-update-7.tar.gz"));
    } else if (fault.startsWith(QLatin1String("not an install"))) {
        // A program run from a system folder: without a marker the fallback
        // is the program's own folder, which must never be replaced.
        programFolder = m_base->filePath(QStringLiteral("usr/bin"));
        // Two files in the system folder; both must survive the refusal.
        QVERIFY(writeFile(programFolder + QStringLiteral("/velmorax"), "program"));
        QVERIFY(writeFile(programFolder + QStringLiteral("/other-tool"), "another program"));
        message = message.arg(programFolder);
        if (fault.endsWith(QLatin1String("shared copy")))
            QVERIFY(unpack(makePackage(QStringLiteral("1.0.0"), 1), m_base->filePath(QStringLiteral("opt"))));
    }
    // Only the "wrong digest" and "short digest" texts still hold `%1` here.
    if (message.contains(QLatin1String("%1")))
        message = message.arg(digest.left(12));

    // The installer is made for the program's folder, not for `m_installed`, in the "not an
    // install" rows.
    auto installer = makeInstaller(programFolder);
    QCOMPARE(installAndWait(*installer, manifest), message);
    QCOMPARE(m_server->requestCount(QStringLiteral("/Velmorax-update-7.tar.gz")), downloads);

    // Nothing was started, nothing is kept, and the install is untouched.
    QVERIFY(m_launcher->program.isEmpty());
    QVERIFY(m_terminator->quitAfterMs.isEmpty());
    QCOMPARE(leftovers(), QStringList());
    QCOMPARE(infoOf(m_installed).value("CFBundleShortVersionString").toString(), QStringLiteral("1.0.0"));
    QVERIFY(BundleLocator::isInstallFolder(m_installed));
    if (fault.startsWith(QLatin1String("not an install"))) {
        QVERIFY(QFileInfo::exists(programFolder + QStringLiteral("/velmorax")));
        QVERIFY(QFileInfo::exists(programFolder + QStringLiteral("/other-tool")));
    }
}

void TestUpdateInstaller::refusesAFolderItCannotWrite()
{
    // Skipped for root, since root could write the read-only folder anyway.
    if (geteuid() == 0)
        QSKIP("root may write any folder");
    const QString package = makePackage(QStringLiteral("1.2.0"), 7);
    const VelmoraxUpdateManifest manifest = manifestFor(package, 7);
    const QString parent = m_base->filePath(QStringLiteral("apps"));
    // Owner read and execute only: nothing can be created in or renamed within the install's
    // parent.
    QFile::setPermissions(parent, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    auto installer = makeInstaller(m_installed);
    const QString message = installAndWait(*installer, manifest);
    // Write permission comes back before the compare, because a failing `QCOMPARE` returns at once
    // and would leave a folder `tearDown` cannot clear.
    QFile::setPermissions(parent, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(message, QStringLiteral("Velmorax cannot replace %1. Move Velmorax to Applications or run with "
                                     "permission to update that folder.").arg(m_installed));
    // No script was launched.
    QVERIFY(m_launcher->program.isEmpty());
}

void TestUpdateInstaller::scriptLeavesTheOldInstallOnABadPackage_data()
{
    QTest::addColumn<QString>("fault");
    // Exit codes: 2 for unpacking, 3 for no program, 5 for moving into place, 7 for special files.
    // The text in `reason` is what `takeFailureReason` must return.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reason");
    const QString unpack = QStringLiteral("The update could not be installed: could not unpack the package.");
    const QString noProgram = QStringLiteral("The update could not be installed: the package holds no Velmorax program.");
    // Verified packages whose content is wrong: the script ends before the
    // swap with the status that says why.
    QTest::newRow("package that does not unpack") << "truncated" << 2 << unpack;
    // Exit 3 both when the Velmorax folder is missing and when it lacks its marker file.
    QTest::newRow("package without the program folder") << "no program" << 3 << noProgram;
    QTest::newRow("program folder without the install marker") << "no marker" << 3 << noProgram;
    // Packages that try to place files outside their staging folder: tar
    // refuses the member, and nothing lands beside the install or elsewhere.
    QTest::newRow("member with ../ in its path") << "dot-dot member" << 2 << unpack;
    // (tar opens members without following links: the system refuses.)
    QTest::newRow("member written through a symlink")
        << "through a symlink" << 2
        << QStringLiteral("The update could not be installed: could not unpack the package (Not a directory).");
    // A "Velmorax" entry that is a link and not a folder counts as no program.
    QTest::newRow("program folder that is a symlink") << "linked program folder" << 3 << noProgram;
    // A good package, but moving the new folder in fails: the old one is put
    // back (or was never moved).
    const QString notMoved = QStringLiteral("The update could not be installed: the new version could not be moved into place.");
    // Exit 5 whether the exchange helper fails or the rename fallback fails.
    QTest::newRow("exchange of the two folders fails") << "exchange fails" << 5 << notMoved;
    QTest::newRow("no exchange helper, new folder cannot be renamed in") << "swap fails" << 5 << notMoved;
    // Exit 7 for a file type an install never holds.
    QTest::newRow("package with a FIFO") << "fifo" << 7
        << QStringLiteral("The update could not be installed: the package holds files that an install never has.");
}

void TestUpdateInstaller::scriptLeavesTheOldInstallOnABadPackage()
{
    QFETCH(QString, fault);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);

    // The good 1.2.0 package is the base that each fault row alters.
    const QString good = makePackage(QStringLiteral("1.2.0"), 7);
    QVERIFY(!good.isEmpty());
    QString package = m_base->filePath(QStringLiteral("bad.tar.gz"));
    if (fault == QLatin1String("swap fails")) {
        // A package without the exchange helper, so the folders are renamed,
        // and an mv first on PATH that fails its second use (the move of the
        // new folder into place) and does its work otherwise.
        package = repack(QStringLiteral("no-exchange"), removeExchangeHelper);
        // `repack` returns an empty path when its tree change or packing fails.
        QVERIFY(!package.isEmpty());
        const QString count = m_base->filePath(QStringLiteral("mv-count"));
        // The count lives in a file, since each mv call is a new process. Call 1 runs `/bin/mv`,
        // call 2 exits 1, and later calls run `/bin/mv` again.
        m_launcher->environment = withStandInMv(
            "n=$(( $(cat '" + count.toUtf8() + "' 2>/dev/null || echo 0) + 1 ))\n"
            "echo \"$n\" > '" + count.toUtf8() + "'\n"
            "if [[ $n -eq 2 ]]; then exit 1; fi\n"
            "exec /bin/mv \"$@\"\n");
        QVERIFY(!m_launcher->environment.isEmpty());
    } else if (fault == QLatin1String("exchange fails")) {
        package = repack(QStringLiteral("failing-exchange"), [](const QString &tree) {
            // The helper is swapped for a script that always exits 1, keeping an owner exec bit so
            // it can still be run.
            const QString helper = tree + QStringLiteral("/Velmorax/velmorax-exchange-folders");
            return QFile::remove(helper) && writeFile(helper, "#!/bin/sh\nexit 1\n")
                && QFile::setPermissions(helper, QFile::permissions(helper) | QFileDevice::ExeOwner);
        });
        QVERIFY(!package.isEmpty());
    } else if (fault == QLatin1String("fifo")) {
        package = repack(QStringLiteral("fifo"), [](const QString &tree) {
            // A FIFO inside resources; `mkfifo` returns 0 on success.
            return ::mkfifo(QFile::encodeName(tree + QStringLiteral("/Velmorax/resources/pipe")).constData(), 0644) == 0;
        });
        QVERIFY(!package.isEmpty());
    } else if (fault == QLatin1String("truncated")) {
        QFile file(good);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Half the bytes: the gzip stream ends early, so unpacking fails with exit 2.
        QVERIFY(writeFile(package, file.readAll().left(int(file.size() / 2))));
    } else if (fault == QLatin1String("dot-dot member")) {
        // "../../escaped.txt" from the unpack folder is the install's parent.
        const QString tree = m_base->filePath(QStringLiteral("bad/a/tree"));
        QVERIFY(unpack(good, tree));
        // The file is made at the place the member name leads to from the tree, so tar can read
        // it.
        QVERIFY(writeFile(m_base->filePath(QStringLiteral("bad/escaped.txt")), "escaped"));
        // `-P` keeps the leading "../" in the member name, which tar would strip otherwise.
        QVERIFY(run(QStringLiteral("tar"), {QStringLiteral("-czPf"), package, QStringLiteral("Velmorax"),
                                            QStringLiteral("../../escaped.txt")}, tree));
    } else if (fault == QLatin1String("through a symlink")) {
        // "Velmorax/link" points outside; a later member is written under it.
        const QString outside = m_base->filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside));
        const QString first = m_base->filePath(QStringLiteral("bad/first"));
        QVERIFY(unpack(good, first));
        // The first tree's Velmorax gets a link to a folder outside it.
        QVERIFY(QFile::link(outside, first + QStringLiteral("/Velmorax/link")));
        const QString second = m_base->filePath(QStringLiteral("bad/second"));
        // In the second tree, "link" is a real folder holding the file.
        QVERIFY(writeFile(second + QStringLiteral("/Velmorax/link/through.txt"), "through"));
        const QString archive = m_base->filePath(QStringLiteral("bad.tar"));
        QVERIFY(run(QStringLiteral("tar"), {QStringLiteral("-cf"), archive, QStringLiteral("Velmorax")}, first));
        // `-rf` appends that member after the link, so on unpacking the file would land through
        // the link.
        QVERIFY(run(QStringLiteral("tar"), {QStringLiteral("-rf"), archive,
                                            QStringLiteral("Velmorax/link/through.txt")}, second));
        // `gzip` replaces "bad.tar" with "bad.tar.gz", the package path; `-n` leaves out the name
        // and time stamp.
        QVERIFY(run(QStringLiteral("gzip"), {QStringLiteral("-n"), archive}));
    } else if (fault == QLatin1String("linked program folder")) {
        // A complete new install elsewhere, reached through a link.
        const QString elsewhere = m_base->filePath(QStringLiteral("outside"));
        QVERIFY(unpack(good, elsewhere));
        const QString tree = m_base->filePath(QStringLiteral("bad-tree"));
        QVERIFY(QDir().mkpath(tree));
        // tar stores the link itself, not the install it points at.
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/Velmorax"), tree + QStringLiteral("/Velmorax")));
        QVERIFY(run(QStringLiteral("tar"), {QStringLiteral("-czf"), package, QStringLiteral("Velmorax")}, tree));
    } else {
        const QString tree = m_base->filePath(QStringLiteral("bad-tree"));
        QVERIFY(unpack(good, tree));
        if (fault == QLatin1String("no program"))
            QVERIFY(QDir(tree).rename(QStringLiteral("Velmorax"), QStringLiteral("Other")));
        else
            QVERIFY(QFile::remove(tree + QStringLiteral("/Velmorax/velmorax.install")));
        QProcess tar;
        tar.setWorkingDirectory(tree);
        // Packing "." gives members led by "./", unlike the other rows.
        tar.start(QStringLiteral("tar"), {QStringLiteral("-czf"), package, QStringLiteral(".")});
        QVERIFY(tar.waitForFinished(120000) && tar.exitCode() == 0);
    }

    // The manifest is made from the bad package, so its digest matches and the installer's own
    // checks pass.
    const VelmoraxUpdateManifest manifest = manifestFor(package, 7);
    auto installer = makeInstaller(m_installed);
    // The installer reports success because the fault only shows once the script runs.
    QCOMPARE(installAndWait(*installer, manifest), QString());
    m_terminator->program.kill();
    QVERIFY(m_terminator->program.waitForFinished());
    QVERIFY(m_launcher->process->waitForFinished(120000));
    // The script's exit code names the fault.
    QCOMPARE(m_launcher->process->exitCode(), exitCode);

    // The old install is complete, and its program (which had quit) was
    // started again, once.
    QCOMPARE(infoOf(m_installed).value("CFBundleShortVersionString").toString(), QStringLiteral("1.0.0"));
    QVERIFY(BundleLocator::isInstallFolder(m_installed));
    // The old program file is still there and can be run.
    QVERIFY(QFileInfo(m_installed + QStringLiteral("/velmorax")).isExecutable());
    QTRY_VERIFY(startedLog().endsWith('\n'));
    QCOMPARE(startedLog().trimmed(), (m_installed + QStringLiteral("/velmorax")).toUtf8());
    // The reason waits in the work folder and is read once.
    QCOMPARE(installer->takeFailureReason(), std::optional<QString>(reason));
    QCOMPARE(installer->takeFailureReason(), std::nullopt);
    // The package and the script went once the reason was recorded.
    QCOMPARE(leftovers(), QStringList());
    // No staging folder is left beside the install.
    const QStringList beside = QDir(m_base->filePath(QStringLiteral("apps")))
                                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QCOMPARE(beside, QStringList{QStringLiteral("Velmorax")});
    // Nothing of the package was written outside its staging folder.
    QVERIFY(!QFileInfo::exists(m_base->filePath(QStringLiteral("outside/through.txt"))));
    // Neither the file written through the link nor the one led by "../" exists anywhere checked.
    QVERIFY(!QFileInfo::exists(m_base->filePath(QStringLiteral("escaped.txt"))));
}

void TestUpdateInstaller::scriptRefusesItsArguments_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("fourArguments");
    // The script runs in a folder that holds installs under these names, so
    // a relative path would name a real install there.
    QTest::newRow("relative") << "Velmorax" << true;
    // A name led by a dash could be read as options by a command it reaches.
    QTest::newRow("led by a dash") << "-rf" << true;
    QTest::newRow("dot") << "." << true;
    // A destination that does not exist is refused rather than created.
    QTest::newRow("missing") << "/nonexistent/Velmorax" << true;
    QTest::newRow("empty") << "" << true;
    // "FILE" is replaced in the test by the path of a real file.
    QTest::newRow("a file") << "FILE" << true;
    // "GOOD" stands for `m_installed`, a valid destination; the row adds a fifth argument instead.
    QTest::newRow("too many arguments") << "GOOD" << false;
}

void TestUpdateInstaller::scriptRefusesItsArguments()
{
    QFETCH(QString, destination);
    QFETCH(bool, fourArguments);
    const QString package = m_base->filePath(QStringLiteral("update.tar.gz"));
    // The package is a copy, so the fixture's own package file is left as built.
    QVERIFY(QFile::copy(makePackage(QStringLiteral("1.2.0"), 7), package));
    const QString cwd = m_base->filePath(QStringLiteral("cwd"));
    const QString old = makePackage(QStringLiteral("1.0.0"), 1);
    // The folder the script runs in holds a 1.0.0 install named "Velmorax" ...
    QVERIFY(unpack(old, cwd));
    QVERIFY(unpack(old, m_base->filePath(QStringLiteral("dash"))));
    // ... and a second one renamed to "-rf" and moved beside it, checked below to be an install.
    QVERIFY(QDir().rename(m_base->filePath(QStringLiteral("dash/Velmorax")), cwd + QStringLiteral("/-rf")));
    QVERIFY(BundleLocator::isInstallFolder(cwd + QStringLiteral("/-rf")));
    if (destination == QLatin1String("FILE")) {
        destination = m_base->filePath(QStringLiteral("a-file"));
        QVERIFY(writeFile(destination, "not a folder"));
    }
    const QString reasonFile = m_base->filePath(QStringLiteral("work/last-install-failure.txt"));
    // Four arguments: package, destination, a process id from `goneProcessId`, and the reason
    // file.
    QStringList arguments{package, destination == QLatin1String("GOOD") ? m_installed : destination,
                          QString::number(goneProcessId()), reasonFile};
    if (!fourArguments)
        arguments << QStringLiteral("extra");

    auto entries = [](const QString &folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    const QStringList cwdBefore = entries(cwd);
    const QStringList rootBefore = entries(QStringLiteral("/"));
    // Every row ends with exit code 6, before any change is made.
    QCOMPARE(runScript(arguments, cwd), 6);

    // Nothing was written: not in the folder it ran in, not in /, not beside
    // the install; no reason was left and no program started.
    QCOMPARE(entries(cwd), cwdBefore);
    // The "-rf" install holds the same entries as the untouched fixture install, both unpacked
    // from the same 1.0.0 package.
    QCOMPARE(entries(cwd + QStringLiteral("/-rf")), entries(m_installed));
    QCOMPARE(infoOf(cwd + QStringLiteral("/-rf")).value("CFBundleShortVersionString").toString(), QStringLiteral("1.0.0"));
    QCOMPARE(infoOf(cwd + QStringLiteral("/Velmorax")).value("CFBundleShortVersionString").toString(), QStringLiteral("1.0.0"));
    QCOMPARE(infoOf(m_installed).value("CFBundleShortVersionString").toString(), QStringLiteral("1.0.0"));
    // The root's listing is unchanged.
    QCOMPARE(entries(QStringLiteral("/")), rootBefore);
    QCOMPARE(entries(m_base->filePath(QStringLiteral("apps"))), QStringList{QStringLiteral("Velmorax")});
    QVERIFY(!QFileInfo::exists(reasonFile));
    // A short wait gives any launched program time to write its started log before its absence is
    // checked.
    QTest::qWait(200);
    QVERIFY(!QFileInfo::exists(m_startedLog));
}

void TestUpdateInstaller::scriptRemovesItsStaleStagingFolders()
{
    // A copy: the script removes the package it installed.
    const QString package = m_base->filePath(QStringLiteral("update.tar.gz"));
    QVERIFY(QFile::copy(makePackage(QStringLiteral("1.2.0"), 7), package));
    const QString apps = m_base->filePath(QStringLiteral("apps"));
    // Two staging folders a killed run left (one with the old copy moved
    // aside), and things beside the install that are not the script's own.
    QVERIFY(unpack(package, apps + QStringLiteral("/.Velmorax-update.a1B2c3/package")));
    // ... and one holding "previous"; both are removed by the run.
    QVERIFY(unpack(package, apps + QStringLiteral("/.Velmorax-update.ZZ9yy8/previous")));
    // These are kept: "keep" has 4 characters after the prefix and "a1B2c3d" has 7, while "a-b_c."
    // holds other characters than letters and digits. The rest lack the leading dot or have
    // another prefix. The removed "a1B2c3" and "ZZ9yy8" each have 6 letters or digits.
    const QStringList foreign{QStringLiteral(".Velmorax-update.keep"), QStringLiteral(".Velmorax-update.a1B2c3d"),
                              QStringLiteral(".Velmorax-update.a-b_c."), QStringLiteral("Velmorax-update.a1B2c3"),
                              QStringLiteral(".Other-update.a1B2c3"), QStringLiteral("Velmorax.bak")};
    for (const QString &name : foreign)
        QVERIFY(writeFile(apps + QLatin1Char('/') + name + QStringLiteral("/keep.txt"), "keep"));
    // Six characters after the prefix, but a file, not a folder: it stays.
    QVERIFY(writeFile(apps + QStringLiteral("/.Velmorax-update.file00"), "a file, not a folder"));
    // A link named like a staging folder: neither it nor what it points at goes.
    QVERIFY(writeFile(m_base->filePath(QStringLiteral("elsewhere/keep.txt")), "keep"));
    // Also six characters, but a link: both the link and the folder it points at stay.
    QVERIFY(QFile::link(m_base->filePath(QStringLiteral("elsewhere")), apps + QStringLiteral("/.Velmorax-update.link00")));

    const QString reasonFile = m_base->filePath(QStringLiteral("work/last-install-failure.txt"));
    // A good run exits 0 and installs 1.2.0.
    QCOMPARE(runScript({package, m_installed, QString::number(goneProcessId()), reasonFile}), 0);
    QCOMPARE(infoOf(m_installed).value("CFBundleShortVersionString").toString(), QStringLiteral("1.2.0"));

    QStringList expected = foreign;
    // What must remain beside the install: the foreign folders, the install, the file and the
    // link.
    expected << QStringLiteral("Velmorax") << QStringLiteral(".Velmorax-update.file00")
             << QStringLiteral(".Velmorax-update.link00");
    expected.sort();
    // `System` lists the link too; both lists are sorted so the order does not matter.
    QStringList beside = QDir(apps).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    beside.sort();
    QCOMPARE(beside, expected);
    for (const QString &name : foreign)
        QVERIFY2(QFileInfo::exists(apps + QLatin1Char('/') + name + QStringLiteral("/keep.txt")), qPrintable(name));
    QVERIFY(QFileInfo::exists(m_base->filePath(QStringLiteral("elsewhere/keep.txt"))));
    // No reason file is written on success.
    QVERIFY(!QFileInfo::exists(reasonFile));
}

void TestUpdateInstaller::scriptDropsSetIdBits()
{
    // Run as root, tar would keep these bits; as another user it never sets
    // them, and the outcome must be the same.
    const QString tree = m_base->filePath(QStringLiteral("setid-tree"));
    QVERIFY(unpack(makePackage(QStringLiteral("1.2.0"), 7), tree));
    const QString program = tree + QStringLiteral("/Velmorax/velmorax");
    const QString helper = tree + QStringLiteral("/Velmorax/resources/helper");
    QVERIFY(writeFile(helper, "#!/bin/sh\n"));
    // 04755 sets the set-user-id bit on the program; 02755 sets set-group-id on the helper and the
    // folder.
    QCOMPARE(::chmod(QFile::encodeName(program).constData(), 04755), 0);
    QCOMPARE(::chmod(QFile::encodeName(helper).constData(), 02755), 0);
    QCOMPARE(::chmod(QFile::encodeName(tree + QStringLiteral("/Velmorax/resources")).constData(), 02755), 0);
    const QString package = m_base->filePath(QStringLiteral("setid.tar.gz"));
    QVERIFY(run(QStringLiteral("tar"), {QStringLiteral("-czf"), package, QStringLiteral("Velmorax")}, tree));

    // Three arguments: the reason file is left out here and the script still runs.
    QCOMPARE(runScript({package, m_installed, QString::number(goneProcessId())}), 0);
    QCOMPARE(infoOf(m_installed).value("CFBundleShortVersionString").toString(), QStringLiteral("1.2.0"));
    for (const QString &relative : {QStringLiteral("velmorax"), QStringLiteral("resources/helper"),
                                    QStringLiteral("resources")}) {
        struct stat status{};
        QCOMPARE(::lstat(QFile::encodeName(m_installed + QLatin1Char('/') + relative).constData(), &status), 0);
        QVERIFY2((status.st_mode & (S_ISUID | S_ISGID)) == 0, qPrintable(relative));
        // The other bits stay as packed: the program still runs.
        QVERIFY2((status.st_mode & 0111) != 0, qPrintable(relative));
    }
}

void TestUpdateInstaller::scriptSwapsInOneStep()
{
    // With the package's exchange helper the old copy is never renamed aside:
    // an mv that would kill the script is not reached, and the install path
    // never stands empty.
    const QString package = m_base->filePath(QStringLiteral("update.tar.gz"));
    QVERIFY(QFile::copy(makePackage(QStringLiteral("1.2.0"), 7), package));
    // This mv kills its parent, the script, with SIGKILL. A zero exit below shows mv was never
    // called.
    const QProcessEnvironment killingMv = withStandInMv("kill -KILL $PPID\n");
    QVERIFY(!killingMv.isEmpty());
    QCOMPARE(runScript({package, m_installed, QString::number(goneProcessId())}, {}, killingMv), 0);
    QCOMPARE(infoOf(m_installed).value("CFBundleShortVersionString").toString(), QStringLiteral("1.2.0"));
    // Nothing but the install is left beside it: no staging folder.
    QCOMPARE(QDir(m_base->filePath(QStringLiteral("apps"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("Velmorax")});
}

void TestUpdateInstaller::scriptRepairsAKilledSwap_data()
{
    QTest::addColumn<bool>("nextPackageIsGood");
    QTest::addColumn<int>("nextExitCode");
    QTest::addColumn<QString>("version");
    // A good next package: exit 0 and version 1.2.0.
    QTest::newRow("next run installs the update") << true << 0 << QStringLiteral("1.2.0");
    // A next "package" that is not one: exit 2 and the old 1.0.0 back in place.
    QTest::newRow("next run fails and keeps the old copy") << false << 2 << QStringLiteral("1.0.0");
}

void TestUpdateInstaller::scriptRepairsAKilledSwap()
{
    QFETCH(bool, nextPackageIsGood);
    QFETCH(int, nextExitCode);
    QFETCH(QString, version);

    // Where the folders can only be renamed, a kill right after the old copy
    // was moved aside leaves the install path empty...
    const QString renamed = repack(QStringLiteral("no-exchange"), removeExchangeHelper);
    QVERIFY(!renamed.isEmpty());
    // The first mv completes, moving the old copy aside, and then the script is killed.
    const QProcessEnvironment killedAfterFirstMove = withStandInMv(
        "/bin/mv \"$@\"\n"
        "kill -KILL $PPID\n");
    QVERIFY(!killedAfterFirstMove.isEmpty());
    const QString reasonFile = m_base->filePath(QStringLiteral("work/last-install-failure.txt"));
    // `runScript` gives -1 here for the killed script.
    QCOMPARE(runScript({renamed, m_installed, QString::number(goneProcessId()), reasonFile}, {}, killedAfterFirstMove), -1);
    QVERIFY(!QFileInfo::exists(m_installed));

    // ...and the next run of the script puts the old copy back before it
    // does anything else.
    QString next = m_base->filePath(QStringLiteral("next.tar.gz"));
    if (nextPackageIsGood) {
        QVERIFY(QFile::copy(makePackage(QStringLiteral("1.2.0"), 7), next));
    } else {
        // Plain text, so unpacking fails after the repair step.
        QVERIFY(writeFile(next, "not a package"));
    }
    QCOMPARE(runScript({next, m_installed, QString::number(goneProcessId()), reasonFile}), nextExitCode);
    QVERIFY(BundleLocator::isInstallFolder(m_installed));
    QCOMPARE(infoOf(m_installed).value("CFBundleShortVersionString").toString(), version);
    QVERIFY(QFileInfo(m_installed + QStringLiteral("/velmorax")).isExecutable());
    // The killed run's staging folder is gone too.
    QCOMPARE(QDir(m_base->filePath(QStringLiteral("apps"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("Velmorax")});
}

void TestUpdateInstaller::scriptUnpacksWithItsOwnModes_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<int>("packed");
    QTest::addColumn<int>("installed");
    // The package's modes pass through the script's umask (022), also when
    // it runs as root, where tar would otherwise keep them as packed.
    QTest::newRow("world-writable program") << "velmorax" << 0777 << 0755;
    QTest::newRow("world-writable folder") << "resources" << 0777 << 0755;
    // 0664 masked by 022 gives 0644.
    QTest::newRow("group-writable file") << "Info.json" << 0664 << 0644;
    // 0600 has no group or others bits for 022 to clear, so it stays.
    QTest::newRow("private file stays private") << "velmorax.install" << 0600 << 0600;
}

void TestUpdateInstaller::scriptUnpacksWithItsOwnModes()
{
    QFETCH(QString, relative);
    QFETCH(int, packed);
    QFETCH(int, installed);
    // The chosen file's mode is set to the packed value in the tree before packing.
    const QString package = repack(QStringLiteral("modes"), [&](const QString &tree) {
        return ::chmod(QFile::encodeName(tree + QStringLiteral("/Velmorax/") + relative).constData(), mode_t(packed)) == 0;
    });
    QVERIFY(!package.isEmpty());
    QCOMPARE(runScript({package, m_installed, QString::number(goneProcessId())}), 0);
    QCOMPARE(infoOf(m_installed).value("CFBundleShortVersionString").toString(), QStringLiteral("1.2.0"));
    struct stat status{};
    QCOMPARE(::lstat(QFile::encodeName(m_installed + QLatin1Char('/') + relative).constData(), &status), 0);
    // 07777 also takes in the set-id and sticky bits, so any of them would show.
    QCOMPARE(int(status.st_mode & 07777), installed);
}

void TestUpdateInstaller::scriptRefusesSpecialFiles_data()
{
    // (A FIFO is refused through the installer, with its reason, above.)
    QTest::addColumn<int>("type");
    // The type bits go to `mknod` with 0666 permissions.
    QTest::newRow("character device") << int(S_IFCHR);
    QTest::newRow("block device") << int(S_IFBLK);
}

void TestUpdateInstaller::scriptRefusesSpecialFiles()
{
    QFETCH(int, type);
    // Making device nodes needs root, so other users skip.
    if (::geteuid() != 0)
        QSKIP("only root makes device nodes to pack");
    const QString package = repack(QStringLiteral("special"), [&](const QString &tree) {
        const QByteArray path = QFile::encodeName(tree + QStringLiteral("/Velmorax/resources/node"));
        return ::mknod(path.constData(), mode_t(type) | 0666, makedev(1, 3)) == 0;
    });
    QVERIFY(!package.isEmpty());
    const QString reasonFile = m_base->filePath(QStringLiteral("work/last-install-failure.txt"));
    // Exit 7; the old install stays 1.0.0 and the node never reaches it.
    QCOMPARE(runScript({package, m_installed, QString::number(goneProcessId()), reasonFile}), 7);
    QCOMPARE(infoOf(m_installed).value("CFBundleShortVersionString").toString(), QStringLiteral("1.0.0"));
    QVERIFY(!QFileInfo::exists(m_installed + QStringLiteral("/resources/node")));
    QCOMPARE(QDir(m_base->filePath(QStringLiteral("apps"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("Velmorax")});
    // The reason file exists; its text is not checked here.
    QVERIFY(QFileInfo::exists(reasonFile));
}

void TestUpdateInstaller::choosesTheDestination_data()
{
    // `running` is the program's folder relative to `m_base`. `sharedCopy` puts an install under
    // opt. `expected` is the destination the installer must pick.
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("sharedCopy");
    QTest::addColumn<QString>("expected");
    QTest::newRow("install in the shared root is replaced in place") << "opt/Velmorax" << true << "opt/Velmorax";
    QTest::newRow("install under a sub-folder of the root") << "opt/tools/Velmorax" << true << "opt/tools/Velmorax";
    QTest::newRow("own install while a shared copy exists") << "apps/Velmorax" << true << "opt/Velmorax";
    QTest::newRow("own install without a shared copy") << "apps/Velmorax" << false << "apps/Velmorax";
    QTest::newRow("no install: the program's folder") << "usr/bin" << false << "usr/bin";
    // A build tree or a distribution package never updates a shared copy.
    QTest::newRow("no install while a shared copy exists") << "usr/bin" << true << "usr/bin";
    // "optional" starts with the letters "opt" but is not under opt, and is kept as its own
    // destination.
    QTest::newRow("a folder that only starts like the root") << "optional/Velmorax" << false << "optional/Velmorax";
}

void TestUpdateInstaller::choosesTheDestination()
{
    QFETCH(QString, running);
    QFETCH(bool, sharedCopy);
    QFETCH(QString, expected);
    const QString old = makePackage(QStringLiteral("1.0.0"), 1);
    if (sharedCopy)
        QVERIFY(unpack(old, m_base->filePath(QStringLiteral("opt"))));
    // A running path other than usr/bin that does not exist yet is made an install by unpacking
    // 1.0.0 into its parent; for example, opt/tools/Velmorax is unpacked into opt/tools.
    if (running != QLatin1String("usr/bin") && !QFileInfo::exists(m_base->filePath(running)))
        QVERIFY(unpack(old, QFileInfo(m_base->filePath(running)).absolutePath()));
    // Makes usr/bin; a no-op for folders already there.
    QDir().mkpath(m_base->filePath(running));
    auto installer = makeInstaller(m_base->filePath(running));
    // Only the chosen path is checked; nothing is downloaded.
    QCOMPARE(installer->installDestination(), m_base->filePath(expected));
}

void TestUpdateInstaller::reportsAScriptThatCannotStart()
{
    const QString package = makePackage(QStringLiteral("1.2.0"), 7);
    const VelmoraxUpdateManifest manifest = manifestFor(package, 7);
    // The launcher is told to fail to start the script.
    m_launcher->refuse = true;
    auto installer = makeInstaller(m_installed);
    QCOMPARE(installAndWait(*installer, manifest), QStringLiteral("Velmorax could not start the installer."));
    // No quit was asked, since the script never ran.
    QVERIFY(m_terminator->quitAfterMs.isEmpty());
    // The downloaded package and the script were removed.
    QCOMPARE(leftovers(), QStringList());
    QCOMPARE(infoOf(m_installed).value("CFBundleShortVersionString").toString(), QStringLiteral("1.0.0"));
}

void TestUpdateInstaller::cutsDigestsInTheMismatchText_data()
{
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("shown");
    const QString actual = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
    // 64 characters cut to their first 12.
    QTest::newRow("64 hex digits") << actual << QStringLiteral("9f86d081884c");
    // Twelve characters are not cut, but the ellipsis is still added.
    QTest::newRow("exactly 12") << QStringLiteral("0123456789ab") << QStringLiteral("0123456789ab");
    QTest::newRow("shorter than 12, shown whole") << QStringLiteral("abc") << QStringLiteral("abc");
    // Empty shows as the ellipsis alone.
    QTest::newRow("empty") << QString() << QString();
    // Characters, not UTF-16 units: an emoji or a letter with an accent
    // counts once and is never cut in half.
    const QString smile = QStringLiteral("\U0001F600");
    // Each emoji is two UTF-16 units: 14 emoji are 28 units and keep 12 whole emoji (24 units),
    // not the 6 a cut at 12 units would give.
    QTest::newRow("emoji") << QString(smile).repeated(14) << QString(smile).repeated(12);
    // Each letter is "e" plus a combining mark, two code points. 13 letters keep 12, that is 24
    // code points.
    QTest::newRow("letters with combining accents")
        << QStringLiteral("e\u0301").repeated(13) << QStringLiteral("e\u0301").repeated(12);
}

void TestUpdateInstaller::cutsDigestsInTheMismatchText()
{
    QFETCH(QString, expected);
    QFETCH(QString, shown);
    // The actual digest here is 20 characters, so the "got" part shows its first 12.
    QCOMPARE(AppUpdateInstaller::InstallError::checksumMismatch(expected, QStringLiteral("9f86d081884c7d659a2f"))
                 .errorDescription(),
             QStringLiteral("Downloaded update failed verification (expected ") + shown
                 + QStringLiteral("\u2026, got 9f86d081884c\u2026)."));
}

// Builds `main` with a `QCoreApplication`, so no GUI is needed. The `.moc` include below is
// required because the `Q_OBJECT` class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestUpdateInstaller)
#include "tst_update_installer.moc"
