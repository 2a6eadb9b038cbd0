#include "platform/BundleInfo.h"
#include "support/ReleaseServer.h"
#include "support/ReleaseServerThread.h"
#include "support/ResidentPeak.h"
#include "support/TestSupport.h"
#include "update/AppUpdateChecker.h"
#include "update/AppUpdateInstaller.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using testsupport::ReleaseServer;
using testsupport::ReleaseServerThread;
using testsupport::ResidentPeak;
using namespace std::chrono_literals;

namespace {

// The build fills both the build field and the download file name (%2 appears twice). `extra` is
// spliced in before the closing brace, so it must begin with a comma. The installer here only
// records the manifest, so the download address and placeholder digest are never used.
QByteArray manifestJson(const QString &version, qint64 build, const QString &extra = {})
{
    return QStringLiteral(R"({"version":"%1","build":%2,"minimum_system_version":"1.0",)"
                          R"("released_at":"2025-01-01T00:00:00Z",)"
                          R"("download_url":"http://127.0.0.1:1/Velmorax-update-%2.tar.gz",)"
                          R"("sha256":"00","release_notes":[]%3})")
        .arg(version).arg(build).arg(extra).toUtf8();
}

// Records installations instead of running them; the test ends each one.
class FakeInstaller : public AppUpdateInstaller
{
public:
    using AppUpdateInstaller::AppUpdateInstaller;
    // Only records the manifest. Neither installStarted nor installFailed is emitted, so tests
    // emit them by hand to end an installation.
    void install(const VelmoraxUpdateManifest &manifest) override
    {
        installed.append(manifest);
    }
    QList<VelmoraxUpdateManifest> installed;
};

} // namespace

// Each slot with a _data twin runs once per row of that table.
class TestUpdateChecker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void comparesVersions_data();
    void comparesVersions();
    void labelsVersions_data();
    void labelsVersions();
    void currentVersionFromInfo_data();
    void currentVersionFromInfo();

    void decidesAvailability_data();
    void decidesAvailability();
    void failedChecksKeepTheLastManifest_data();
    void failedChecksKeepTheLastManifest();
    void asksTheServerEveryTime();
    void choosesTheManifestURL_data();
    void choosesTheManifestURL();
    void shippedInfoPointsAtTheReleaseHost();
    void holdsTheManifestToTheDownloadRule_data();
    void holdsTheManifestToTheDownloadRule();
    void boundsTheManifest_data();
    void boundsTheManifest();
    void overlappingChecksShareOneRequest();

    void monitorsWithOneLoop();
    void countsTheNextCheckFromTheEndOfTheLast();

    void installsOnceAndReportsTheOutcome();
    void doesNotInstallWithoutAnUpdate();
    void showsTheReasonOfAnInstallThatFailedAfterQuitting();

private:
    // A checker of a running version/build, pointed at the stand-in server.
    std::unique_ptr<AppUpdateChecker> makeChecker(const QString &version = QStringLiteral("1.0.0"),
                                                  const QString &build = QStringLiteral("1"));
    void refreshAndWait(AppUpdateChecker &checker);

    // A fresh server per test, so request counts and logs start at zero.
    std::unique_ptr<ReleaseServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<FakeInstaller> m_installer;
    // Reset in init(); makeChecker() writes the version and build into it before the checker is
    // built.
    StaticBundleInfo m_info;
    // Lives as long as the test object and serves as the installer's work root, so
    // failureReasonPath() points into a temporary folder.
    QTemporaryDir m_workRoot;
};

void TestUpdateChecker::init()
{
    m_server = std::make_unique<ReleaseServer>();
    QVERIFY(m_server->start());
    m_network = std::make_unique<QNetworkAccessManager>();
    // Everything but the work root is null, because the fake installer never launches, locates or
    // terminates anything.
    m_installer = std::make_unique<FakeInstaller>(
        AppUpdateInstaller::Services{nullptr, nullptr, nullptr, m_workRoot.path(), QString()});
    m_info = StaticBundleInfo();
    m_info.setValue(QStringLiteral("VelmoraxUpdateManifestURL"),
                    m_server->url(QStringLiteral("/downloads/latest.json")).toString());
}

void TestUpdateChecker::cleanup()
{
    // Torn down in the reverse order of creation in init().
    m_installer.reset();
    m_network.reset();
    m_server.reset();
}

std::unique_ptr<AppUpdateChecker> TestUpdateChecker::makeChecker(const QString &version, const QString &build)
{
    m_info.setValue(QStringLiteral("CFBundleShortVersionString"), version);
    m_info.setValue(QStringLiteral("CFBundleVersion"), build);
    // Tests that change the manifest URL build a new checker afterwards rather than reusing one.
    return std::make_unique<AppUpdateChecker>(m_info, m_network.get(), m_installer.get());
}

