// The account client against the real account server, run in-process on a
// free loopback port with a temporary database; and the server's own checks:
// per-user rows, tokens, passwords.
#include "AccessToken.h"
#include "AccountDatabase.h"
#include "AccountServer.h"
#include "BackendFixture.h"

#include "PasswordHash.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QProcess>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace accounttest;

namespace {

// An AccountServer over a fresh SQLite file in its own temporary directory, listening on a
// loopback port the system picks. Most tests call handle directly through call, with no socket;
// the port serves the clients that go over HTTP. Members are built in declaration order, so dir
// exists before the database path is taken from it, and server is destroyed before database.
struct RunningServer
{
    RunningServer()
    {
        QString error;
        // opened is only recorded here; init checks it, since a constructor cannot fail a test.
        opened = database.open(dir.filePath("accounts.sqlite"), &error);
        AccountServer::Options options;
        options.publishableKey = "test-key";
        // 1000 rounds keep each sign-up fast; signInsDoNotStallOtherRequests makes a slow hash
        // itself when it needs one.
        options.passwordIterations = 1000;
        // The clock reads real time plus clockOffset, captured through this, so a test moves the
        // server an hour on, or past the refresh reuse interval, by changing one field instead of
        // waiting.
        options.clock = [this] { return QDateTime::currentSecsSinceEpoch() + clockOffset; };
        server = std::make_unique<AccountServer>(database, options);
        // Port 0 lets the system choose a free port; listen returns the one chosen, and init fails
        // the test if it is 0.
        port = server->listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

    // Builds the headers a client would send and hands the request to handle without a socket.
    // apikey defaults to the test key, and an empty one leaves the header out, as the no-key row
    // of tokenChecks needs; token and prefer likewise add headers only when given. peer is the
    // client address the server sees, which limitsSignInAttempts varies; by default it is a null
    // QHostAddress.
    AccountServer::Reply call(const QByteArray &method, const QString &pathAndQuery, const QByteArray &token = {},
                              const QByteArray &body = {}, const QByteArray &prefer = {},
                              const QByteArray &apikey = "test-key", const QHostAddress &peer = {})
    {
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!apikey.isEmpty())
            headers.append({"apikey", apikey});
        if (!token.isEmpty())
            headers.append({"Authorization", "Bearer " + token});
        if (!prefer.isEmpty())
            headers.append({"Prefer", prefer});
        // Only path and query matter to handle here; the host is fixed, so pathAndQuery must begin
        // with a slash.
        return server->handle(method, QUrl("http://127.0.0.1" + pathAndQuery), headers, body, peer);
    }

    QTemporaryDir dir;
    AccountDatabase database;
    bool opened = false;
    qint64 clockOffset = 0;
    std::unique_ptr<AccountServer> server;
    quint16 port = 0;
};

// Bytes that are not a JSON object give an empty object, so a failed reply reads as missing
// members.
QJsonObject object(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// Bytes that are not a JSON array give an empty array, which is also what a reply with no visible
// rows holds.
QJsonArray array(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).array();
}

// The built server program on a free loopback port, for what only a separate
// process shows (its memory, its listen queue).
struct ServerProcess
{
    // Runs the program with its database and ready file in this object's own temporary directory,
    // waits up to ten seconds for the ready file to be non-empty, then takes the port from the URL
    // written there. Any failure to start, to see the file or to open it returns false, and the
    // caller's QVERIFY stops the test.
    bool start(const QStringList &extra = {})
    {
        const QString program = testsupport::runtimeDir() + "/velmorax-account-server";
        const QString ready = dir.filePath("ready");
        process.start(program, QStringList{"--database", dir.filePath("accounts.sqlite"), "--ready-file", ready,
                                           "--publishable-key", "test-key", "--pbkdf2-iterations", "1000"}
                                   + extra);
        if (!process.waitForStarted() || !QTest::qWaitFor([&] { return QFileInfo(ready).size() > 0; }, 10000))
            return false;
        QFile file(ready);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        port = QUrl(QString::fromUtf8(file.readAll()).trimmed()).port();
        return port > 0;
    }
    // Resident memory in KiB, from /proc.
    qint64 residentKiB() const
    {
        // Reads the process's status file, so this works on Linux only. Worked example: "VmRSS:\t
        // 20480 kB" loses its first six characters, is trimmed to "20480 kB", and splitting on a
        // space leaves 20480. A missing file or line gives -1, which the memory test refuses with
        // before > 0.
        QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
        return -1;
    }
    // Asks the server to stop, then kills it if it has not exited within five seconds, so a hung
    // server does not outlive the test; the last wait collects it. Members are destroyed after
    // this body, process before dir, so the database is removed only once the process is gone.
    ~ServerProcess()
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished();
    }

    QTemporaryDir dir;
    QProcess process;
    int port = 0;
};

// Sends head, then up to streamBytes of body (1 MiB pieces, chunked or plain)
// while reading. The reply's status, 0 when none came within timeoutMs.
int exchange(int port, const QByteArray &head, qint64 streamBytes, bool chunked, int timeoutMs = 10000)
{
    // Returns -1 when no connection is made within five seconds, apart from the 0 the comment
    // above gives for a missing reply.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(5000))
        return -1;
    socket.write(head);
    const QByteArray filler(1024 * 1024, 'x');
    // In chunked mode each 1 MiB piece is framed as its size in hex (100000 for 1048576), a line
    // break, the data and a line break.
    const QByteArray piece = chunked ? QByteArray::number(filler.size(), 16) + "\r\n" + filler + "\r\n" : filler;
    QByteArray response;
    qint64 sent = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs && socket.state() == QAbstractSocket::ConnectedState) {
        // At most four pieces are kept queued, so the test never buffers the whole 48 MiB itself
        // and goes on reading while the server may already be replying.
        if (sent < streamBytes && socket.bytesToWrite() < 4 * piece.size()) {
            socket.write(piece);
            sent += piece.size();
        }
        socket.waitForBytesWritten(10);
        socket.waitForReadyRead(10);
        response += socket.readAll();
        // The loop ends once the reply head is complete and every byte has been offered; a server
        // that closes early ends it through the connection state instead.
        if (response.contains("\r\n\r\n") && sent >= streamBytes)
            break;
    }
    response += socket.readAll();
    if (!response.startsWith("HTTP/1.1 "))
        return 0;
    // In "HTTP/1.1 413 …" the status sits at offsets 9 to 11, giving 413.
    return response.mid(9, 3).toInt();
}

// One request on a connection of its own; the whole reply (head and body),
// empty when none came within timeoutMs.
QByteArray rawExchange(int port, const QByteArray &request, int timeoutMs = 10000)
{
    // Reads until the server closes the connection or the timeout passes, so against a server that
    // keeps the connection open this always takes the whole timeout.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    QByteArray response;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs && socket.state() == QAbstractSocket::ConnectedState) {
        socket.waitForReadyRead(20);
        response += socket.readAll();
    }
    return response + socket.readAll();
}

// Signs up a new user on the server at port and returns its access token.
QByteArray accessTokenFrom(int port, const QByteArray &email)
{
    // Signs up with a fixed password; the body follows the first blank line of the reply head. A
    // reply without access_token gives an empty token, which the caller checks.
    const QByteArray body = R"({"email":")" + email + R"(","password":"password-1"})";
    const QByteArray reply = rawExchange(port, "POST /auth/v1/signup HTTP/1.1\r\napikey: test-key\r\nContent-Length: "
                                                   + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    const qsizetype end = reply.indexOf("\r\n\r\n");
    return QJsonDocument::fromJson(reply.mid(end + 4)).object()["access_token"].toString().toUtf8();
}

// Sets the fields the backend reads and waits for signUp's callback. The result says the callback
// ran, not that sign-up succeeded: passwords expects true for refused sign-ups and reads the
// outcome from status().
bool signUp(VelmoraxBackend &backend, const QString &email, const QString &password)
{
    backend.setAuthEmail(email);
    backend.setAuthPassword(password);
    return await([&](auto done) { backend.signUp(done); });
}

} // namespace

