// Requests that end without their answer, as a user meets them: a server on
// 127.0.0.1 sends part of an answer, or none, and then nothing more, or
// closes the connection. Each ends in the program's own words, in the line
// its pane shows: a quiet server by the request's own time-out, a dropped
// connection at once, saying what failed; none of them says that the user
// cancelled anything, and none shows only the network layer's words. The
// time-outs are made short here; nothing waits for the real minute.
#include "BackendFixture.h"

#include "platform/BundleLocator.h"
#include "settings/AccountSettingsPane.h"
#include "settings/UpdateSettingsPane.h"
#include "support/RecordingAppTerminator.h"
#include "support/RecordingProcessLauncher.h"
#include "support/StubHttpServer.h"
#include "update/AppUpdateChecker.h"
#include "update/AppUpdateInstaller.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace accounttest;
using testsupport::RecordedRequest;
using testsupport::StubHttpServer;
using testsupport::StubReply;

using namespace std::chrono_literals;

namespace {

// What the server sends of the answer: its head and the first bytes of the
// body, or nothing at all (-1); then it goes quiet, or it closes the
// connection (drops).
StubReply ended(const QByteArray &body, qsizetype sentBytes, bool drops)
{
    if (drops)
        return sentBytes < 0 ? StubReply::dropped() : StubReply::partThenDrop(200, body, sentBytes);
    return sentBytes < 0 ? StubReply::stalled() : StubReply::partThenStall(200, body, sentBytes);
}

QByteArray manifestJson(const QString &packageUrl, const QByteArray &package)
{
    return QStringLiteral(R"({"version":"2.0","build":5,"minimum_system_version":"1.0",)"
                          R"("released_at":"2025-01-01T00:00:00Z","download_url":"%1",)"
                          R"("package_size_bytes":%2,"sha256":"%3","release_notes":[]})")
        .arg(packageUrl)
        .arg(package.size())
        .arg(QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex()))
        .toUtf8();
}

} // namespace

class TestEndedRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void endsInTheProgramsWords_data();
    void endsInTheProgramsWords();

private:
    void updateEnds(const QString &request, qsizetype sentBytes, bool drops, const QString &shown);
    void accountRequestEnds(const QString &request, qsizetype sentBytes, bool drops, const QString &shown);

    StubHttpServer m_server;
};

void TestEndedRequests::initTestCase()
{
    QVERIFY(m_server.listen());
}

void TestEndedRequests::endsInTheProgramsWords_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<qsizetype>("sentBytes");
    QTest::addColumn<bool>("drops");
    QTest::addColumn<QString>("shown");

    // The download's floor is 1 KB a second here (60 KB a minute in the
    // program): a download that goes quiet brought less than that.
    const QString download = "The update download was stopped because it slowed to less than 1 KB in 1 second.";
    QTest::newRow("update download, quiet after 340,000 bytes") << "download" << qsizetype(340000) << false << download;
    QTest::newRow("update download, quiet after its head") << "download" << qsizetype(0) << false << download;
    QTest::newRow("update download, no answer") << "download" << qsizetype(-1) << false << download;
    const QString downloadDropped = "The update download failed because the server closed the connection before its "
                                    "answer was complete.";
    QTest::newRow("update download, dropped after 340,000 bytes")
        << "download" << qsizetype(340000) << true << downloadDropped;
    QTest::newRow("update download, dropped after its head") << "download" << qsizetype(0) << true << downloadDropped;
    const QString manifest = "Could not check for updates right now.";
    QTest::newRow("release manifest, quiet after part of it") << "manifest" << qsizetype(40) << false << manifest;
    QTest::newRow("release manifest, no answer") << "manifest" << qsizetype(-1) << false << manifest;
    QTest::newRow("release manifest, dropped after part of it") << "manifest" << qsizetype(40) << true << manifest;
    const QString account = "Supabase sent nothing for 1 second.";
    const QString accountDropped = "Supabase closed the connection before its answer was complete.";
    QTest::newRow("preset list, quiet after part of it")
        << "presets" << qsizetype(40) << false << "Could not load presets: " + account;
    QTest::newRow("preset list, dropped after part of it")
        << "presets" << qsizetype(40) << true << "Could not load presets: " + accountDropped;
    QTest::newRow("shortcut sync, no answer")
        << "sync" << qsizetype(-1) << false << "Could not sync shortcuts: " + account;
    QTest::newRow("shortcut sync, dropped after its head")
        << "sync" << qsizetype(0) << true << "Could not sync shortcuts: " + accountDropped;
    QTest::newRow("sign-in, no answer") << "sign-in" << qsizetype(-1) << false << "Could not sign in: " + account;
    QTest::newRow("sign-in, dropped after its head")
        << "sign-in" << qsizetype(0) << true << "Could not sign in: " + accountDropped;
    QTest::newRow("sign-up, dropped after part of it")
        << "sign-up" << qsizetype(40) << true << "Could not create the account: " + accountDropped;
    QTest::newRow("sign-out, dropped after its head")
        << "sign-out" << qsizetype(0) << true << "Signed out locally. Remote sign out failed: " + accountDropped;
}