void TestUpdateChecker::refreshAndWait(AppUpdateChecker &checker)
{
    bool done = false;
    // The callback runs when the check ends, whether it succeeded or failed.
    checker.refresh([&done] { done = true; });
    // Generous: a check ends by its own deadline or bound.
    QTRY_VERIFY_WITH_TIMEOUT(done, 150000);
}

// `order` is -1, 0 or 1. Pieces are split at dots and compared as numbers, so 1.10 is newer than
// 1.9 because 10 > 9. A piece that is not a plain signed 64-bit integer counts as 0, so 2.0-beta
// equals 2.0.
void TestUpdateChecker::comparesVersions_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("order");
    QTest::newRow("1.10 is newer than 1.9") << "1.10" << "1.9" << 1;
    QTest::newRow("1.9 is older than 1.10") << "1.9" << "1.10" << -1;
    QTest::newRow("missing pieces count as 0") << "1.2" << "1.2.0" << 0;
    QTest::newRow("empty pieces are dropped") << "1..2" << ".1.2." << 0;
    QTest::newRow("a suffix makes the piece 0") << "2.0-beta" << "2.0" << 0;
    // v2.0 reads as 0.0, which is below 1.0.
    QTest::newRow("a leading letter makes the piece 0") << "v2.0" << "1.0" << -1;
    QTest::newRow("b3 counts as 0") << "1.b3" << "1.0" << 0;
    // +5 parses as 5, which beats 4.
    QTest::newRow("a leading plus is a sign") << "1.+5" << "1.4" << 1;
    QTest::newRow("a leading minus is a sign") << "1.-5" << "1.0" << -1;
    QTest::newRow("a sign alone is 0") << "1.+" << "1.0" << 0;
    QTest::newRow("two signs are 0") << "1.+-5" << "1.0" << 0;
    QTest::newRow("a blank inside a piece is 0") << "1. 5" << "1.0" << 0;
    // 9223372036854775808 is 2^63, one past the qint64 maximum, so it counts as 0 and equals 1.0;
    // the next row uses the largest value that still counts.
    QTest::newRow("too big for 64 bits is 0") << "1.9223372036854775808" << "1.0" << 0;
    QTest::newRow("the largest 64-bit piece") << "1.9223372036854775807" << "1.9223372036854775806" << 1;
    // Empty text has no pieces and every missing piece is 0: equal to 0.0, below 0.1.
    QTest::newRow("empty text has no piece") << "" << "0.0" << 0;
    QTest::newRow("empty against a positive piece") << "" << "0.1" << -1;
    QTest::newRow("longer list decides") << "1.2.0.1" << "1.2" << 1;
}

void TestUpdateChecker::comparesVersions()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, order);
    QCOMPARE(AppUpdateChecker::compareVersion(first, second), order);
}

// Labels trim surrounding whitespace and put V in front unless the text already starts with v or
// V. When nothing is left, the label is V1.0.
void TestUpdateChecker::labelsVersions_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("label");
    QTest::newRow("plain") << "1.4" << "V1.4";
    QTest::newRow("blanks and line breaks around") << " \n2.0\t " << "V2.0";
    QTest::newRow("capital V kept") << "V3" << "V3";
    QTest::newRow("lower-case v kept") << "v3" << "v3";
    QTest::newRow("a word starting with v") << "version 2" << "version 2";
    QTest::newRow("empty") << "" << "V1.0";
    QTest::newRow("blank") << "   " << "V1.0";
}

void TestUpdateChecker::labelsVersions()
{
    QFETCH(QString, version);
    QFETCH(QString, label);
    QCOMPARE(AppUpdateChecker::displayVersionLabel(version), label);
}

// Values stored as non-strings are ignored, so numbers 2 and 7 give the same V0.0.0 and build 0 as
// missing values. An empty version string instead gets the V1.0 label fallback, and a build that
// is not a whole number reads as 0.
void TestUpdateChecker::currentVersionFromInfo_data()
{
    QTest::addColumn<QVariant>("version");
    QTest::addColumn<QVariant>("build");
    QTest::addColumn<QString>("label");
    QTest::addColumn<qint64>("currentBuild");
    QTest::newRow("both present") << QVariant("1.4.2") << QVariant("12") << "Velmorax V1.4.2" << qint64(12);
    QTest::newRow("both missing") << QVariant() << QVariant() << "Velmorax V0.0.0" << qint64(0);
    QTest::newRow("empty version") << QVariant("") << QVariant("3") << "Velmorax V1.0" << qint64(3);
    QTest::newRow("numbers instead of strings") << QVariant(2) << QVariant(7) << "Velmorax V0.0.0" << qint64(0);
    QTest::newRow("build that is not a whole number") << QVariant("1.0") << QVariant("1.2") << "Velmorax V1.0" << qint64(0);
}