// Each private slot runs as a test; a slot ending in _data fills the rows for the slot of the same
// name.
class TestAccountServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void accountLifecycle();
    void usersSeeOnlyTheirOwnRows();
    void requestsReachOnlyTheCallersRows_data();
    void requestsReachOnlyTheCallersRows();
    void refreshRenewsAndIsSingleUse();
    void refreshTokenRefusals_data();
    void refreshTokenRefusals();
    void tokenChecks_data();
    void tokenChecks();
    void passwords();
    void queriesCannotChangeTheStatement();
    void executableServesAndStops();

    void refusesBodiesFromTheHeadWithoutReadingThem_data();
    void refusesBodiesFromTheHeadWithoutReadingThem();
    void boundsWhatAUserStores_data();
    void boundsWhatAUserStores();
    void clientReadsTheLargestAnswers();
    void signInsDoNotStallOtherRequests();
    void limitsSignInAttempts_data();
    void limitsSignInAttempts();
    void refreshReuseEndsTheSession();
    void refreshTokenPresentedAgain_data();
    void refreshTokenPresentedAgain();
    void lostRefreshReplyKeepsTheUserSignedIn();
    void refusesImplausibleAddresses_data();
    void refusesImplausibleAddresses();

private:
    std::unique_ptr<RunningServer> m_server;
};

// init runs before every test function, so each one gets a new server, database and port, and no
// users carry over between tests.
void TestAccountServer::init()
{
    m_server = std::make_unique<RunningServer>();
    QVERIFY(m_server->opened);
    QVERIFY(m_server->port != 0);
}

void TestAccountServer::accountLifecycle()
{
    BackendFixture f(m_server->url());
    VelmoraxBackend &backend = f.make();
    QVERIFY(signUp(backend, "ada@example.com", "correct horse"));
    QCOMPARE(backend.status(), QString("Signed up and signed in."));
    QVERIFY(backend.isSignedIn());
    QCOMPARE(backend.accountLabel(), QString("ada@example.com"));
    QVERIFY(backend.presets().isEmpty());

    // A saved preset comes back owned by the signed-in user, with the settings as sent, creation
    // and update times, and no last-used time until markPresetUsed.
    QVERIFY(await([&](auto done) { backend.savePreset("Look", editorDefaults(), done); }));
    QCOMPARE(backend.status(), QString("Saved preset Look."));
    const VelmoraxCloudPreset saved = backend.presets().first();
    QCOMPARE(saved.userID, backend.session()->user.id);
    QCOMPARE(saved.settings, editorDefaults());
    QVERIFY(saved.createdAt && saved.updatedAt && !saved.lastUsedAt);

    // Changing padding and selectedWallpaperID and comparing the whole settings shows that an
    // update replaces them as a whole.
    EditorPresetSettings changed = editorDefaults();
    changed.padding = 40;
    changed.selectedWallpaperID = "aurora-silk";
    QVERIFY(await([&](auto done) { backend.updatePreset(saved, changed, done); }));
    QCOMPARE(backend.status(), QString("Updated preset Look."));
    QCOMPARE(backend.presets().first().settings, changed);

    QVERIFY(await([&](auto done) { backend.savePreset("Second", editorDefaults(), done); }));
    // Marking Look used after saving Second brings Look back to the top of the two-entry list.
    QVERIFY(await([&](auto done) { backend.markPresetUsed(saved, done); }));
    QCOMPARE(backend.presets().size(), 2);
    QCOMPARE(backend.presets().first().id, saved.id); // most recently updated first
    QVERIFY(backend.presets().first().lastUsedAt);

    VelmoraxPreferencesLoad load;
    QVERIFY(await([&](auto done) { backend.loadPreferences([&, done](auto r) { load = r; done(); }); }));
    // No preferences row exists yet, so the load asks for the local shortcuts to be uploaded.
    QVERIFY(load.shouldUploadLocalShortcuts());
    QVERIFY(await([&](auto done) { backend.savePreferences(shortcuts(), [done](bool ok) { QVERIFY(ok); done(); }); }));
    QVERIFY(await([&](auto done) { backend.setDefaultPreset(saved, shortcuts(), done); }));
    QCOMPARE(backend.status(), QString("Look is now the default preset."));
    // at(1) is Second, since marking Look used placed Look first.
    QVERIFY(await([&](auto done) { backend.setShortcutPreset(backend.presets().at(1), ScreenshotShortcutTarget::area, shortcuts(), done); }));
    QCOMPARE(backend.status(), QString("Selected area screenshot now uses Second."));

    // A restart restores the session from the keychain and finds it all again.
    BackendFixture restarted(m_server->url());
    // Only the keychain items are copied into the second fixture; its presets and preferences must
    // come from the server.
    restarted.keychain.items = f.keychain.items;
    VelmoraxBackend &again = restarted.make();
    QVERIFY(again.isSignedIn());
    QVERIFY(await([&](auto done) { again.loadPresets(done); }));
    QVERIFY(await([&](auto done) { again.loadPreferences([&, done](auto r) { load = r; done(); }); }));
    QCOMPARE(int(load.outcome), int(VelmoraxPreferencesLoad::Outcome::loaded));
    QCOMPARE(load.preferences->shortcuts, shortcuts());
    QCOMPARE(again.defaultPreset()->name, QString("Look"));
    QCOMPARE(again.presetLabel(ScreenshotShortcutTarget::area), QString("Second"));

    // Signing out ends the session on the server as well.
    const QByteArray token = again.session()->accessToken.toUtf8();
    QVERIFY(await([&](auto done) { again.signOut(done); }));
    QCOMPARE(again.status(), QString("Signed out."));
    QVERIFY(!restarted.storedSession());
    const auto refused = m_server->call("GET", "/rest/v1/velmorax_presets?select=*", token);
    QCOMPARE(refused.status, 401);

    // And signing in again works with the same password.
    again.setAuthEmail("Ada@Example.com");
    again.setAuthPassword("correct horse");
    QVERIFY(await([&](auto done) { again.signIn(done); }));
    QCOMPARE(again.status(), QString("Signed in."));
    QCOMPARE(again.presets().size(), 2);
}