void TestEndedRequests::endsInTheProgramsWords()
{
    QFETCH(QString, request);
    QFETCH(qsizetype, sentBytes);
    QFETCH(bool, drops);
    QFETCH(QString, shown);
    m_server.clearRequests();
    if (request == "download" || request == "manifest")
        updateEnds(request, sentBytes, drops, shown);
    else
        accountRequestEnds(request, sentBytes, drops, shown);
}

void TestEndedRequests::updateEnds(const QString &request, qsizetype sentBytes, bool drops, const QString &shown)
{
    // An install of 1.0 (build 1) in a folder of its own.
    QTemporaryDir dir;
    const QString installed = dir.filePath("opt/Velmorax");
    QVERIFY(QDir().mkpath(installed));
    QFile marker(installed + '/' + BundleLocator::markerFileName());
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.write(BundleLocator::bundleIdentifier().toUtf8() + '\n');
    marker.close();
    MarkerBundleLocator locator(installed, dir.filePath("opt"));
    RecordingProcessLauncher launcher;
    RecordingAppTerminator terminator;
    const QString work = dir.filePath("cache/Velmorax/Updates");
    AppUpdateInstaller installer(
        {&locator, &launcher, &terminator, work, dir.filePath("cache/Velmorax")});
    installer.setDownloadRateFloor(1024, 1000);

    const QByteArray package(1024 * 1024, 'p');
    const QByteArray manifest = manifestJson(m_server.baseUrl() + "/Velmorax-update-5.tar.gz", package);
    m_server.setHandler([&](const RecordedRequest &asked) {
        if (asked.path() == "/latest.json")
            return request == "manifest" ? ended(manifest, sentBytes, drops) : StubReply::json(200, manifest);
        return ended(package, sentBytes, drops);
    });
    StaticBundleInfo info;
    info.setValue("CFBundleShortVersionString", "1.0");
    info.setValue("CFBundleVersion", "1");
    info.setValue("VelmoraxUpdateManifestURL", m_server.baseUrl() + "/latest.json");
    QNetworkAccessManager network;
    AppUpdateChecker checker(info, &network, &installer);
    UpdateSettingsPane pane(&checker);

    bool checked = false;
    if (request == "manifest")
        checker.setRequestTimeout(1s);
    checker.refresh([&checked] { checked = true; });
    QTRY_VERIFY_WITH_TIMEOUT(checked, 30000);
    if (request == "manifest") {
        QCOMPARE(pane.statusLine(), shown);
        QVERIFY(checker.lastCheckFailed());
        return;
    }
    QCOMPARE(pane.statusLine(), QString("Velmorax V2.0 is ready to install."));

    // "Update now": the editor's line hears the reason, the pane shows it.
    QString told;
    checker.installUpdate([&told](const QString &reason) { told = reason; });
    QVERIFY(checker.isInstallingUpdate());
    QTRY_VERIFY_WITH_TIMEOUT(!checker.isInstallingUpdate(), 30000);
    QCOMPARE(pane.statusLine(), shown);
    QCOMPARE(told, shown);
    QCOMPARE(m_server.requests().last().path(), QByteArray("/Velmorax-update-5.tar.gz"));
    // Nothing of the download is kept, nothing was started, and "Update
    // now" can be pressed again.
    QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(launcher.starts.isEmpty());
    QVERIFY(checker.isUpdateAvailable());
}

void TestEndedRequests::accountRequestEnds(const QString &request, qsizetype sentBytes, bool drops,
                                           const QString &shown)
{
    BackendFixture f(m_server.baseUrl());
    if (request != "sign-in" && request != "sign-up")
        f.storeSession(session("at-live", QDateTime::currentDateTimeUtc().addDays(1)));
    VelmoraxBackend &backend = f.make();
    backend.setRequestTimeout(1000);
    AccountSettingsPane pane(&backend);
    // Part of a preset list that would decode whole.
    const QByteArray list = R"([{"id":"p1","user_id":"u1","name":"Kept","settings":{}}])";
    m_server.setHandler([&](const RecordedRequest &) { return ended(list, sentBytes, drops); });

    if (request == "presets") {
        QVERIFY(await([&](auto done) { backend.loadPresets(done); }, 30000));
    } else if (request == "sync") {
        bool saved = true;
        QVERIFY(await([&](auto done) { backend.savePreferences(shortcuts(), [&saved, done](bool ok) {
            saved = ok;
            done();
        }); }, 30000));
        QVERIFY(!saved);
    } else if (request == "sign-out") {
        QVERIFY(await([&](auto done) { backend.signOut(done); }, 30000));
        QVERIFY(!backend.isSignedIn());
        QVERIFY(!backend.isBusy());
    } else {
        backend.setAuthEmail("ada@example.com");
        backend.setAuthPassword("password-a");
        if (request == "sign-up")
            QVERIFY(await([&](auto done) { backend.signUp(done); }, 30000));
        else
            QVERIFY(await([&](auto done) { backend.signIn(done); }, 30000));
        QVERIFY(!backend.isSignedIn());
        QVERIFY(!backend.isBusy());
    }
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(pane.statusLabel()->text(), shown);
}

QTEST_MAIN(TestEndedRequests)
#include "tst_endedrequests.moc"