void TestUpdateChecker::currentVersionFromInfo()
{
    QFETCH(QVariant, version);
    QFETCH(QVariant, build);
    QFETCH(QString, label);
    QFETCH(qint64, currentBuild);
    StaticBundleInfo info;
    if (version.isValid())
        info.setValue(QStringLiteral("CFBundleShortVersionString"), version);
    if (build.isValid())
        info.setValue(QStringLiteral("CFBundleVersion"), build);
    AppUpdateChecker checker(info, m_network.get(), m_installer.get());
    QCOMPARE(checker.currentVersionLabel(), label);
    // Before any check, the latest label is the running version's.
    QCOMPARE(checker.latestVersionLabel(), label);
    QCOMPARE(checker.currentBuild(), currentBuild);
    QCOMPARE(checker.status(), QStringLiteral("Updates are checked automatically."));
    // No manifest has been fetched yet, so nothing is available.
    QVERIFY(!checker.isUpdateAvailable());
}

// An update is available when the manifest's version is newer, or equal with a larger build. The
// build only breaks ties, so 1.1 build 900 does not beat 1.2 build 6.
void TestUpdateChecker::decidesAvailability_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("runningBuild");
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<bool>("available");
    QTest::addColumn<QString>("latestLabel");
    QTest::addColumn<QString>("status");
    QTest::newRow("1.10 over 1.9") << "1.9" << "1" << manifestJson("1.10", 1) << true
                                   << "Velmorax V1.10" << "Velmorax V1.10 is ready to install.";
    QTest::newRow("same version, newer build") << "1.2" << "6" << manifestJson("1.2.0", 7) << true
                                               << "Velmorax V1.2.0" << "Velmorax V1.2.0 is ready to install.";
    QTest::newRow("same version, same build") << "1.2" << "6" << manifestJson("1.2.0", 6) << false
                                              << "Velmorax V1.2.0" << "Velmorax is up to date.";
    QTest::newRow("same version, older build") << "1.2" << "6" << manifestJson("1.2.0", 5) << false
                                               << "Velmorax V1.2.0" << "Velmorax is up to date.";
    QTest::newRow("older version, much newer build") << "1.2" << "6" << manifestJson("1.1", 900) << false
                                                     << "Velmorax V1.1" << "Velmorax is up to date.";
    // v2.0 compares as 0.0 and so is older, yet the label keeps the text as written.
    QTest::newRow("leading v counts as 0.0") << "1.0" << "1" << manifestJson("v2.0", 9) << false
                                             << "Velmorax v2.0" << "Velmorax is up to date.";
    // An empty running version counts as 0, which is below 0.1.
    QTest::newRow("empty running version") << "" << "1" << manifestJson("0.1", 1) << true
                                           << "Velmorax V0.1" << "Velmorax V0.1 is ready to install.";
    // display_version replaces the V-label as given, blanks included, which is why there are two
    // spaces after the name.
    QTest::newRow("display version shown verbatim")
        << "1.0" << "1" << manifestJson("2.1", 3, R"(,"display_version":" 2.1 Spring")") << true
        << "Velmorax  2.1 Spring" << "Velmorax  2.1 Spring is ready to install.";
    // Even an empty display_version is used, which leaves only the name and a blank.
    QTest::newRow("empty display version") << "1.0" << "1" << manifestJson("2.1", 3, R"(,"display_version":"")")
                                           << true << "Velmorax " << "Velmorax  is ready to install.";
    QTest::newRow("extra keys ignored") << "1.0" << "1" << manifestJson("2.1", 3, R"(,"channel":"beta")")
                                        << true << "Velmorax V2.1" << "Velmorax V2.1 is ready to install.";
}

void TestUpdateChecker::decidesAvailability()
{
    QFETCH(QString, running);
    QFETCH(QString, runningBuild);
    QFETCH(QByteArray, manifest);
    QFETCH(bool, available);
    QFETCH(QString, latestLabel);
    QFETCH(QString, status);

    m_server->setJson(QStringLiteral("/downloads/latest.json"), manifest);
    auto checker = makeChecker(running, runningBuild);
    QSignalSpy checking(checker.get(), &AppUpdateChecker::isCheckingChanged);
    refreshAndWait(*checker);

    // Every row's manifest is valid, so a manifest is kept whether or not it is newer.
    QVERIFY(checker->latest());
    QCOMPARE(checker->isUpdateAvailable(), available);
    QCOMPARE(checker->latestVersionLabel(), latestLabel);
    QCOMPARE(checker->status(), status);
    QVERIFY(!checker->isChecking());
    // One check switches isChecking twice: on at the start and off at the end.
    QCOMPARE(checking.count(), 2);
}