void TestAccountServer::usersSeeOnlyTheirOwnRows()
{
    BackendFixture fa(m_server->url());
    BackendFixture fb(m_server->url());
    VelmoraxBackend &a = fa.make();
    VelmoraxBackend &b = fb.make();
    QVERIFY(signUp(a, "a@example.com", "password-a"));
    QVERIFY(signUp(b, "b@example.com", "password-b"));
    QVERIFY(await([&](auto done) { a.savePreset("A's look", editorDefaults(), done); }));
    QVERIFY(await([&](auto done) { a.savePreferences(shortcuts(), [done](bool) { done(); }); }));
    const VelmoraxCloudPreset aLook = a.presets().first();

    // B's presets are empty and B's preferences load finds no row, although A has both.
    QVERIFY(await([&](auto done) { b.loadPresets(done); }));
    QVERIFY(b.presets().isEmpty());
    VelmoraxPreferencesLoad load;
    QVERIFY(await([&](auto done) { b.loadPreferences([&, done](auto r) { load = r; done(); }); }));
    QCOMPARE(int(load.outcome), int(VelmoraxPreferencesLoad::Outcome::noRow));

    // B cannot change A's preset, even knowing its id.
    EditorPresetSettings hijack = editorDefaults();
    hijack.padding = 99;
    // The update matches none of B's rows, so the call completes but the reload finds nothing, and
    // A's padding is still 0 when A reloads.
    QVERIFY(await([&](auto done) { b.updatePreset(aLook, hijack, done); }));
    QCOMPARE(b.status(), QString("Preset update finished, but Velmorax could not reload it."));
    QVERIFY(await([&](auto done) { a.loadPresets(done); }));
    QCOMPARE(a.presets().first().settings.padding, 0.0);

    // Nor write rows in A's name, nor overwrite A's preferences.
    const QByteArray bToken = b.session()->accessToken.toUtf8();
    const QString aId = a.session()->user.id;
    // A direct insert naming A's user id is refused with 403 and the row-level security message,
    // and so is an upsert of preferences in A's name; A's preferences still load afterwards.
    auto forged = m_server->call("POST", "/rest/v1/velmorax_presets?select=*", bToken,
                                 QStringLiteral(R"({"user_id":"%1","name":"x","settings":{}})").arg(aId).toUtf8(),
                                 "return=representation");
    QCOMPARE(forged.status, 403);
    QCOMPARE(object(forged.body)["message"].toString(),
             QString("new row violates row-level security policy for table \"velmorax_presets\""));
    forged = m_server->call("POST", "/rest/v1/velmorax_user_preferences?on_conflict=user_id", bToken,
                            QStringLiteral(R"({"user_id":"%1","settings":{}})").arg(aId).toUtf8(),
                            "resolution=merge-duplicates,return=representation");
    QCOMPARE(forged.status, 403);
    QVERIFY(await([&](auto done) { a.loadPreferences([&, done](auto r) { load = r; done(); }); }));
    QCOMPARE(int(load.outcome), int(VelmoraxPreferencesLoad::Outcome::loaded));

    // Without a token nothing is visible and nothing can be written.
    QCOMPARE(array(m_server->call("GET", "/rest/v1/velmorax_presets?select=*").body), QJsonArray());
    QCOMPARE(m_server->call("POST", "/rest/v1/velmorax_presets?select=*", {}, R"({"name":"x","settings":{}})").status, 401);
    const auto anonymousPatch = m_server->call("PATCH", "/rest/v1/velmorax_presets?id=eq." + aLook.id + "&select=*", {},
                                               R"({"name":"x"})", "return=representation");
    QCOMPARE(array(anonymousPatch.body), QJsonArray());
}

// Every table operation another user can aim at A's rows: filters naming A,
// A's row ids, writes in A's name, moving a row to A, upserts resolving on A's
// row. B gets nothing of A's and A's rows stay as they were. In the texts,
// {a} is A's user id, {pa} A's preset id and {pb} B's own preset id.
void TestAccountServer::requestsReachOnlyTheCallersRows_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<int>("status");

    const QString presets = "/rest/v1/velmorax_presets";
    const QString preferences = "/rest/v1/velmorax_user_preferences";
    const QByteArray representation = "return=representation";
    const QByteArray merge = "resolution=merge-duplicates,return=representation";
    // Reads and updates aimed at A succeed with 200 yet reach none of A's rows. Writes that name A
    // as owner are refused with 403. An upsert on user_id without a user id resolves to B's own
    // row and creates it (201), an upsert onto A's preset id is refused with 400, and deletes
    // report success (204, or 200 with return=representation) while removing nothing of A's.
    QTest::newRow("select by A's user id") << QByteArray("GET") << presets + "?user_id=eq.{a}&select=*" << "" << QByteArray() << 200;
    QTest::newRow("select A's preset by id") << QByteArray("GET") << presets + "?id=eq.{pa}&select=*" << "" << QByteArray() << 200;
    QTest::newRow("select A's preferences") << QByteArray("GET") << preferences + "?user_id=eq.{a}&select=*" << "" << QByteArray() << 200;
    QTest::newRow("update A's preset by id") << QByteArray("PATCH") << presets + "?id=eq.{pa}&select=*"
                                             << R"({"name":"taken","settings":{}})" << representation << 200;
    QTest::newRow("update A's rows by user id") << QByteArray("PATCH") << preferences + "?user_id=eq.{a}"
                                                << R"({"settings":{}})" << representation << 200;
    QTest::newRow("move own preset to A") << QByteArray("PATCH") << presets + "?id=eq.{pb}&select=*"
                                          << R"({"user_id":"{a}"})" << representation << 403;
    QTest::newRow("insert in A's name beside an own row") << QByteArray("POST") << presets + "?select=*"
                                                          << R"([{"name":"own","settings":{}},{"user_id":"{a}","name":"x","settings":{}}])"
                                                          << representation << 403;
    QTest::newRow("upsert A's preferences") << QByteArray("POST") << preferences + "?on_conflict=user_id"
                                            << R"({"user_id":"{a}","settings":{}})" << merge << 403;
    QTest::newRow("upsert resolves on the caller's row") << QByteArray("POST") << preferences + "?on_conflict=user_id"
                                                         << R"({"settings":{"b":1}})" << merge << 201;
    QTest::newRow("upsert onto A's preset id") << QByteArray("POST") << presets + "?on_conflict=id&select=*"
                                               << R"({"id":"{pa}","name":"x","settings":{}})" << merge << 400;
    QTest::newRow("delete A's preset") << QByteArray("DELETE") << presets + "?id=eq.{pa}" << "" << QByteArray() << 204;
    QTest::newRow("delete A's preset, returning it") << QByteArray("DELETE") << presets + "?id=eq.{pa}" << ""
                                                     << representation << 200;
    QTest::newRow("delete A's preferences") << QByteArray("DELETE") << preferences + "?user_id=eq.{a}" << ""
                                            << QByteArray() << 204;
    QTest::newRow("delete by a filter A's rows share") << QByteArray("DELETE") << presets + "?is_favorite=eq.false" << ""
                                                       << representation << 200;
}

void TestAccountServer::requestsReachOnlyTheCallersRows()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, target);
    QFETCH(QString, body);
    QFETCH(QByteArray, prefer);
    QFETCH(int, status);

    // Signs up through the server and takes the access token; an empty token means sign-up failed,
    // checked just below.
    auto tokenOf = [this](const QByteArray &credentials) {
        const auto reply = m_server->call("POST", "/auth/v1/signup", {}, credentials);
        return object(reply.body)["access_token"].toString().toUtf8();
    };
    const QByteArray a = tokenOf(R"({"email":"a@example.com","password":"password-a"})");
    const QByteArray b = tokenOf(R"({"email":"b@example.com","password":"password-b"})");
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    // A gets a preset and a preferences row and B a preset of its own, so every target the rows
    // name exists; each must be created with 201.
    const auto aPreset = m_server->call("POST", "/rest/v1/velmorax_presets?select=*", a,
                                        R"({"name":"A's look","settings":{"padding":12}})", "return=representation");
    const auto bPreset = m_server->call("POST", "/rest/v1/velmorax_presets?select=*", b,
                                        R"({"name":"B's look","settings":{}})", "return=representation");
    const auto aPreferences = m_server->call("POST", "/rest/v1/velmorax_user_preferences?on_conflict=user_id", a,
                                             R"({"settings":{"a":1}})", "resolution=merge-duplicates,return=representation");
    QCOMPARE(aPreset.status, 201);
    QCOMPARE(bPreset.status, 201);
    QCOMPARE(aPreferences.status, 201);
    const QJsonObject aRow = array(aPreset.body).first().toObject();
    const QString aUser = aRow["user_id"].toString();
    // fill takes its text by value, so the row's strings stay unchanged, and swaps each
    // placeholder for the id it names.
    auto fill = [&](QString text) {
        return text.replace("{a}", aUser)
            .replace("{pa}", aRow["id"].toString())
            .replace("{pb}", array(bPreset.body).first().toObject()["id"].toString());
    };
    // Lists A's presets and preferences as A sees them; equal lists before and after show B's
    // request changed nothing of A's, update times included.
    auto snapshot = [&] {
        return std::pair{m_server->call("GET", "/rest/v1/velmorax_presets?select=*", a).body,
                         m_server->call("GET", "/rest/v1/velmorax_user_preferences?select=*", a).body};
    };
    const auto aBefore = snapshot();
    const QByteArray bPresetsBefore = m_server->call("GET", "/rest/v1/velmorax_presets?select=*", b).body;

    const auto reply = m_server->call(method, fill(target), b, fill(body).toUtf8(), prefer);
    QCOMPARE(reply.status, status);
    // A's user id must not appear anywhere in the reply, since that would expose a row of A's; the
    // body is printed on failure.
    QVERIFY2(!reply.body.contains(aUser.toUtf8()), reply.body.constData());
    QCOMPARE(snapshot(), aBefore);
    // For the two-row insert this also shows that B's own first row is not kept when the second is
    // refused.
    if (status >= 400) // a refused request writes none of its rows
        QCOMPARE(m_server->call("GET", "/rest/v1/velmorax_presets?select=*", b).body, bPresetsBefore);
}

void TestAccountServer::refreshRenewsAndIsSingleUse()
{
    BackendFixture f(m_server->url());
    // A manual clock lets the backend's time be moved together with the server's clockOffset: both
    // advance one hour here, 3600 * 1000 ms and 3600 s.
    f.clock = std::make_unique<ManualClock>(QDateTime::currentDateTimeUtc());
    VelmoraxBackend &backend = f.make();
    QVERIFY(signUp(backend, "r@example.com", "password-r"));
    const VelmoraxAuthSession first = *backend.session();
    QVERIFY(first.refreshToken);

    // An hour later on both clocks: the access token has run out.
    f.clock->advance(3600 * 1000);
    m_server->clockOffset = 3600;
    // The old access token is refused outright, yet loadPresets succeeds: the backend refreshes on
    // its own, keeps its signed-in status and ends up with a new access token and a new refresh
    // token.
    QCOMPARE(m_server->call("GET", "/rest/v1/velmorax_presets?select=*", first.accessToken.toUtf8()).status, 401);
    QVERIFY(await([&](auto done) { backend.loadPresets(done); }));
    QCOMPARE(backend.status(), QString("Signed up and signed in."));
    QVERIFY(backend.session()->accessToken != first.accessToken);
    QVERIFY(backend.session()->refreshToken != first.refreshToken);

    // Past the interval in which a lost reply may be asked for again.
    m_server->clockOffset += AccountServer::refreshReuseInterval + 1;
    // Past the reuse interval the first refresh token is no longer answered again but refused as
    // already used, with 400.
    const auto reused = m_server->call("POST", "/auth/v1/token?grant_type=refresh_token", {},
                                       "{\"refresh_token\":\"" + first.refreshToken->toUtf8() + "\"}");
    QCOMPARE(reused.status, 400);
    QCOMPARE(object(reused.body)["error_description"].toString(), QString("Invalid Refresh Token: Already Used"));
}

void TestAccountServer::refreshTokenRefusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("description");
    QTest::newRow("used once already") << "used" << "Invalid Refresh Token: Already Used";
    QTest::newRow("session signed out") << "signedOut" << "Invalid Refresh Token: Session Ended";
    QTest::newRow("never issued") << "unknown" << "Invalid Refresh Token: Refresh Token Not Found";
    QTest::newRow("not a string") << "number" << "A refresh token is required";
}

void TestAccountServer::refreshTokenRefusals()
{
    QFETCH(QString, kind);
    QFETCH(QString, description);
    const QJsonObject issued = object(m_server->call("POST", "/auth/v1/signup", {},
                                                     R"({"email":"f@example.com","password":"password-f"})").body);
    const QByteArray accessToken = issued["access_token"].toString().toUtf8();
    QByteArray body = "{\"refresh_token\":\"" + issued["refresh_token"].toString().toUtf8() + "\"}";
    // used refreshes once, then moves past the reuse interval so that a second use is refused
    // rather than answered again. signedOut ends the session, and with it the refresh token, by
    // logging out with the access token. unknown and number replace the body, the latter with a
    // token that is not a string.
    if (kind == "used") {
        QCOMPARE(m_server->call("POST", "/auth/v1/token?grant_type=refresh_token", {}, body).status, 200);
        m_server->clockOffset += AccountServer::refreshReuseInterval + 1;
    } else if (kind == "signedOut") {
        QCOMPARE(m_server->call("POST", "/auth/v1/logout", accessToken).status, 204);
    } else if (kind == "unknown") {
        body = R"({"refresh_token":"made-up"})";
    } else if (kind == "number") {
        body = R"({"refresh_token":7})";
    }
    // Every refusal is a 400 with its own error_description and no access token in the body.
    const auto refused = m_server->call("POST", "/auth/v1/token?grant_type=refresh_token", {}, body);
    QCOMPARE(refused.status, 400);
    QCOMPARE(object(refused.body)["error_description"].toString(), description);
    QVERIFY(!object(refused.body).contains("access_token"));
}

void TestAccountServer::tokenChecks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("valid") << "valid" << 200 << "";
    QTest::newRow("expired") << "expired" << 401 << "JWT expired";
    QTest::newRow("tampered claims") << "tampered" << 401 << "Invalid JWT";
    QTest::newRow("another install's secret") << "foreign" << 401 << "Invalid JWT";
    QTest::newRow("not a token") << "garbage" << 401 << "Invalid JWT";
    QTest::newRow("wrong apikey") << "apikey" << 401 << "Invalid API key";
    QTest::newRow("no apikey") << "noapikey" << 401 << "No API key found in request";
}

void TestAccountServer::tokenChecks()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, message);
    const auto signUpReply = m_server->call("POST", "/auth/v1/signup", {}, R"({"email":"t@example.com","password":"password-t"})");
    QCOMPARE(signUpReply.status, 200);
    QByteArray token = object(signUpReply.body)["access_token"].toString().toUtf8();
    QByteArray apikey = "test-key";
    if (kind == "expired") {
        // An hour and a second later the access token from sign-up has run out, and the server
        // answers "JWT expired".
        m_server->clockOffset = 3601;
    } else if (kind == "tampered") {
        // A token is three dot-separated parts, the middle one holding the claims in unpadded
        // base64url. Changing sub and encoding the claims again while keeping the old signature
        // must fail verification.
        QList<QByteArray> parts = token.split('.');
        QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
        claims["sub"] = "someone-else";
        parts[1] = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        token = parts.join('.');
    } else if (kind == "foreign") {
        // The same claims signed with another secret make a well-formed token that the server must
        // still refuse.
        const QJsonObject claims = object(QByteArray::fromBase64(token.split('.')[1], QByteArray::Base64UrlEncoding));
        token = AccessToken::sign(claims, "another install's secret");
    } else if (kind == "garbage") {
        token = "abc";
    } else if (kind == "apikey") {
        apikey = "other-key";
    } else if (kind == "noapikey") {
        apikey.clear();
    }
    const auto reply = m_server->call("GET", "/rest/v1/velmorax_presets?select=*", token, {}, {}, apikey);
    QCOMPARE(reply.status, status);
    // The valid row carries no message, so only its status is compared.
    if (!message.isEmpty())
        QCOMPARE(object(reply.body)["message"].toString(), message);
}