// Each failure is set up after a good 2.0 check. An HTTP error names its status code, a redirect
// loop names the redirect, and every other failure gives the generic text.
void TestUpdateChecker::failedChecksKeepTheLastManifest_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("status");
    QTest::newRow("404") << "404" << "Update check failed with status 404.";
    QTest::newRow("500 with a manifest body") << "500" << "Update check failed with status 500.";
    QTest::newRow("malformed JSON") << "malformed" << "Could not check for updates right now.";
    QTest::newRow("manifest without release notes") << "incomplete" << "Could not check for updates right now.";
    QTest::newRow("time-out") << "stall" << "Could not check for updates right now.";
    QTest::newRow("connection refused") << "refused" << "Could not check for updates right now.";
    // Named as sign-in names it, never as the status the last hop had.
    QTest::newRow("redirect loop") << "loop"
                                   << "Could not check for updates because the release server sent it on to another "
                                      "address that was not followed (Too many redirects).";
}

void TestUpdateChecker::failedChecksKeepTheLastManifest()
{
    QFETCH(QString, failure);
    QFETCH(QString, status);

    const QString path = QStringLiteral("/downloads/latest.json");
    m_server->setJson(path, manifestJson("2.0", 5));
    auto checker = makeChecker();
    refreshAndWait(*checker);
    // The first check must succeed so that there is a manifest to keep.
    QCOMPARE(checker->status(), QStringLiteral("Velmorax V2.0 is ready to install."));
    QVERIFY(!checker->lastCheckFailed());
    // Short only for the failing check: on a busy machine the first answer may well take longer.
    checker->setRequestTimeout(300ms);

    if (failure == QLatin1String("404")) {
        m_server->setResponse(path, ReleaseServer::Response{404, "Not Found", "text/plain", {}, 0});
    } else if (failure == QLatin1String("500")) {
        // The body is a valid, newer 3.0 manifest, but the 500 status alone makes the check fail,
        // so 3.0 is never taken.
        m_server->setJson(path, manifestJson("3.0", 6), 500);
    } else if (failure == QLatin1String("malformed")) {
        m_server->setJson(path, R"({"version":"3.0","build":6,)");
    } else if (failure == QLatin1String("incomplete")) {
        // Removing release_notes makes an otherwise valid manifest incomplete, and it is refused.
        m_server->setJson(path, manifestJson("3.0", 6).replace(R"(,"release_notes":[])", ""));
    } else if (failure == QLatin1String("stall")) {
        // Far longer than the time-out, however late a busy machine fires it.
        m_server->setResponse(path,
                              ReleaseServer::Response{200, manifestJson("3.0", 6), "application/json", {}, 120000});
    } else if (failure == QLatin1String("loop")) {
        // The redirect points at its own address, so following it never ends.
        m_server->setResponse(
            path, ReleaseServer::Response{302, {}, "text/plain", {{"Location", m_server->url(path).toEncoded()}}, 0});
    } else if (failure == QLatin1String("refused")) {
        m_info.setValue(QStringLiteral("VelmoraxUpdateManifestURL"),
                        ReleaseServer::closedPortUrl(path).toString());
        // The first checker is kept alive in previous until the test returns.
        auto previous = std::move(checker);
        // The new checker has the closed-port URL but no earlier manifest, so latest() stays empty
        // after its failed check.
        checker = makeChecker();
        refreshAndWait(*checker);
        QVERIFY(!checker->latest());
        QCOMPARE(checker->status(), status);
        QVERIFY(checker->lastCheckFailed());
        return;
    }

    refreshAndWait(*checker);
    // A stalled server is given up after the request time-out, not waited
    // for: its answer would have been a newer version.
    QCOMPARE(checker->status(), status);
    QVERIFY(checker->lastCheckFailed());
    QVERIFY(!checker->isChecking());
    // The failed check kept the 2.0 manifest rather than clearing it.
    QVERIFY(checker->latest());
    QCOMPARE(checker->latest()->version, QStringLiteral("2.0"));
    QCOMPARE(checker->latestVersionLabel(), QStringLiteral("Velmorax V2.0"));
}

// The server allows caching for an hour, yet both refreshes must reach it, and the second request
// must say Cache-Control: no-cache.
void TestUpdateChecker::asksTheServerEveryTime()
{
    const QString path = QStringLiteral("/downloads/latest.json");
    ReleaseServer::Response response{200, manifestJson("1.0.0", 1), "application/json",
                                     {{"Cache-Control", "max-age=3600"}}, 0};
    m_server->setResponse(path, response);
    auto checker = makeChecker();
    refreshAndWait(*checker);
    refreshAndWait(*checker);
    QCOMPARE(m_server->requestCount(path), 2);
    const ReleaseServer::Request &request = m_server->requests().constLast();
    QCOMPARE(request.method, QByteArray("GET"));
    bool noCache = false;
    // Header names are compared case-insensitively, as HTTP treats them.
    for (const auto &[key, value] : request.headers) {
        if (key.compare("Cache-Control", Qt::CaseInsensitive) == 0 && value == "no-cache")
            noCache = true;
    }
    QVERIFY(noCache);
    // The manifest is 1.0.0 build 1, the same as the running version, so there is nothing newer.
    QCOMPARE(checker->status(), QStringLiteral("Velmorax is up to date."));
}