void TestAccountServer::passwords()
{
    BackendFixture f(m_server->url());
    VelmoraxBackend &backend = f.make();
    QVERIFY(signUp(backend, "p@example.com", "hunter2-secret"));
    // The same address in other case counts as already registered.
    QVERIFY(signUp(backend, "P@example.com", "another-one"));
    QCOMPARE(backend.status(), QString("User already registered"));
    // "short" has five characters, one fewer than the six required.
    QVERIFY(signUp(backend, "q@example.com", "short"));
    QCOMPARE(backend.status(), QString("Password should be at least 6 characters."));

    // A wrong password and an unknown address give the same message, so the reply does not tell
    // which addresses have accounts.
    backend.setAuthEmail("p@example.com");
    backend.setAuthPassword("wrong password");
    QVERIFY(await([&](auto done) { backend.signIn(done); }));
    QCOMPARE(backend.status(), QString("Invalid login credentials"));
    backend.setAuthEmail("nobody@example.com");
    backend.setAuthPassword("hunter2-secret");
    QVERIFY(await([&](auto done) { backend.signIn(done); }));
    QCOMPARE(backend.status(), QString("Invalid login credentials"));

    // Stored as a salted hash, never as the password itself.
    QFile file(m_server->dir.filePath("accounts.sqlite"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray contents = file.readAll();
    // Recent writes can sit in the write-ahead log beside the database, so both files are read.
    // The plain password must be in neither, and the stored hash is recognised by its
    // pbkdf2-sha256$ prefix.
    QFile wal(m_server->dir.filePath("accounts.sqlite-wal"));
    if (wal.open(QIODevice::ReadOnly))
        contents += wal.readAll();
    QVERIFY(!contents.contains("hunter2-secret"));
    QVERIFY(contents.contains("pbkdf2-sha256$"));
}

void TestAccountServer::queriesCannotChangeTheStatement()
{
    const auto signUpReply = m_server->call("POST", "/auth/v1/signup", {}, R"({"email":"s@example.com","password":"password-s"})");
    const QByteArray token = object(signUpReply.body)["access_token"].toString().toUtf8();
    // A name holding SQL text is stored and returned exactly as sent.
    const auto saved = m_server->call("POST", "/rest/v1/velmorax_presets?select=*", token,
                                      R"({"name":"x'); DROP TABLE users; --","settings":{"a":1}})", "return=representation");
    QCOMPARE(saved.status, 201);
    QCOMPARE(array(saved.body).first().toObject()["name"].toString(), QString("x'); DROP TABLE users; --"));

    // A quoted OR in an id filter is compared as a plain value, so nothing matches. A subquery in
    // select and a semicolon in order are refused with 400, an internal table name is unknown
    // (404), and a body member naming more than one column is refused with 400.
    QCOMPARE(array(m_server->call("GET", "/rest/v1/velmorax_presets?id=eq.x'%20OR%20'1'%3D'1&select=*", token).body),
             QJsonArray());
    QCOMPARE(m_server->call("GET", "/rest/v1/velmorax_presets?select=id,(SELECT%201)", token).status, 400);
    QCOMPARE(m_server->call("GET", "/rest/v1/velmorax_presets?order=seq;DROP", token).status, 400);
    QCOMPARE(m_server->call("GET", "/rest/v1/sqlite_master?select=*", token).status, 404);
    QCOMPARE(m_server->call("PATCH", "/rest/v1/velmorax_presets?id=eq.1", token, R"({"user_id = user_id, name":"x"})").status, 400);
    // The one preset saved above is still the only row.
    QCOMPARE(array(m_server->call("GET", "/rest/v1/velmorax_presets?select=*", token).body).size(), 1);
    // The users table is still there: signing in works.
    QCOMPARE(m_server->call("POST", "/auth/v1/token?grant_type=password", {}, R"({"email":"s@example.com","password":"password-s"})").status, 200);
}

void TestAccountServer::executableServesAndStops()
{
    // The program scripts/run starts: any free loopback port, its address in
    // the ready file, the key from the environment, a clean stop on SIGTERM.
    const QString program = testsupport::runtimeDir() + "/velmorax-account-server";
    QVERIFY2(QFile::exists(program), qPrintable(program));
    QTemporaryDir dir;
    const QString ready = dir.filePath("ready");
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Here the key reaches the program only through the environment, unlike ServerProcess, which
    // passes it as an argument; the client fixture is given the same key.
    env.insert("VELMORAX_SUPABASE_PUBLISHABLE_KEY", "process-key");
    server.setProcessEnvironment(env);
    // The database lies in a data directory that does not exist yet, so the program must create
    // it; the permission loop checks that directory as well.
    server.start(program, {"--database", dir.filePath("data/accounts.sqlite"), "--ready-file", ready,
                           "--pbkdf2-iterations", "1000"});
    QVERIFY(server.waitForStarted());
    QTRY_VERIFY(QFileInfo(ready).size() > 0);
    QFile readyFile(ready);
    QVERIFY(readyFile.open(QIODevice::ReadOnly));
    const QString url = QString::fromUtf8(readyFile.readAll()).trimmed();
    // The ready file holds the listening URL, which must be on the IPv4 loopback address.
    QVERIFY2(url.startsWith("http://127.0.0.1:"), qPrintable(url));

    BackendFixture f(url, "process-key");
    VelmoraxBackend &backend = f.make();
    QVERIFY(signUp(backend, "proc@example.com", "password-p"));
    QCOMPARE(backend.status(), QString("Signed up and signed in."));
    // The database and the journal files beside it (the signing secret and the
    // password hashes sit in the write-ahead log until a checkpoint) are the
    // owner's alone.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Each path must exist and grant no group or other permission bit.
    for (const QString name : {"data", "data/accounts.sqlite", "data/accounts.sqlite-wal", "data/accounts.sqlite-shm"}) {
        const QFileInfo file(dir.filePath(name));
        QVERIFY2(file.exists(), qPrintable(name));
        QVERIFY2(!(file.permissions() & others), qPrintable(name));
    }

    // A client with another key is refused, and the client shows the server's message as its
    // status.
    BackendFixture wrongKey(url, "other-key");
    VelmoraxBackend &refused = wrongKey.make();
    QVERIFY(signUp(refused, "x@example.com", "password-x"));
    QCOMPARE(refused.status(), QString("Invalid API key"));

    // terminate sends SIGTERM; the program must then end normally, with exit code 0, within ten
    // seconds.
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
}

void TestAccountServer::refusesBodiesFromTheHeadWithoutReadingThem_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<qint64>("streamed");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<int>("status");
    const QByteArray post = "POST /rest/v1/velmorax_presets HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const qint64 mib = 1024 * 1024;
    // 48 MiB sent while the reply is read: none of it may be kept.
    // {auth} is a signed-in user's Authorization header.
    QTest::newRow("declared 4 GiB") << post + "apikey: test-key\r\n{auth}Content-Length: 4294967296\r\n\r\n"
                                    << 48 * mib << false << 413;
    QTest::newRow("streamed in chunks past the limit")
        << post + "apikey: test-key\r\n{auth}Transfer-Encoding: chunked\r\n\r\n" << 48 * mib << true << 413;
    // With both a missing token and an oversized body the answer is 401, so a request that lacks a
    // token gets 401 whatever size it declares.
    QTest::newRow("no token, declared 4 GiB") << post + "apikey: test-key\r\nContent-Length: 4294967296\r\n\r\n"
                                              << 48 * mib << false << 401;
    QTest::newRow("forged token, streamed")
        << post + "apikey: test-key\r\nAuthorization: Bearer a.b.c\r\nTransfer-Encoding: chunked\r\n\r\n" << 48 * mib
        << true << 401;
    // 65537 is one byte past the 64 KiB the row names for sign-up; no body is sent, so the 413
    // must come from the declared length alone.
    QTest::newRow("sign-up declared past its 64 KiB, body not sent")
        << QByteArray("POST /auth/v1/signup HTTP/1.1\r\napikey: test-key\r\nContent-Length: 65537\r\n\r\n")
        << qint64(0) << false << 413;
    QTest::newRow("no API key, large body") << post + "Content-Length: 4294967296\r\n\r\n" << 48 * mib << false << 401;
    // Refused from the head alone: the body never comes, the reply does.
    QTest::newRow("no API key, body not sent") << post + "Content-Length: 1000\r\n\r\n" << qint64(0) << false << 401;
    QTest::newRow("wrong API key, body not sent")
        << post + "apikey: other\r\nContent-Length: 1000\r\n\r\n" << qint64(0) << false << 401;
    QTest::newRow("unknown route, body not sent")
        << QByteArray("POST /admin HTTP/1.1\r\napikey: test-key\r\nContent-Length: 1000\r\n\r\n") << qint64(0) << false
        << 404;
    // 1048577 is 1 MiB plus one; a signed-in preset write declaring it is refused from the head
    // with 413, with no body sent.
    QTest::newRow("declared 1 MiB + 1, body not sent")
        << post + "apikey: test-key\r\n{auth}Content-Length: 1048577\r\n\r\n" << qint64(0) << false << 413;
}

void TestAccountServer::refusesBodiesFromTheHeadWithoutReadingThem()
{
    QFETCH(QByteArray, head);
    QFETCH(qint64, streamed);
    QFETCH(bool, chunked);
    QFETCH(int, status);
    // A separate process is needed because its resident memory must be measured apart from this
    // test's own.
    ServerProcess server;
    QVERIFY(server.start());
    // Each ServerProcess has its own database, so the token comes from a sign-up on that same
    // process.
    if (head.contains("{auth}")) {
        const QByteArray token = accessTokenFrom(server.port, "big-sender@example.com");
        QVERIFY(!token.isEmpty());
        head.replace("{auth}", "Authorization: Bearer " + token + "\r\n");
    }
    const qint64 before = server.residentKiB();
    QVERIFY(before > 0);
    QCOMPARE(exchange(server.port, head, streamed, chunked), status);
    const qint64 grown = server.residentKiB() - before;
    // Growth must stay below 16 MiB while 48 MiB are offered, so the server neither keeps nor
    // buffers the body; afterwards an anonymous list on a new connection must still get 200.
    QVERIFY2(grown < 16 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(grown)));
    // Still serving.
    QCOMPARE(exchange(server.port, "GET /rest/v1/velmorax_presets HTTP/1.1\r\napikey: test-key\r\n\r\n", 0, false), 200);
}

void TestAccountServer::clientReadsTheLargestAnswers()
{
    // What the client reads of an answer is bounded by what the answer
    // holds; the bounds must take the largest answers this server gives: a
    // session of a user with the most metadata, a preset with the largest
    // settings and name, and a list of the most such presets.
    const AccountServer::Options limits;
    // Default-constructed Options and ReplyLimits give the limits the server and the client use
    // unless told otherwise.
    const VelmoraxBackend::ReplyLimits client;
    // Compact {"note":""} is 11 bytes, so a note of maxUserMetadataBytes - 11 characters makes the
    // metadata exactly as large as allowed.
    const QJsonObject metadata{{"note", QString(limits.maxUserMetadataBytes - 11, QLatin1Char('x'))}};
    const AccountServer::Reply session = m_server->call(
        "POST", "/auth/v1/signup", {},
        QJsonDocument(QJsonObject{{"email", "largest@example.com"}, {"password", "password-l"}, {"data", metadata}})
            .toJson(QJsonDocument::Compact));
    QCOMPARE(session.status, 200);
    QVERIFY2(session.body.size() <= client.authBytes, qPrintable(QString::number(session.body.size())));
    const QByteArray token = object(session.body)["access_token"].toString().toUtf8();

    // Each character of the name is written as \u0001 in a reply.
    const QJsonObject preset{{"name", QString(200, QChar(1))},
                             {"settings", QJsonObject{{"blob", QString(limits.maxSettingsBytes - 11, QLatin1Char('x'))}}}};
    // Likewise {"blob":""} is 11 bytes, so the settings reach maxSettingsBytes; the 200 characters
    // of the name take six bytes each in a reply, 1200 in all.
    const AccountServer::Reply row = m_server->call("POST", "/rest/v1/velmorax_presets?select=*", token,
                                                    QJsonDocument(preset).toJson(QJsonDocument::Compact),
                                                    "return=representation");
    QCOMPARE(row.status, 201);
    QVERIFY2(row.body.size() <= client.rowBytes, qPrintable(QString::number(row.body.size())));
    const AccountServer::Reply list = m_server->call("GET", "/rest/v1/velmorax_presets?select=*&order=updated_at.desc",
                                                     token);
    QCOMPARE(list.status, 200);
    QCOMPARE(array(list.body).size(), 1);
    // "[" row "," row … "]", with room for a row that writes a flag or a
    // time a few characters longer.
    const qint64 largestList = 2 + qint64(limits.maxPresetsPerUser) * (list.body.size() - 2 + 1 + 16);
    qInfo("largest session %lld bytes, row %lld bytes, list %lld MiB", qint64(session.body.size()),
          qint64(row.body.size()), largestList / (1024 * 1024));
    // Worked number: list.body.size() - 2 is the one row without its brackets, and every row adds
    // a comma and 16 spare bytes. If the one-row list were 300,000 bytes and maxPresetsPerUser
    // 500, the bound would be 2 + 500 × 300,015 = 150,007,502 bytes, which client.listBytes must
    // hold.
    QVERIFY2(largestList <= client.listBytes, qPrintable(QString::number(largestList)));
}

void TestAccountServer::boundsWhatAUserStores_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    // Each refusal is a 400 carrying the code in its row and a non-empty message. 300 KiB settings
    // are refused on insert and on update alike, while 255 KiB still fit; the last four rows are
    // about how many presets one user may hold.
    QTest::newRow("settings of 300 KiB") << "300 KiB settings" << 400 << "22001";
    QTest::newRow("settings of 300 KiB by an update") << "300 KiB update" << 400 << "22001";
    QTest::newRow("settings just under 256 KiB") << "255 KiB settings" << 201 << "";
    QTest::newRow("the 501st preset") << "501st" << 400 << "P0001";
    QTest::newRow("two presets where one fits") << "two past 500" << 400 << "P0001";
    QTest::newRow("the 500th preset") << "500th" << 201 << "";
    QTest::newRow("an update at 500 presets") << "update at 500" << 204 << "";
}