// The configured value wins when it is a non-empty string that the checker accepts as a URL.
// Empty, unparsable, non-string or absent values fall back to the shipped default in the built-in
// defaults map. With neither value, the URL is empty.
void TestUpdateChecker::choosesTheManifestURL_data()
{
    QTest::addColumn<QVariant>("configured");
    QTest::addColumn<QVariant>("shippedDefault");
    QTest::addColumn<QString>("expected");
    const QString fallback = QStringLiteral("https://releases.example.test/downloads/latest.json");
    QTest::newRow("configured URL") << QVariant("http://127.0.0.1:9/m.json") << QVariant(fallback)
                                    << "http://127.0.0.1:9/m.json";
    // Chosen, and refused when it is fetched (holdsTheManifestToTheDownloadRule).
    QTest::newRow("file URL chosen") << QVariant("file:///tmp/latest.json") << QVariant(fallback)
                                     << "file:///tmp/latest.json";
    // An empty string counts as unset rather than as a URL.
    QTest::newRow("empty falls back") << QVariant("") << QVariant(fallback) << fallback;
    QTest::newRow("not a URL falls back") << QVariant("not a url") << QVariant(fallback) << fallback;
    QTest::newRow("not a string falls back") << QVariant(42) << QVariant(fallback) << fallback;
    QTest::newRow("absent falls back") << QVariant() << QVariant(fallback) << fallback;
    QTest::newRow("neither") << QVariant() << QVariant() << QString();
}

void TestUpdateChecker::choosesTheManifestURL()
{
    QFETCH(QVariant, configured);
    QFETCH(QVariant, shippedDefault);
    QFETCH(QString, expected);
    StaticBundleInfo info;
    if (configured.isValid())
        info.setValue(QStringLiteral("VelmoraxUpdateManifestURL"), configured);
    if (shippedDefault.isValid())
        info.setValue(QStringLiteral("VelmoraxBuiltInDefaults"),
                      QVariantMap{{QStringLiteral("VelmoraxUpdateManifestURL"), shippedDefault}});
    AppUpdateChecker checker(info, m_network.get(), m_installer.get());
    QCOMPARE(checker.manifestURL().toString(), expected);
    // With no URL at all, a check still ends, with the generic failure, and leaves isChecking off.
    if (expected.isEmpty()) {
        refreshAndWait(checker);
        QCOMPARE(checker.status(), QStringLiteral("Could not check for updates right now."));
        QVERIFY(!checker.isChecking());
    }
}

// Reads the Info.json from the runtime folder. Its manifest URL must be HTTPS, with a host and the
// manifest path.
void TestUpdateChecker::shippedInfoPointsAtTheReleaseHost()
{
    const JsonBundleInfo info(testsupport::runtimeDir() + QStringLiteral("/Info.json"));
    AppUpdateChecker checker(info, m_network.get(), m_installer.get());
    QCOMPARE(checker.manifestURL().scheme(), QStringLiteral("https"));
    QVERIFY(!checker.manifestURL().host().isEmpty());
    QCOMPARE(checker.manifestURL().path(), QStringLiteral("/downloads/latest.json"));
}

void TestUpdateChecker::holdsTheManifestToTheDownloadRule_data()
{
    // The manifest's digest is all that vouches for a package: the manifest
    // comes the way a package must, over HTTPS, or plain HTTP from this
    // machine only, redirects included.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("fetched");
    // `status` is what the check leaves, and `fetched` says whether any request left the program.
    const QString refused = AppUpdateChecker::untrustedManifestStatus();
    // Nothing speaks TLS on the loopback port: the request goes out and fails.
    QTest::newRow("https") << "https" << "Could not check for updates right now." << true;
    QTest::newRow("http from 127.0.0.1") << "loopback http" << "Velmorax V2.0 is ready to install." << true;
    // Refused before any request goes out, so fetched is false.
    QTest::newRow("http from another host") << "other http" << refused << false;
    QTest::newRow("file") << "file" << refused << false;
    // The first hop goes to loopback, so a request does go out, but the address it redirects to is
    // refused.
    QTest::newRow("redirect to http on another host") << "redirect elsewhere" << refused << true;
    QTest::newRow("redirect to http on 127.0.0.1") << "redirect on loopback" << "Velmorax V2.0 is ready to install."
                                                   << true;
}