void TestAccountServer::boundsWhatAUserStores()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, code);
    const QByteArray token = object(m_server->call("POST", "/auth/v1/signup", {},
                                                   R"({"email":"big@example.com","password":"password-b"})").body)
                                 ["access_token"].toString().toUtf8();
    // preset makes a row whose settings hold one blob of settingsBytes characters; rows makes
    // count small presets named prefix plus an index, as one JSON array.
    auto preset = [](const QString &name, qsizetype settingsBytes) {
        return QJsonObject{{"name", name}, {"settings", QJsonObject{{"blob", QString(settingsBytes, QLatin1Char('x'))}}}};
    };
    auto rows = [&](int count, const QString &prefix) {
        QJsonArray array;
        for (int i = 0; i < count; ++i)
            array.append(preset(prefix + QString::number(i), 10));
        return QJsonDocument(array).toJson(QJsonDocument::Compact);
    };
    auto post = [&](const QByteArray &body) {
        return m_server->call("POST", "/rest/v1/velmorax_presets?select=*", token, body, "return=representation");
    };
    // Every case starts with one stored preset, firstId, which the update cases then change.
    const QByteArray first = QJsonDocument(preset("first", 10)).toJson(QJsonDocument::Compact);
    const QString firstId = array(post(first).body).first()["id"].toString();
    QVERIFY(!firstId.isEmpty());

    AccountServer::Reply reply;
    if (kind == "300 KiB settings") {
        reply = post(QJsonDocument(preset("big", 300 * 1024)).toJson(QJsonDocument::Compact));
    } else if (kind == "300 KiB update") {
        reply = m_server->call("PATCH", "/rest/v1/velmorax_presets?id=eq." + firstId, token,
                               QJsonDocument(QJsonObject{{"settings", preset("x", 300 * 1024)["settings"]}}).toJson());
    } else if (kind == "255 KiB settings") {
        reply = post(QJsonDocument(preset("big", 255 * 1024)).toJson(QJsonDocument::Compact));
    } else {
        // Worked count: with first stored, 499 more make 500, so the next single row would be the
        // 501st and the two-row case adds two at 500; for "500th" 498 more make 499 and the last
        // row is the 500th. The rename at 500 carries no return=representation and answers 204, so
        // the count limit does not stop updates.
        QCOMPARE(post(rows(kind == "500th" ? 498 : 499, "p")).status, 201);
        if (kind == "501st" || kind == "500th")
            reply = post(rows(1, "last"));
        else if (kind == "two past 500")
            reply = post(rows(2, "last"));
        else
            reply = m_server->call("PATCH", "/rest/v1/velmorax_presets?id=eq." + firstId, token, R"({"name":"renamed"})");
    }
    QCOMPARE(reply.status, status);
    if (!code.isEmpty()) {
        QCOMPARE(object(reply.body)["code"].toString(), code);
        QVERIFY(!object(reply.body)["message"].toString().isEmpty());
    }
    // A refusal stores nothing.
    const int expectedRows = kind.contains("500") || kind.contains("501") ? 500 : (status == 201 ? 2 : 1);
    // Worked counts: every count row names 500 or 501 and ends at 500 rows, so a refused batch
    // keeps none of its rows. Of the other rows, a 201 leaves first plus the new one (2), and a
    // refusal leaves first alone (1).
    QCOMPARE(array(m_server->call("GET", "/rest/v1/velmorax_presets?select=id", token).body).size(), expectedRows);
}