void TestUpdateChecker::holdsTheManifestToTheDownloadRule()
{
    QFETCH(QString, address);
    QFETCH(QString, status);
    QFETCH(bool, fetched);
    const QString path = QStringLiteral("/downloads/latest.json");
    m_server->setJson(path, manifestJson("2.0", 5));
    QTemporaryDir dir;
    QTcpServer tlsPort;
    int connections = 0;
    QUrl url = m_server->url(path);
    if (address == QLatin1String("https")) {
        // Port 0 lets the system choose a free port. Each connection is counted and closed at
        // once, so the TLS handshake fails.
        QVERIFY(tlsPort.listen(QHostAddress::LocalHost, 0));
        connect(&tlsPort, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = tlsPort.nextPendingConnection()) {
                ++connections;
                socket->close();
                socket->deleteLater();
            }
        });
        url = QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(tlsPort.serverPort()).arg(path));
    } else if (address == QLatin1String("other http")) {
        // The address lies in a range reserved for documentation, so it is off this machine.
        url = QUrl(QStringLiteral("http://192.0.2.2:8765/latest.json"));
    } else if (address == QLatin1String("file")) {
        QFile file(dir.filePath(QStringLiteral("latest.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(manifestJson("2.0", 5));
        file.close();
        url = QUrl::fromLocalFile(file.fileName());
    } else if (address.startsWith(QLatin1String("redirect"))) {
        // "elsewhere" redirects off the machine; "on loopback" redirects back to the server's real
        // manifest.
        const QByteArray target = address.endsWith(QLatin1String("elsewhere"))
            ? QByteArray("http://192.0.2.2:8765/latest.json")
            : m_server->url(path).toEncoded();
        const QString moved = QStringLiteral("/moved/latest.json");
        m_server->setResponse(moved, ReleaseServer::Response{302, {}, "text/plain", {{"Location", target}}, 0});
        url = m_server->url(moved);
    }
    m_info.setValue(QStringLiteral("VelmoraxUpdateManifestURL"), url.toString());
    auto checker = makeChecker();
    // The URL is taken as configured, even when the fetch will refuse it.
    QCOMPARE(checker->manifestURL(), url);

    refreshAndWait(*checker);
    QCOMPARE(checker->status(), status);
    QVERIFY(!checker->isChecking());
    // No earlier check ran, so only a successful one leaves a manifest, and lastCheckFailed is its
    // opposite.
    QCOMPARE(checker->latest().has_value(), status.endsWith(QLatin1String("ready to install.")));
    QCOMPARE(checker->lastCheckFailed(), !checker->latest().has_value());
    // An https request never reaches the ReleaseServer, so the TLS port's connection count stands
    // in for its request log.
    if (address == QLatin1String("https"))
        QCOMPARE(connections > 0, fetched);
    else
        QCOMPARE(!m_server->requests().isEmpty(), fetched);
}

void TestUpdateChecker::boundsTheManifest_data()
{
    // Every start checks, so whatever the release host sends must cost
    // little: the answer is read up to the bound and no further, and a
    // check ends by its deadline however slowly the answer comes. Only the
    // trickle has a deadline short enough to end it: the others end by the
    // bound, however long a busy machine makes them take.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("deadlineSeconds");
    QTest::addColumn<QString>("status");
    const QString tooLarge = AppUpdateChecker::manifestTooLargeStatus();
    // An endless body with no length can end only by the bound.
    QTest::newRow("endless, without a length") << "endless" << 120 << tooLarge;
    QTest::newRow("50 MB with its length") << "50 MB" << 120 << tooLarge;
    QTest::newRow("one byte past the bound") << "past" << 120 << tooLarge;
    // A body of exactly maxManifestBytes is read and decoded; one byte more is refused.
    QTest::newRow("exactly at the bound") << "at" << 120 << "Velmorax V2.0 is ready to install.";
    // About 30 s at this pace: the status says the deadline ended it, long
    // before the answer was complete.
    QTest::newRow("trickling, a byte every 100 ms")
        << "trickle" << 2 << AppUpdateChecker::manifestTooSlowStatus(2s);
}

void TestUpdateChecker::boundsTheManifest()
{
    QFETCH(QString, answer);
    QFETCH(int, deadlineSeconds);
    QFETCH(QString, status);
    constexpr qint64 kMiB = 1024 * 1024;
    // The manifest padded with blanks to a size, which it still decodes at.
    const auto padded = [](qint64 size) {
        // Blanks are inserted after the opening brace, where JSON ignores them, to reach exactly
        // `size` bytes. The size must be at least the plain manifest's length.
        QByteArray json = manifestJson("2.0", 5);
        return json.insert(1, QByteArray(size - json.size(), ' '));
    };
    const QString path = QStringLiteral("/downloads/latest.json");
    // The server sends from a thread of its own, as fast as loopback goes.
    ReleaseServerThread host;
    // The trickle row replaces the whole response: the plain manifest with 100 ms between bytes.
    ReleaseServer::Response response{200, {}, "application/json", {}, 0};
    if (answer == QLatin1String("endless"))
        response.endless = true;
    else if (answer == QLatin1String("50 MB"))
        response.body = padded(50 * kMiB);
    else if (answer == QLatin1String("past"))
        response.body = padded(AppUpdateChecker::maxManifestBytes + 1);
    else if (answer == QLatin1String("at"))
        response.body = padded(AppUpdateChecker::maxManifestBytes);
    else if (answer == QLatin1String("trickle"))
        response = {200, manifestJson("2.0", 5), "application/json", {}, 0, false, 100};
    host.server().setResponse(path, response);
    QVERIFY(host.start());
    m_info.setValue(QStringLiteral("VelmoraxUpdateManifestURL"), host.server().url(path).toString());
    auto checker = makeChecker();
    // Two seconds for the trickle, and 120 for the others, which the size bound should end first.
    checker->setCheckDeadline(std::chrono::seconds(deadlineSeconds));

    // idle is the resident size before the check. ResidentPeak tracks the highest resident size
    // until end(), so held is the most the check added.
    const qint64 idle = ResidentPeak::residentBytes();
    ResidentPeak peak;
    refreshAndWait(*checker);
    const qint64 held = peak.end() - idle;
    // Read before stop(), while the server thread still holds its count.
    const qint64 sent = host.server().endlessBytesSent();
    host.stop();
    qInfo("held at most %lld KiB more; %lld KiB sent endlessly", held / 1024, sent / 1024);

    QCOMPARE(checker->status(), status);
    // Only the answer at the bound succeeds.
    QCOMPARE(checker->lastCheckFailed(), answer != QLatin1String("at"));
    QVERIFY(!checker->isChecking());
    // The server got to send the bound and what the sockets hold, and the
    // program held no more than a few MiB of it (the 50 MB body is the
    // server's own, on its thread).
    QVERIFY2(sent <= 16 * kMiB, qPrintable(QString::number(sent)));
    if (answer != QLatin1String("50 MB"))
        QVERIFY2(held <= 16 * kMiB, qPrintable(QString::number(held)));
}

void TestUpdateChecker::overlappingChecksShareOneRequest()
{
    // The launch, the monitor's first pass, the window becoming active and
    // the Updates pane all ask at once: one request answers them all.
    const QString path = QStringLiteral("/downloads/latest.json");
    // The 200 ms delay keeps the first request open while the other askers join it.
    m_server->setResponse(path, ReleaseServer::Response{200, manifestJson("2.0", 1), "application/json", {}, 200});
    auto checker = makeChecker();
    int ended = 0;
    // Starts true, so a callback that never runs fails the check below.
    bool checkingAfterFirst = true;
    QString statusAtEnd;
    auto onEnd = [&] {
        // Only the first callback's view is recorded. The shared check must already be over and
        // show its result when the callbacks run.
        if (++ended == 1) {
            checkingAfterFirst = checker->isChecking();
            statusAtEnd = checker->status();
        }
    };
    QSignalSpy checking(checker.get(), &AppUpdateChecker::isCheckingChanged);
    checker->refresh(onEnd);
    // Monitoring's first pass starts at once and joins the open request instead of sending its
    // own.
    checker->beginUpdateMonitoring();
    checker->refresh(onEnd);
    QVERIFY(checker->isChecking());
    // Two callbacks, one answer.
    QTRY_COMPARE_WITH_TIMEOUT(ended, 2, 60000);
    QVERIFY(!checkingAfterFirst);
    QCOMPARE(statusAtEnd, QStringLiteral("Velmorax V2.0 is ready to install."));
    // Gives any stray second request time to arrive before counting.
    QTest::qWait(100);
    QCOMPARE(m_server->requestCount(path), 1);
    // One shared check switches isChecking once each way.
    QCOMPARE(checking.count(), 2);

    // A check that has ended is not reused: the next one asks again.
    refreshAndWait(*checker);
    QCOMPARE(m_server->requestCount(path), 2);
}

void TestUpdateChecker::monitorsWithOneLoop()
{
    const QString path = QStringLiteral("/downloads/latest.json");
    m_server->setJson(path, manifestJson("1.0.0", 1));
    auto checker = makeChecker();
    // The defaults are a 6-hour interval and a 12-second request time-out.
    QCOMPARE(checker->updateCheckInterval(), 6h);
    QCOMPARE(checker->requestTimeout(), 12s);
    // An hour apart, so within the test only the loop's immediate first check can happen.
    checker->setUpdateCheckInterval(1h);
    checker->beginUpdateMonitoring();
    // A second call while monitoring must not start a second loop.
    checker->beginUpdateMonitoring();
    QVERIFY(checker->isMonitoring());
    // The loop's first check comes at once; a second loop would ask again.
    QTRY_COMPARE_WITH_TIMEOUT(checker->status(), QStringLiteral("Velmorax is up to date."), 60000);
    // Gives a second loop, if one had started, time to send its request.
    QTest::qWait(300);
    QCOMPARE(m_server->requestCount(path), 1);
}

void TestUpdateChecker::countsTheNextCheckFromTheEndOfTheLast()
{
    const QString path = QStringLiteral("/downloads/latest.json");
    // The answer takes 400 ms, longer than the 300 ms pause set below.
    m_server->setResponse(path, ReleaseServer::Response{200, manifestJson("1.0.0", 1), "application/json", {}, 400});
    auto checker = makeChecker();
    checker->setUpdateCheckInterval(300ms);
    checker->beginUpdateMonitoring();
    QTRY_VERIFY_WITH_TIMEOUT(m_server->requestCount(path) >= 2, 60000);
    const auto &requests = m_server->requests();
    // Answer (400 ms) + pause (300 ms) between two checks; a loop that
    // counted from the start of a check would ask after 300 ms.
    QVERIFY2(requests.at(1).receivedAtMs - requests.at(0).receivedAtMs >= 650,
             qPrintable(QString::number(requests.at(1).receivedAtMs - requests.at(0).receivedAtMs)));
}

void TestUpdateChecker::installsOnceAndReportsTheOutcome()
{
    const QString path = QStringLiteral("/downloads/latest.json");
    m_server->setJson(path, manifestJson("2.0", 5));
    auto checker = makeChecker();
    refreshAndWait(*checker);
    QVERIFY(checker->isUpdateAvailable());

    // The second call comes while the first installation runs and must not start another.
    checker->openUpdate();
    checker->openUpdate();
    QTRY_COMPARE(m_installer->installed.size(), 1);
    // Gives a second, late install() call time to appear before counting again.
    QTest::qWait(50);
    QCOMPARE(m_installer->installed.size(), 1);
    QCOMPARE(m_installer->installed.first().version, QStringLiteral("2.0"));
    QVERIFY(checker->isInstallingUpdate());
    // The status while the fake installer holds the manifest and neither signal has come.
    QCOMPARE(checker->status(), QStringLiteral("Downloading update\u2026"));

    // No checks while an installation runs.
    const int requests = m_server->requestCount(path);
    bool ended = false;
    // A refresh during an installation ends at once, with no request; its callback has already run
    // when refresh() returns.
    checker->refresh([&ended] { ended = true; });
    QVERIFY(ended);
    QCOMPARE(m_server->requestCount(path), requests);
    QVERIFY(!checker->isChecking());

    // A failure gives the text and allows a new attempt.
    emit m_installer->installFailed(AppUpdateInstaller::InstallError::downloadFailed().errorDescription());
    QVERIFY(!checker->isInstallingUpdate());
    QCOMPARE(checker->status(), QStringLiteral("The update download could not be completed."));
    // The manifest is kept, so openUpdate() can try again.
    QVERIFY(checker->latest());

    checker->openUpdate();
    QTRY_COMPARE(m_installer->installed.size(), 2);
    // installStarted keeps the installing state and switches the status to the reopening message.
    emit m_installer->installStarted();
    QVERIFY(checker->isInstallingUpdate());
    QCOMPARE(checker->status(), QStringLiteral("Installing update\u2026 Velmorax will reopen in a moment."));
}

// installUpdate() needs a newer manifest. Before any check there is none, and after a check that
// finds the running version there is still nothing to install.
void TestUpdateChecker::doesNotInstallWithoutAnUpdate()
{
    auto checker = makeChecker();
    checker->installUpdate();
    QVERIFY(m_installer->installed.isEmpty());
    QVERIFY(!checker->isInstallingUpdate());

    m_server->setJson(QStringLiteral("/downloads/latest.json"), manifestJson("1.0.0", 1));
    refreshAndWait(*checker);
    checker->installUpdate();
    QVERIFY(m_installer->installed.isEmpty());
    QCOMPARE(checker->status(), QStringLiteral("Velmorax is up to date."));
}

void TestUpdateChecker::showsTheReasonOfAnInstallThatFailedAfterQuitting()
{
    // The replacement script started this run again and left its reason.
    const QString reason = QStringLiteral("The update could not be installed: could not unpack the package.");
    // Written at the installer's failureReasonPath(), under m_workRoot, and ending in a newline
    // that the status does not keep.
    QFile file(m_installer->failureReasonPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(reason.toUtf8() + '\n');
    file.close();

    // Building a checker reads the reason, shows it as the status and removes the file.
    QCOMPARE(makeChecker()->status(), reason);
    // Shown once: the next start is back to the usual status.
    QVERIFY(!QFileInfo::exists(m_installer->failureReasonPath()));
    // With the file gone, a new checker starts with the idle status.
    QCOMPARE(makeChecker()->status(), AppUpdateChecker::idleStatus());
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestUpdateChecker)
#include "tst_update_checker.moc"