void TestAccountServer::signInsDoNotStallOtherRequests()
{
    // A user whose hash takes a while to check, and one who lists presets
    // while that check runs.
    bool duplicate = false;
    // 400000 rounds, against the 1000 the server uses, make this one password check slow; the user
    // is written to the database directly rather than signed up.
    QVERIFY(m_server->database.createUser("slow@example.com", PasswordHash::hash("password-slow", 400000), &duplicate));
    const QByteArray token = object(m_server->call("POST", "/auth/v1/signup", {},
                                                   R"({"email":"lister@example.com","password":"password-l"})").body)
                                 ["access_token"].toString().toUtf8();
    // handle answers synchronously, so only requests sent over the listening port can overlap;
    // QNetworkAccessManager sends them there.
    QNetworkAccessManager network;
    auto request = [&](const QString &pathAndQuery) {
        QNetworkRequest r(QUrl(m_server->url() + pathAndQuery));
        r.setRawHeader("apikey", "test-key");
        r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        return r;
    };
    QStringList finished;
    QNetworkReply *signIn = network.post(request("/auth/v1/token?grant_type=password"),
                                         QByteArray(R"({"email":"slow@example.com","password":"password-slow"})"));
    connect(signIn, &QNetworkReply::finished, this, [&] { finished << "sign-in"; });
    // The 50 ms pause lets the sign-in reach the server first, so the list arrives while the slow
    // hash is being checked.
    QTest::qWait(50);
    QNetworkRequest listRequest = request("/rest/v1/velmorax_presets?select=*");
    listRequest.setRawHeader("Authorization", "Bearer " + token);
    QNetworkReply *list = network.get(listRequest);
    connect(list, &QNetworkReply::finished, this, [&] { finished << "list"; });
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 60000);
    // The list must finish before the sign-in although it was sent later, so the password check
    // does not hold up other requests; both must still succeed, and the sign-in must return an
    // access token.
    QCOMPARE(finished, QStringList({"list", "sign-in"}));
    QCOMPARE(list->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(signIn->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QVERIFY(object(signIn->readAll()).contains("access_token"));
    delete signIn;
    delete list;
}

void TestAccountServer::limitsSignInAttempts_data()
{
    QTest::addColumn<bool>("sameAddress");
    QTest::addColumn<bool>("sameAccount");
    QTest::addColumn<bool>("signUps");
    QTest::newRow("one account from one address") << true << true << false;
    QTest::newRow("one account from many addresses") << false << true << false;
    QTest::newRow("many accounts from one address") << true << false << false;
    QTest::newRow("sign-ups from one address") << true << false << true;
}

void TestAccountServer::limitsSignInAttempts()
{
    QFETCH(bool, sameAddress);
    QFETCH(bool, sameAccount);
    QFETCH(bool, signUps);
    bool duplicate = false;
    QVERIFY(m_server->database.createUser("l@example.com", PasswordHash::hash("password-l", 1000), &duplicate));
    auto attempt = [&](int i) {
        // Varying the last part of the address, the local part of the e-mail, or both, lets each
        // row count attempts under one key only: address, account, or sign-ups from one address.
        const QHostAddress address(sameAddress ? QStringLiteral("10.0.0.1") : QStringLiteral("10.0.1.%1").arg(i));
        const QString email = sameAccount ? QStringLiteral("l@example.com") : QStringLiteral("u%1@example.com").arg(i);
        const QByteArray body = QStringLiteral(R"({"email":"%1","password":"wrong-password"})").arg(email).toUtf8();
        return m_server->call("POST", signUps ? "/auth/v1/signup" : "/auth/v1/token?grant_type=password", {}, body,
                              {}, "test-key", address);
    };
    // Ten attempts with a wrong password may fail in any other way but are never limited; the
    // eleventh is refused with 429 and the rate-limit description.
    for (int i = 0; i < 10; ++i)
        QVERIFY(attempt(i).status != 429);
    const auto limited = attempt(10);
    QCOMPARE(limited.status, 429);
    // After the refusal, a correct sign-in from an unused address is refused only when the
    // attempts all named this account: the count is kept per account as well as per address, and
    // one address's limit holds back no other address.
    QCOMPARE(object(limited.body)["error_description"].toString(), QString("Request rate limit reached"));
    // Others are not held back.
    QCOMPARE(m_server->call("POST", "/auth/v1/token?grant_type=password", {},
                            R"({"email":"l@example.com","password":"password-l"})", {}, "test-key",
                            QHostAddress("10.7.7.7")).status,
             sameAccount ? 429 : 200);
    // A minute later the allowance is back.
    m_server->clockOffset = 61;
    // 61 s after the attempts the allowance is back, so a new attempt and the correct sign-in both
    // pass.
    QVERIFY(attempt(11).status != 429);
    QCOMPARE(m_server->call("POST", "/auth/v1/token?grant_type=password", {},
                            R"({"email":"l@example.com","password":"password-l"})", {}, "test-key",
                            QHostAddress("10.7.7.7")).status,
             200);
}

void TestAccountServer::refreshReuseEndsTheSession()
{
    auto refresh = [&](const QString &token) {
        return m_server->call("POST", "/auth/v1/token?grant_type=refresh_token", {},
                              "{\"refresh_token\":\"" + token.toUtf8() + "\"}");
    };
    auto list = [&](const QString &accessToken) {
        return m_server->call("GET", "/rest/v1/velmorax_presets?select=*", accessToken.toUtf8()).status;
    };
    const QJsonObject first = object(m_server->call("POST", "/auth/v1/signup", {},
                                                    R"({"email":"z@example.com","password":"password-z"})").body);
    // A second sign-in opens a separate session of the same user, to show that reuse ends only the
    // first session.
    const QJsonObject other = object(m_server->call("POST", "/auth/v1/token?grant_type=password", {},
                                                    R"({"email":"z@example.com","password":"password-z"})").body);
    // first's refresh token is spent here; the reply is the second set of tokens in that session,
    // and its access token works.
    const QJsonObject second = object(refresh(first["refresh_token"].toString()).body);
    QVERIFY(second.contains("access_token"));
    QCOMPARE(list(second["access_token"].toString()), 200);

    // The first refresh token comes back long after its use: someone holds a
    // copy.
    m_server->clockOffset += AccountServer::refreshReuseInterval + 1;
    QCOMPARE(object(refresh(first["refresh_token"].toString()).body)["error_description"].toString(),
             QString("Invalid Refresh Token: Already Used"));
    // Every token of that session stops working...
    QCOMPARE(list(first["access_token"].toString()), 401);
    QCOMPARE(list(second["access_token"].toString()), 401);
    QCOMPARE(object(refresh(second["refresh_token"].toString()).body)["error_description"].toString(),
             QString("Invalid Refresh Token: Session Ended"));
    // ...and the user's other sessions go on.
    QCOMPARE(list(other["access_token"].toString()), 200);
    // The other session's access token still works and its refresh token is still answered.
    QCOMPARE(refresh(other["refresh_token"].toString()).status, 200);
}

void TestAccountServer::refreshTokenPresentedAgain_data()
{
    QTest::addColumn<int>("secondsLater");
    QTest::addColumn<bool>("sameSession");
    // The rows pin the window: the same token presented again up to 10 s after its first use gets
    // the first reply once more, and from 11 s on it is refused.
    QTest::newRow("at once") << 0 << true;
    QTest::newRow("9 s later") << 9 << true;
    QTest::newRow("10 s later, the last second") << 10 << true;
    QTest::newRow("11 s later") << 11 << false;
    QTest::newRow("an hour later") << 3600 << false;
}

void TestAccountServer::refreshTokenPresentedAgain()
{
    QFETCH(int, secondsLater);
    QFETCH(bool, sameSession);
    auto refresh = [&](const QString &token) {
        return m_server->call("POST", "/auth/v1/token?grant_type=refresh_token", {},
                              "{\"refresh_token\":\"" + token.toUtf8() + "\"}");
    };
    auto list = [&](const QString &accessToken) {
        return m_server->call("GET", "/rest/v1/velmorax_presets?select=*", accessToken.toUtf8()).status;
    };
    const QJsonObject signedUp = object(m_server->call("POST", "/auth/v1/signup", {},
                                                       R"({"email":"again@example.com","password":"password-a"})").body);
    const QString token = signedUp["refresh_token"].toString();
    const auto firstReply = refresh(token);
    QCOMPARE(firstReply.status, 200);
    const QJsonObject first = object(firstReply.body);

    // The server clock moves on by the row's seconds before the same refresh token is sent a
    // second time.
    m_server->clockOffset += secondsLater;
    const auto again = refresh(token);
    if (sameSession) {
        // The reply the client may have lost, once more: the same tokens,
        // running out at the same time.
        QCOMPARE(again.status, 200);
        const QJsonObject second = object(again.body);
        QCOMPARE(second["access_token"], first["access_token"]);
        QCOMPARE(second["refresh_token"], first["refresh_token"]);
        QCOMPARE(second["expires_at"], first["expires_at"]);
        // The repeated tokens run out at the same instant, so expires_in shrinks by the seconds
        // waited; if the first reply said 3600, the 9 s row must say 3591.
        QCOMPARE(second["expires_in"].toInteger(), first["expires_in"].toInteger() - secondsLater);
        QCOMPARE(second["user"].toObject()["id"], signedUp["user"].toObject()["id"]);
        QCOMPARE(list(second["access_token"].toString()), 200);
        // The session goes on: its new refresh token works, once.
        const auto next = refresh(second["refresh_token"].toString());
        QCOMPARE(next.status, 200);
        // The repeated refresh token is still unused, so it is answered once with new tokens that
        // differ from the first reply's.
        QVERIFY(object(next.body)["refresh_token"] != first["refresh_token"]);
        QCOMPARE(list(object(next.body)["access_token"].toString()), 200);
    } else {
        QCOMPARE(again.status, 400);
        QCOMPARE(object(again.body)["error_description"].toString(), QString("Invalid Refresh Token: Already Used"));
        QVERIFY(!object(again.body).contains("access_token"));
        // Past the window the repeat fails and also ends the session: the access token from the
        // first refresh is refused, and its refresh token reports the session ended.
        QCOMPARE(list(first["access_token"].toString()), 401);
        QCOMPARE(object(refresh(first["refresh_token"].toString()).body)["error_description"].toString(),
                 QString("Invalid Refresh Token: Session Ended"));
    }
}

void TestAccountServer::lostRefreshReplyKeepsTheUserSignedIn()
{
    BackendFixture f(m_server->url());
    f.clock = std::make_unique<ManualClock>(QDateTime::currentDateTimeUtc());
    VelmoraxBackend &backend = f.make();
    QVERIFY(signUp(backend, "lost@example.com", "password-l"));
    const VelmoraxAuthSession first = *backend.session();

    // An hour later the client's refresh reaches the server, but the reply
    // never reaches the client.
    f.clock->advance(3600 * 1000);
    m_server->clockOffset = 3600;
    // The refresh goes straight to the server with the backend's own token, so the backend never
    // sees the new tokens.
    const QJsonObject lost = object(m_server->call("POST", "/auth/v1/token?grant_type=refresh_token", {},
                                                   "{\"refresh_token\":\"" + first.refreshToken->toUtf8() + "\"}")
                                        .body);
    QVERIFY(lost.contains("access_token"));

    // A few seconds later its next request refreshes with the same token.
    f.clock->advance(4000);
    // Four seconds on, still inside the reuse window, the backend refreshes with the old token and
    // is given the lost reply: it ends up holding exactly those tokens, stays signed in, and the
    // access token works.
    m_server->clockOffset += 4;
    QVERIFY(await([&](auto done) { backend.loadPresets(done); }));
    QVERIFY(backend.isSignedIn());
    QCOMPARE(backend.status(), QString("Signed up and signed in."));
    QCOMPARE(backend.session()->accessToken, lost["access_token"].toString());
    QCOMPARE(*backend.session()->refreshToken, lost["refresh_token"].toString());
    QCOMPARE(m_server->call("GET", "/rest/v1/velmorax_presets?select=*", backend.session()->accessToken.toUtf8()).status,
             200);
}

void TestAccountServer::refusesImplausibleAddresses_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("accepted");
    const QString domain = QStringLiteral("@example.com");
    // Refused are control characters, line breaks, tabs, the delete character, an invisible format
    // character, addresses of 255 characters or more, and anything but exactly one @ with
    // something before it; 254 characters and letters beyond ASCII are accepted.
    QTest::newRow("control character") << "a\u0001b" + domain << false;
    QTest::newRow("line break") << "a\nb" + domain << false;
    QTest::newRow("tab") << "a\tb" + domain << false;
    QTest::newRow("delete") << "a\u007Fb" + domain << false;
    QTest::newRow("invisible format character") << "a\u200Eb" + domain << false;
    // domain is 12 characters, so QString(n, 'a') + domain is n + 12 long and each row's total
    // length is the number in its name.
    QTest::newRow("10,000 characters") << QString(10000 - domain.size(), 'a') + domain << false;
    QTest::newRow("255 characters") << QString(255 - domain.size(), 'a') + domain << false;
    QTest::newRow("no @") << "ada.example.com" << false;
    QTest::newRow("two @") << "ada@b@example.com" << false;
    QTest::newRow("nothing before @") << domain << false;
    QTest::newRow("254 characters") << QString(254 - domain.size(), 'a') + domain << true;
    QTest::newRow("letters beyond ASCII") << QString::fromUtf8("zoë") + domain << true;
}

void TestAccountServer::refusesImplausibleAddresses()
{
    QFETCH(QString, email);
    QFETCH(bool, accepted);
    BackendFixture f(m_server->url());
    VelmoraxBackend &backend = f.make();
    QVERIFY(signUp(backend, email, "correct horse"));
    if (accepted) {
        QCOMPARE(backend.status(), QString("Signed up and signed in."));
    } else {
        // The hosted service's validation error, shown as the client shows it.
        QCOMPARE(backend.status(), QString("Unable to validate email address: invalid format"));
        QVERIFY(!backend.isSignedIn());
        // After a refusal no user exists under the address trimmed and in lower case.
        QVERIFY(!m_server->database.userByEmail(email.trimmed().toLower()));
    }
}

QTEST_GUILESS_MAIN(TestAccountServer)
#include "tst_accountserver.moc"
