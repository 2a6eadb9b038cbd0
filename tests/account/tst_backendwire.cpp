// The account client against a scripted loopback server: what goes on the
// wire for each operation, and the status text for each failure.
#include "BackendFixture.h"
#include "support/StubHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>

#include <cmath>

using namespace accounttest;
using namespace std::chrono_literals;
using testsupport::StubHttpServer;
using testsupport::StubReply;

namespace {

// Runs the backend through a fixture pointed at a loopback stub server, which records every
// request and answers from a fallback reply, a per-request handler or a queue. The checks then
// read the recorded method, target, headers and body, along with the backend's status text, preset
// list and stored session. init builds a new server before every test function and data row, so no
// requests, handlers or queued replies carry over. Most calls are awaited through a done callback;
// a few start unawaited and poll with QTRY to catch overlapping work. farFuture is taken once, one
// day ahead, so sessions stored with it never need a refresh.
const QDateTime farFuture = QDateTime::currentDateTimeUtc().addDays(1);

// Builds one cloud preset with the given id and name, owner "u1" and editor defaults, serialised
// by the preset type's own toJson, so the rows the stub serves parse as the backend's own output.
QByteArray presetJson(const QString &id, const QString &name)
{
    VelmoraxCloudPreset preset{id, "u1", name, editorDefaults(), false, std::nullopt, QString("c"), QString("u")};
    return preset.toJson().toJson();
}

// Auth reply with a bearer token, a 3600 s lifetime and a user object; authReplies checks that the
// stored expiry lands about 3600 s from now, which comes from expires_in here.
QByteArray authReply(const QString &token, const QString &refresh = "rt-new")
{
    return QStringLiteral(R"({"access_token":"%1","token_type":"bearer","expires_in":3600,"refresh_token":"%2","user":{"id":"u1","email":"ada@example.com"}})")
        .arg(token, refresh)
        .toUtf8();
}

// Serialises shortcuts-only preferences, drops the last byte of that text, then closes it again
// after extra. Any extra must therefore begin with a comma; preferencesLoad uses this to add a
// default preset and an area assignment to a row.
QByteArray preferencesRow(const QByteArray &extra = {})
{
    VelmoraxUserPreferences prefs{shortcuts(), std::nullopt, std::nullopt};
    QByteArray settings = prefs.toJson().toJson();
    settings.chop(1);
    return "[{\"settings\":" + settings + extra + "}}]";
}

// Request body as a JSON object; a body that is empty, invalid or not an object gives an empty
// QJsonObject, so lookups on it return undefined values.
QJsonObject jsonBody(const testsupport::RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

// QtTest runs each private slot as a test function, in declaration order. Each slot ending in
// _data supplies the rows for the slot of the same name without that suffix.
class TestBackendWire : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void requests_data();
    void requests();
    void projectPathIsReplaced();
    void presetIdsArePercentEncoded_data();
    void presetIdsArePercentEncoded();

    void failureTexts_data();
    void failureTexts();
    void transportFailures_data();
    void transportFailures();
    void unusableConfiguration_data();
    void unusableConfiguration();

    void authGuards();
    void authReplies_data();
    void authReplies();
    void passwordIsDroppedOnceSent();

    void refreshBeforeExpiry();
    void oneRefreshAtATime();
    void failedRefreshKeepsTheSession();
    void signOutDuringRefreshStaysSignedOut();

    void signOutOffline();
    void presetListUpdates();
    void markPresetUsed();
    void nonFiniteSettingsAreNotSent();

    void preferencesLoad_data();
    void preferencesLoad();
    void preferenceSetters();
    void destroyedWhileWaiting();

private:
    // Owned by the test object and replaced in init, so each function and row starts with a server
    // that has recorded nothing.
    std::unique_ptr<StubHttpServer> m_server;
};

void TestBackendWire::init()
{
    // Assigning the new server destroys the previous one, closing its listening socket and any
    // connections left open by the last row.
    m_server = std::make_unique<StubHttpServer>();
    // A failing check inside init skips the test function or row that follows, so no test runs
    // without a listening stub.
    QVERIFY(m_server->listen());
}

// MARK: - What goes on the wire

void TestBackendWire::requests_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<QByteArray>("body"); // JSON compared as JSON; "-" for none

    // Matches the access token stored for the rows that run signed in; every table request and the
    // sign-out must carry it.
    const QByteArray bearer = "Bearer at-live";
    // The email's leading space and capitals and the password's space reach the body unchanged:
    // the form values are sent as typed.
    QTest::newRow("sign-up") << "signUp" << false << authReply("at1") << QByteArray("POST")
                             << QByteArray("/auth/v1/signup") << QByteArray() << QByteArray()
                             << QByteArray(R"({"email":" Ada@Example.com","password":"pa ss"})");
    QTest::newRow("sign-in") << "signIn" << false << authReply("at1") << QByteArray("POST")
                             << QByteArray("/auth/v1/token?grant_type=password") << QByteArray() << QByteArray()
                             << QByteArray(R"({"email":" Ada@Example.com","password":"pa ss"})");
    // Sign-out gets an empty reply, which requests() turns into a 204; an empty expected body
    // means the request body must be exactly empty.
    QTest::newRow("sign-out") << "signOut" << true << QByteArray() << QByteArray("POST")
                              << QByteArray("/auth/v1/logout") << bearer << QByteArray() << QByteArray("");
    QTest::newRow("load presets") << "loadPresets" << true << QByteArray("[]") << QByteArray("GET")
                                  << QByteArray("/rest/v1/velmorax_presets?select=*&order=updated_at.desc") << bearer
                                  << QByteArray() << QByteArray("-");
    // The name keeps its surrounding spaces, and return=representation asks the server to answer
    // with the written row, which the backend then lists.
    QTest::newRow("save preset") << "savePreset" << true << QByteArray("[]") << QByteArray("POST")
                                 << QByteArray("/rest/v1/velmorax_presets?select=*") << bearer
                                 << QByteArray("return=representation")
                                 << QByteArray("{\"user_id\":\"u1\",\"name\":\" My look \",\"settings\":"
                                               + editorDefaults().toJson().value_or(QByteArray()) + "}");
    // The preset id goes into an eq. filter and select=* asks for the updated row back; the body
    // holds only the new settings.
    QTest::newRow("update preset") << "updatePreset" << true << QByteArray("[]") << QByteArray("PATCH")
                                   << QByteArray("/rest/v1/velmorax_presets?id=eq.4f1c2d3e-0000-4000-8000-000000000001&select=*")
                                   << bearer << QByteArray("return=representation")
                                   << QByteArray("{\"settings\":" + editorDefaults().toJson().value_or(QByteArray()) + "}");
    // The timestamp is the manual clock's time set in requests(), in UTC at whole-second precision
    // with a trailing Z.
    QTest::newRow("mark used") << "markPresetUsed" << true << QByteArray("[]") << QByteArray("PATCH")
                               << QByteArray("/rest/v1/velmorax_presets?id=eq.4f1c2d3e-0000-4000-8000-000000000001&select=*")
                               << bearer << QByteArray("return=representation")
                               << QByteArray(R"({"last_used_at":"2025-03-04T05:06:07Z"})");
    // Without a session the PATCH still goes out, with the key but no authorization header.
    QTest::newRow("mark used signed out") << "markPresetUsed" << false << QByteArray("[]") << QByteArray("PATCH")
                                          << QByteArray("/rest/v1/velmorax_presets?id=eq.4f1c2d3e-0000-4000-8000-000000000001&select=*")
                                          << QByteArray() << QByteArray("return=representation")
                                          << QByteArray(R"({"last_used_at":"2025-03-04T05:06:07Z"})");
    QTest::newRow("load preferences") << "loadPreferences" << true << QByteArray("[]") << QByteArray("GET")
                                      << QByteArray("/rest/v1/velmorax_user_preferences?select=settings&limit=1")
                                      << bearer << QByteArray() << QByteArray("-");
    // Expected preferences body: the shortcuts, no default preset and an assignments value that is
    // empty but present.
    VelmoraxUserPreferences sent{shortcuts(), std::nullopt, VelmoraxShortcutPresetAssignments()};
    // An upsert: on_conflict=user_id with merge-duplicates makes a second save replace the user's
    // single row instead of failing.
    QTest::newRow("save preferences") << "savePreferences" << true << QByteArray("[]") << QByteArray("POST")
                                      << QByteArray("/rest/v1/velmorax_user_preferences?on_conflict=user_id") << bearer
                                      << QByteArray("resolution=merge-duplicates,return=representation")
                                      << QByteArray("{\"user_id\":\"u1\",\"settings\":" + sent.toJson().toJson() + "}");
}

void TestBackendWire::requests()
{
    QFETCH(QString, operation);
    QFETCH(bool, signedIn);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, authorization);
    QFETCH(QByteArray, prefer);
    QFETCH(QByteArray, body);

    BackendFixture f(m_server->baseUrl());
    // A fixed clock makes the mark-used stamp predictable and places the stored session 3600 s
    // from expiry, so no refresh request comes before the one being checked.
    f.clock = std::make_unique<ManualClock>(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), QTimeZone::utc()));
    if (signedIn)
        f.storeSession(session("at-live", f.clock->nowUtc().addSecs(3600)));
    // The clock and session are in place before make is called; the form values are set on the
    // built backend before any operation reads them.
    VelmoraxBackend &backend = f.make();
    backend.setAuthEmail(" Ada@Example.com");
    backend.setAuthPassword("pa ss");
    // An empty row reply becomes a 204 with no body; any other becomes a 200 carrying that text,
    // used for every request in the row.
    m_server->setFallback(StubReply::json(reply.isEmpty() ? 204 : 200, reply));

    // Its id is the one the update and mark-used targets expect in their eq. filter.
    const VelmoraxCloudPreset preset{"4f1c2d3e-0000-4000-8000-000000000001", "u1", "Look", editorDefaults(), false,
                                     std::nullopt, std::nullopt, std::nullopt};
    // Each entry takes the done callback; the preference operations wrap it, because their
    // callbacks receive a result or a flag first. A row's operation name must match one of these
    // keys.
    const QHash<QString, std::function<void(std::function<void()>)>> operations{
        {"signUp", [&](auto done) { backend.signUp(done); }},
        {"signIn", [&](auto done) { backend.signIn(done); }},
        {"signOut", [&](auto done) { backend.signOut(done); }},
        {"loadPresets", [&](auto done) { backend.loadPresets(done); }},
        {"savePreset", [&](auto done) { backend.savePreset(" My look ", editorDefaults(), done); }},
        {"updatePreset", [&](auto done) { backend.updatePreset(preset, editorDefaults(), done); }},
        {"markPresetUsed", [&](auto done) { backend.markPresetUsed(preset, done); }},
        {"loadPreferences", [&](auto done) { backend.loadPreferences([done](auto) { done(); }); }},
        {"savePreferences", [&](auto done) { backend.savePreferences(shortcuts(), [done](bool) { done(); }); }},
    };
    QVERIFY(await(operations.value(operation)));

    // Only the first request is checked in detail; later ones, such as a reload, are counted only
    // for mark-used.
    QVERIFY(!m_server->requests().isEmpty());
    const testsupport::RecordedRequest &request = m_server->requests().first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.target, target);
    QCOMPARE(request.header("apikey"), QByteArray("test-key"));
    QCOMPARE(request.header("content-type"), QByteArray("application/json"));
    QCOMPARE(request.header("accept"), QByteArray("application/json"));
    // Both presence and value are compared, so a header sent with an empty value fails just as a
    // missing or extra one does.
    QCOMPARE(request.hasHeader("authorization"), !authorization.isEmpty());
    QCOMPARE(request.header("authorization"), authorization);
    QCOMPARE(request.hasHeader("prefer"), !prefer.isEmpty());
    QCOMPARE(request.header("prefer"), prefer);
    // "-" accepts an empty body, an empty string requires it to be exactly empty, and anything
    // else is compared as parsed JSON, so key order and spacing do not matter.
    if (body == "-")
        QVERIFY(request.body.isEmpty());
    else if (body.isEmpty())
        QCOMPARE(request.body, QByteArray());
    else
        QCOMPARE(QJsonDocument::fromJson(request.body), QJsonDocument::fromJson(body));
    // A successful mark-used reloads the list.
    if (operation == "markPresetUsed") {
        // Signed out, the PATCH succeeds against the stub but no reload follows, so exactly one
        // request is recorded.
        QCOMPARE(m_server->requests().size(), signedIn ? 2 : 1 + 0);
    }
}

// A configured address with a path still sends requests to /rest/v1 at the server root: the path
// is replaced, not prefixed.
void TestBackendWire::projectPathIsReplaced()
{
    BackendFixture f(m_server->baseUrl() + "/some/path");
    f.storeSession(session("at-live", farFuture));
    m_server->setFallback(StubReply::json(200, "[]"));
    VelmoraxBackend &backend = f.make();
    QVERIFY(await([&](auto done) { backend.loadPresets(done); }));
    QCOMPARE(m_server->requests().first().target, QByteArray("/rest/v1/velmorax_presets?select=*&order=updated_at.desc"));
}

// Ids are percent-encoded inside the filter value: a space, '&' and '#' would otherwise split or
// cut the query, and ',' and '=' could add filter terms. Letters, digits, dots and hyphens stay as
// they are, so "x,id.neq.y=z" becomes "x%2Cid.neq.y%3Dz".
void TestBackendWire::presetIdsArePercentEncoded_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("uuid unchanged") << "0b7e6c2a-1d7e-4a53-9c1e-2f0f8f6b9a10"
                                    << QByteArray("/rest/v1/velmorax_presets?id=eq.0b7e6c2a-1d7e-4a53-9c1e-2f0f8f6b9a10&select=*");
    QTest::newRow("ampersand, hash, space") << "a b&c#d"
                                            << QByteArray("/rest/v1/velmorax_presets?id=eq.a%20b%26c%23d&select=*");
    QTest::newRow("filter syntax") << "x,id.neq.y=z"
                                   << QByteArray("/rest/v1/velmorax_presets?id=eq.x%2Cid.neq.y%3Dz&select=*");
}

void TestBackendWire::presetIdsArePercentEncoded()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, target);
    BackendFixture f(m_server->baseUrl());
    f.storeSession(session("at-live", farFuture));
    m_server->setFallback(StubReply::json(200, "[]"));
    VelmoraxBackend &backend = f.make();
    VelmoraxCloudPreset preset{id, "u1", "Look", editorDefaults(), false, std::nullopt, std::nullopt, std::nullopt};
    QVERIFY(await([&](auto done) { backend.updatePreset(preset, editorDefaults(), done); }));
    // Exactly one request: the update's reply is an empty list, and no reload follows it.
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().first().target, target);
}

// MARK: - Failure texts

void TestBackendWire::failureTexts_data()
{
    // As the rows show, error_description wins over message and message wins over error, and a
    // null member is skipped. An object with none of these keys gives the text without a status. A
    // non-string value, HTML, an array or an empty body gives the text with the status code.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::newRow("error_description over error") << 400 << QByteArray(R"({"error":"invalid_grant","error_description":"Invalid login credentials"})") << "Invalid login credentials";
    QTest::newRow("message over error") << 400 << QByteArray(R"({"message":"JWT expired","error":"e"})") << "JWT expired";
    QTest::newRow("only error") << 403 << QByteArray(R"({"error":"forbidden","message":null})") << "forbidden";
    QTest::newRow("html 502") << 502 << QByteArray("<html>Bad gateway</html>") << "Supabase request failed with status 502.";
    QTest::newRow("empty object") << 500 << QByteArray("{}") << "Supabase request failed.";
    QTest::newRow("newer error body") << 422 << QByteArray(R"({"msg":"m","error_code":"x"})") << "Supabase request failed.";
    QTest::newRow("numeric message") << 401 << QByteArray(R"({"message":5})") << "Supabase request failed with status 401.";
    QTest::newRow("array body") << 404 << QByteArray(R"([{"message":"m"}])") << "Supabase request failed with status 404.";
    QTest::newRow("empty 503") << 503 << QByteArray() << "Supabase request failed with status 503.";
}

// One failing reply is served to every later operation, so each prefix is checked against the same
// detail. The list loaded first must survive the failed reload.
void TestBackendWire::failureTexts()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    BackendFixture f(m_server->baseUrl());
    f.storeSession(session("at-live", farFuture));
    VelmoraxBackend &backend = f.make();
    // Seeds one preset, so the failed load below can show that the list is kept and the update has
    // a preset to send.
    m_server->setFallback(StubReply::json(200, "[" + presetJson("p1", "Kept") + "]"));
    QVERIFY(await([&](auto done) { backend.loadPresets(done); }));
    QCOMPARE(backend.presets().size(), 1);

    m_server->setFallback(StubReply::json(status, body));
    QVERIFY(await([&](auto done) { backend.loadPresets(done); }));
    QCOMPARE(backend.status(), "Could not load presets: " + text);
    QCOMPARE(backend.presets().size(), 1);

    QVERIFY(await([&](auto done) { backend.savePreset("N", editorDefaults(), done); }));
    QCOMPARE(backend.status(), "Could not save preset: " + text);
    QVERIFY(await([&](auto done) { backend.updatePreset(backend.presets().first(), editorDefaults(), done); }));
    QCOMPARE(backend.status(), "Could not update preset: " + text);
    // The preferences callback reports false for a failed save; the check runs inside the callback
    // before done.
    QVERIFY(await([&](auto done) { backend.savePreferences(shortcuts(), [done](bool ok) { QVERIFY(!ok); done(); }); }));
    QCOMPARE(backend.status(), "Could not sync shortcuts: " + text);

    backend.setAuthEmail("a@b.c");
    backend.setAuthPassword("secret");
    // A failed sign-in while already signed in leaves the existing session in place and ends the
    // busy state.
    QVERIFY(await([&](auto done) { backend.signIn(done); }));
    QCOMPARE(backend.status(), text); // sign-in texts come without a prefix
    QCOMPARE(backend.session()->accessToken, QString("at-live"));
    QVERIFY(!backend.isBusy());
}

void TestBackendWire::transportFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("closed port") << "closed" << "Supabase refused the connection.";
    QTest::newRow("dropped connection") << "dropped" << "Supabase closed the connection before its answer was complete.";
    // The 300 ms here matches the time-out that transportFailures sets for the stalled row.
    QTest::newRow("time-out") << "stalled" << VelmoraxBackend::requestTimedOutText(300ms);
    // The bounds of these rows are set small in the test.
    QTest::newRow("endless list") << "endless" << VelmoraxBackend::replyTooLargeText(64 * 1024);
    // The body is valid JSON but its 64 KiB of leading spaces push it past the list bound, so size
    // alone fails it.
    QTest::newRow("list past its bound, with its length") << "oversized" << VelmoraxBackend::replyTooLargeText(64 * 1024);
    // 1024 bytes in a 1 s window are the minimum rate set in transportFailures; the text is built
    // from those same two values.
    QTest::newRow("list that trickles in") << "trickle" << VelmoraxBackend::replyTooSlowText(1024, 1s);
    QTest::newRow("2xx that is not a list") << "object" << "The data couldn't be read because it is not a list.";
    // A 204 with no body reads the same as a reply that is not a list.
    QTest::newRow("2xx with an empty body") << "empty" << "The data couldn't be read because it is not a list.";
    // An empty expected text means only that some detail follows the prefix; the JSON parser's own
    // wording is not pinned.
    QTest::newRow("malformed json") << "malformed" << "";
    QTest::newRow("one bad row") << "badrow" << "";
}

void TestBackendWire::transportFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QString base = m_server->baseUrl();
    // Binds a free loopback port, reads its number and closes it, so the backend connects to a
    // port where nothing is listening.
    if (kind == "closed") {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        base = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
    }
    BackendFixture f(base);
    f.storeSession(session("at-live", farFuture));
    VelmoraxBackend &backend = f.make();
    // Only the stalled row waits for the time-out; for the others it is long,
    // so a busy machine that holds back the stub's trickle for a moment does
    // not end their request before the bound they are about.
    backend.setRequestTimeout(kind == "stalled" ? 300 : 60000);
    // Small bounds, so the size and rate rows end within a test run: 64 KiB for a list reply, and
    // at least 1024 bytes in each 1 s window.
    VelmoraxBackend::ReplyLimits limits;
    limits.listBytes = 64 * 1024;
    limits.minimumBytes = 1024;
    limits.window = 1s;
    backend.setReplyLimits(limits);
    const QByteArray list = "[" + presetJson("p1", "A") + "]";
    // The list opens with a bracket that is never closed while the stub keeps streaming, so only
    // the size bound can end this reply.
    if (kind == "endless")
        m_server->setFallback(StubReply::endlessly(200, "[" + presetJson("p1", "A").repeated(100) + ","));
    else if (kind == "oversized")
        m_server->setFallback(StubReply::json(200, "[" + QByteArray(64 * 1024, ' ') + presetJson("p1", "A") + "]"));
    else if (kind == "trickle")
        m_server->setFallback(StubReply::trickled(200, list, 100));
    else if (kind == "dropped")
        m_server->setFallback(StubReply::dropped());
    else if (kind == "stalled")
        m_server->setFallback(StubReply::stalled());
    else if (kind == "object")
        m_server->setFallback(StubReply::json(200, R"({"id":"p1"})"));
    else if (kind == "empty")
        m_server->setFallback(StubReply::json(204, ""));
    else if (kind == "malformed")
        m_server->setFallback(StubReply::json(200, R"([{"id":"p1",)"));
    else if (kind == "badrow")
        m_server->setFallback(StubReply::json(200, "[" + presetJson("p1", "A") + R"(,{"id":"p2","user_id":"u1","name":"B","settings":{}}])"));
    QVERIFY(await([&](auto done) { backend.loadPresets(done); }));
    QVERIFY(backend.status().startsWith("Could not load presets: "));
    // Keeps only the detail after the prefix, so an empty detail fails the check even when the
    // prefix is right.
    const QString detail = backend.status().mid(QString("Could not load presets: ").size());
    QVERIFY2(!detail.isEmpty(), qPrintable(backend.status()));
    if (!text.isEmpty())
        QCOMPARE(detail, text);
    if (kind == "badrow")
        QVERIFY2(detail.contains("[1]"), qPrintable(detail));
    // The list was empty before this load, and no partial list is kept after a failure.
    QVERIFY(backend.presets().isEmpty());
    // The client hung up: once the server has seen it (however late a busy
    // machine lets it), it got to send the bound and what the sockets and
    // its own buffer hold, no more.
    if (kind == "endless") {
        QTRY_COMPARE_WITH_TIMEOUT(m_server->streamingConnections(), 0, 60000);
        const qint64 sent = m_server->streamedBytes();
        // 16 MiB is 256 times the 64 KiB list bound, leaving room for what the sockets and the
        // stub's buffer already held when the client hung up.
        QVERIFY2(sent <= 16 * 1024 * 1024, qPrintable(QString::number(sent)));
    }
}

// A missing key or an address that does not parse stops every request before
// anything is sent; each operation shows the text behind its own prefix.
void TestBackendWire::unusableConfiguration_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("status");
    // The same detail appears behind each operation's own prefix; mark-used and sign-in instead
    // have texts of their own that carry no detail.
    const QString missingKey = "Supabase publishable key is missing.";
    const QString badURL = "Invalid Supabase URL.";
    QTest::newRow("no key: load presets") << "" << "" << "loadPresets" << "Could not load presets: " + missingKey;
    QTest::newRow("no key: save preset") << "" << "" << "savePreset" << "Could not save preset: " + missingKey;
    QTest::newRow("no key: update preset") << "" << "" << "updatePreset" << "Could not update preset: " + missingKey;
    QTest::newRow("no key: mark used") << "" << "" << "markPresetUsed" << "Preset applied locally; sync update failed.";
    QTest::newRow("no key: load preferences") << "" << "" << "loadPreferences"
                                              << "Could not load shortcut preferences: " + missingKey;
    QTest::newRow("no key: save preferences") << "" << "" << "savePreferences" << "Could not sync shortcuts: " + missingKey;
    QTest::newRow("no key: sign out") << "" << "" << "signOut"
                                      << "Signed out locally. Remote sign out failed: " + missingKey;
    QTest::newRow("no key: sign in") << "" << "" << "signIn"
                                     << "Add VELMORAX_SUPABASE_PUBLISHABLE_KEY to enable Supabase sign in.";
    // "::" does not parse as a usable address, while "not a url" parses only as a relative one;
    // both are rejected the same way.
    QTest::newRow("bad address: load presets") << "::" << "k" << "loadPresets" << "Could not load presets: " + badURL;
    QTest::newRow("relative address: save preferences") << "not a url" << "k" << "savePreferences"
                                                        << "Could not sync shortcuts: " + badURL;
    QTest::newRow("bad address: sign out") << "::" << "k" << "signOut"
                                           << "Signed out locally. Remote sign out failed: " + badURL;
    // Sign-in and sign-up show the address failure with no prefix, as in failureTexts.
    QTest::newRow("bad address: sign in") << "::" << "k" << "signIn" << badURL;
    QTest::newRow("bad address: sign up") << "::" << "k" << "signUp" << badURL;
}

void TestBackendWire::unusableConfiguration()
{
    QFETCH(QString, url);
    QFETCH(QString, key);
    QFETCH(QString, operation);
    QFETCH(QString, status);
    // No built-in address or key in this build's Info: only the environment.
    BackendFixture f(url, key);
    // A live session makes each operation reach the configuration check instead of stopping at a
    // signed-out guard with a different text.
    f.storeSession(session("at-live", farFuture));
    VelmoraxBackend &backend = f.make();
    backend.setAuthEmail("a@b.c");
    backend.setAuthPassword("secret");
    const VelmoraxCloudPreset preset{"p1", "u1", "Look", editorDefaults(), false, {}, {}, {}};
    const QHash<QString, std::function<void(std::function<void()>)>> operations{
        {"signUp", [&](auto done) { backend.signUp(done); }},
        {"signIn", [&](auto done) { backend.signIn(done); }},
        {"signOut", [&](auto done) { backend.signOut(done); }},
        {"loadPresets", [&](auto done) { backend.loadPresets(done); }},
        {"savePreset", [&](auto done) { backend.savePreset("Look", editorDefaults(), done); }},
        {"updatePreset", [&](auto done) { backend.updatePreset(preset, editorDefaults(), done); }},
        {"markPresetUsed", [&](auto done) { backend.markPresetUsed(preset, done); }},
        {"loadPreferences", [&](auto done) { backend.loadPreferences([done](auto) { done(); }); }},
        {"savePreferences", [&](auto done) { backend.savePreferences(shortcuts(), [done](bool) { done(); }); }},
    };
    QVERIFY(await(operations.value(operation)));
    QCOMPARE(backend.status(), status);
    QVERIFY(!backend.isBusy());
    // Nothing reaches the stub, and no operation leaves the backend busy.
    QVERIFY(m_server->requests().isEmpty());
}

// MARK: - Sign-in, sign-up

void TestBackendWire::authGuards()
{
    // The fallback would answer sign-in if a request got through; the final check shows that none
    // of the three blocks sends anything.
    m_server->setFallback(StubReply::json(200, authReply("at1")));
    {
        BackendFixture f(m_server->baseUrl());
        VelmoraxBackend &backend = f.make();
        // Counts busy changes, to show that the input guard stops the call before the backend ever
        // becomes busy.
        QSignalSpy busy(&backend, &VelmoraxBackend::isBusyChanged);
        backend.setAuthEmail("a@b.c");
        // The password is still empty here, so the guard fires with only the email set.
        QVERIFY(await([&](auto done) { backend.signIn(done); }));
        QCOMPARE(backend.status(), QString("Enter an email and password."));
        backend.setAuthEmail("");
        backend.setAuthPassword("secret");
        QVERIFY(await([&](auto done) { backend.signUp(done); }));
        QCOMPARE(backend.status(), QString("Enter an email and password."));
        QCOMPARE(busy.count(), 0);
    }
    {
        // No key anywhere: not configured.
        BackendFixture f(m_server->baseUrl(), QString());
        VelmoraxBackend &backend = f.make();
        QVERIFY(!backend.isConfigured());
        backend.setAuthEmail("a@b.c");
        backend.setAuthPassword("secret");
        QVERIFY(await([&](auto done) { backend.signIn(done); }));
        QCOMPARE(backend.status(), QString("Add VELMORAX_SUPABASE_PUBLISHABLE_KEY to enable Supabase sign in."));
    }
    {
        BackendFixture f(m_server->baseUrl());
        VelmoraxBackend &backend = f.make();
        QVERIFY(await([&](auto done) { backend.signOut(done); })); // no session: nothing at all
        QCOMPARE(backend.status(), QString());
        // Asking for sign-in while signed out sets the prompt text and shows the presenter exactly
        // once, with no request.
        backend.requestSignIn();
        QCOMPARE(backend.status(), QString("Sign in or create an account to start using Velmorax."));
        QCOMPARE(f.presenter.shown, 1);
        QCOMPARE(backend.accountLabel(), QString("Not signed in"));
    }
    QVERIFY(m_server->requests().isEmpty());
}

void TestBackendWire::authReplies_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("sign-in") << "signIn" << authReply("at1") << "Signed in." << true;
    QTest::newRow("sign-up with session") << "signUp" << authReply("at1") << "Signed up and signed in." << true;
    // A user object with no token: the account exists but no session is kept or stored.
    QTest::newRow("sign-up needing confirmation") << "signUp" << QByteArray(R"({"id":"u1","email":"a@b.c"})")
                                                  << "Account created, but email confirmation is still enabled in Supabase." << false;
    // A token with no user does not count as a session.
    QTest::newRow("sign-in without user") << "signIn" << QByteArray(R"({"access_token":"at1"})")
                                          << "Supabase did not return a session." << false;
}

void TestBackendWire::authReplies()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, reply);
    QFETCH(QString, status);
    QFETCH(bool, signedIn);
    // Auth paths get the row's reply, and any other path gets an empty list, so the preset load
    // that follows a sign-in succeeds.
    m_server->setHandler([reply](const testsupport::RecordedRequest &request) {
        return request.path().startsWith("/auth/") ? StubReply::json(200, reply) : StubReply::json(200, "[]");
    });
    BackendFixture f(m_server->baseUrl());
    VelmoraxBackend &backend = f.make();
    QSignalSpy sessions(&backend, &VelmoraxBackend::sessionChanged);
    backend.setAuthEmail("a@b.c");
    backend.setAuthPassword("secret");
    // Calls sign-in or sign-up as the row names it; both share the email and password set above.
    QVERIFY(await([&](auto done) { operation == "signIn" ? backend.signIn(done) : backend.signUp(done); }));
    QCOMPARE(backend.status(), status);
    QCOMPARE(backend.isSignedIn(), signedIn);
    QVERIFY(!backend.isBusy());
    QCOMPARE(f.storedSession().has_value(), signedIn);
    // sessionChanged fires once when a session is made, and never when none is kept.
    QCOMPARE(sessions.count(), signedIn ? 1 : 0);
    // Signed in: the presets are loaded as part of the operation.
    QCOMPARE(m_server->requests().size(), signedIn ? 2 : 1);
    if (signedIn) {
        QCOMPARE(m_server->requests().last().header("authorization"), QByteArray("Bearer at1"));
        QCOMPARE(backend.accountLabel(), QString("ada@example.com"));
        const auto stored = VelmoraxAuthSession::fromJson(*f.storedSession());
        QVERIFY(stored && stored->expiresAt);
        // expires_in 3600 in the reply should put the stored expiry about 3600 s after now; the 60
        // s slack covers the time the test itself takes.
        QVERIFY(qAbs(QDateTime::currentDateTimeUtc().secsTo(*stored->expiresAt) - 3600) < 60);
    }
}

void TestBackendWire::passwordIsDroppedOnceSent()
{
    BackendFixture f(m_server->baseUrl());
    VelmoraxBackend &backend = f.make();
    // The 200 ms delay holds the reply back long enough to check the form state while the request
    // is still out.
    StubReply slow = StubReply::json(400, R"({"error_description":"Invalid login credentials"})");
    slow.delayMs = 200;
    m_server->setFallback(slow);
    backend.setAuthEmail("a@b.c");
    backend.setAuthPassword("correct horse");
    QSignalSpy passwordChanges(&backend, &VelmoraxBackend::authPasswordChanged);
    bool finished = false;
    // Not awaited, so the checks that follow run while the request is still in flight.
    backend.signIn([&] { finished = true; });
    // Sent, not yet answered: the form no longer holds the password.
    QVERIFY(backend.isBusy());
    QCOMPARE(backend.authPassword(), QString());
    QCOMPARE(passwordChanges.count(), 1);
    QTRY_VERIFY(finished);
    // The cleared password was still sent; only the form copy is dropped.
    QCOMPARE(QJsonDocument::fromJson(m_server->requests().first().body)["password"].toString(), QString("correct horse"));
    QCOMPARE(backend.authEmail(), QString("a@b.c"));
    // The email stays in the form after a failed sign-in, and the error_description becomes the
    // status.
    QCOMPARE(backend.status(), QString("Invalid login credentials"));
}

// MARK: - Refresh

void TestBackendWire::refreshBeforeExpiry()
{
    BackendFixture f(m_server->baseUrl());
    // A manual clock starting at the real time lets the test move to just before or just after the
    // new expiry.
    f.clock = std::make_unique<ManualClock>(QDateTime::currentDateTimeUtc());
    // Runs out in 45 s: already counts as expired.
    f.storeSession(session("at-old", f.clock->nowUtc().addSecs(45)));
    // The refresh reply has a token and an expiry but no refresh token, and every other path gets
    // an empty list.
    m_server->setHandler([](const testsupport::RecordedRequest &request) {
        if (request.path() == "/auth/v1/token")
            return StubReply::json(200, R"({"access_token":"at-new","expires_in":3600,"user":{"id":"u1"}})");
        return StubReply::json(200, "[]");
    });
    VelmoraxBackend &backend = f.make();
    QVERIFY(backend.isSignedIn());
    QVERIFY(m_server->requests().isEmpty()); // restoring sends nothing
    QSignalSpy sessions(&backend, &VelmoraxBackend::sessionChanged);
    QVERIFY(await([&](auto done) { backend.loadPresets(done); }));
    // Two requests, in order: the refresh, then the list request using the new token.
    QCOMPARE(m_server->requests().size(), 2);
    const auto &refresh = m_server->requests().at(0);
    QCOMPARE(refresh.target, QByteArray("/auth/v1/token?grant_type=refresh_token"));
    // The refresh sends the stored refresh token in its body and no bearer header, since the old
    // access token counts as expired.
    QCOMPARE(refresh.body, QByteArray(R"({"refresh_token":"rt-old"})"));
    QVERIFY(!refresh.hasHeader("authorization"));
    QCOMPARE(m_server->requests().at(1).header("authorization"), QByteArray("Bearer at-new"));
    QCOMPARE(sessions.count(), 1);
    // The reply had no refresh token: the new session has none, and is stored.
    QVERIFY(!backend.session()->refreshToken);
    QCOMPARE(VelmoraxAuthSession::fromJson(*f.storedSession())->accessToken, QString("at-new"));
    QCOMPARE(backend.status(), QString());

    // 46 s ahead is still fresh: no refresh.
    m_server->clearRequests();
    // 46 s before expiry is past the 45 s margin, so the token counts as fresh: 46 s left means no
    // refresh, 45 s left means a refresh.
    f.clock->set(backend.session()->expiresAt->addSecs(-46));
    QVERIFY(await([&](auto done) { backend.loadPresets(done); }));
    QCOMPARE(m_server->requests().size(), 1);
    // Expired with no refresh token: used as it is.
    f.clock->set(backend.session()->expiresAt->addSecs(10));
    m_server->clearRequests();
    QVERIFY(await([&](auto done) { backend.loadPresets(done); }));
    QCOMPARE(m_server->requests().size(), 1);
    // With no refresh token there is nothing to refresh with, so the expired token is sent
    // unchanged.
    QCOMPARE(m_server->requests().first().header("authorization"), QByteArray("Bearer at-new"));
}

void TestBackendWire::oneRefreshAtATime()
{
    BackendFixture f(m_server->baseUrl());
    // Expired 10 s ago by the real clock, since no manual clock is set; every operation must
    // refresh before its request.
    f.storeSession(session("at-old", QDateTime::currentDateTimeUtc().addSecs(-10)));
    int refreshes = 0;
    m_server->setHandler([&refreshes](const testsupport::RecordedRequest &request) {
        if (request.path() == "/auth/v1/token") {
            ++refreshes;
            // Delayed 150 ms, so all three operations below start while the first refresh is still
            // out.
            StubReply reply = StubReply::json(200, authReply("at-new"));
            reply.delayMs = 150;
            return reply;
        }
        return StubReply::json(200, "[]");
    });
    VelmoraxBackend &backend = f.make();
    QSignalSpy sessions(&backend, &VelmoraxBackend::sessionChanged);
    int finished = 0;
    // Started together without awaiting; QTRY then waits for all three callbacks to run.
    backend.loadPresets([&] { ++finished; });
    backend.loadPreferences([&](VelmoraxPreferencesLoad) { ++finished; });
    backend.savePreferences(shortcuts(), [&](bool ok) { QVERIFY(ok); ++finished; });
    QTRY_COMPARE(finished, 3);
    QCOMPARE(refreshes, 1);
    QCOMPARE(sessions.count(), 1);
    // One refresh plus the three table requests. The loop assumes the refresh comes first and
    // checks that each later request carries the new token.
    QCOMPARE(m_server->requests().size(), 4);
    for (qsizetype i = 1; i < m_server->requests().size(); ++i)
        QCOMPARE(m_server->requests().at(i).header("authorization"), QByteArray("Bearer at-new"));
}

void TestBackendWire::failedRefreshKeepsTheSession()
{
    BackendFixture f(m_server->baseUrl());
    f.storeSession(session("at-old", QDateTime::currentDateTimeUtc().addSecs(-10)));
    // Every refresh gets an HTML 502; table requests get an empty list.
    m_server->setHandler([](const testsupport::RecordedRequest &request) {
        if (request.path() == "/auth/v1/token")
            return StubReply::json(502, "<html>Bad gateway</html>");
        return StubReply::json(200, "[]");
    });
    VelmoraxBackend &backend = f.make();
    QVERIFY(await([&](auto done) { backend.loadPresets(done); }));
    QCOMPARE(backend.status(), QString("Could not refresh your session. Velmorax will try again when your connection is back."));
    // The operation and its request function each try a refresh; the table
    // request then goes out with the old token.
    QCOMPARE(m_server->requests().size(), 3);
    QCOMPARE(m_server->requests().at(1).path(), QByteArray("/auth/v1/token"));
    QCOMPARE(m_server->requests().at(2).header("authorization"), QByteArray("Bearer at-old"));
    // The old session stays in place and stored after the failed refresh, so a later operation can
    // try again.
    QCOMPARE(backend.session()->accessToken, QString("at-old"));
    QVERIFY(f.storedSession());
    // The next operation tries again.
    QVERIFY(await([&](auto done) { backend.loadPresets(done); }));
    // Three more requests, laid out as before: two refresh attempts, then the table request.
    QCOMPARE(m_server->requests().size(), 6);
    QCOMPARE(m_server->requests().at(3).path(), QByteArray("/auth/v1/token"));
}

void TestBackendWire::signOutDuringRefreshStaysSignedOut()
{
    BackendFixture f(m_server->baseUrl());
    f.storeSession(session("at-old", QDateTime::currentDateTimeUtc().addSecs(-10)));
    // The refresh is answered after 200 ms; everything else, including the sign-out, gets an empty
    // 204.
    m_server->setHandler([](const testsupport::RecordedRequest &request) {
        if (request.path() == "/auth/v1/token") {
            StubReply reply = StubReply::json(200, authReply("at-new"));
            reply.delayMs = 200;
            return reply;
        }
        return StubReply::json(204, "");
    });
    VelmoraxBackend &backend = f.make();
    bool loaded = false;
    // Starts the load, and with it the refresh, without awaiting, so the sign-out runs while that
    // refresh is still out.
    backend.loadPresets([&] { loaded = true; });
    QVERIFY(await([&](auto done) { backend.signOut(done); }));
    QCOMPARE(backend.status(), QString("Signed out."));
    // The load still finishes after the sign-out, and the late refresh reply does not bring a
    // session back or store one.
    QTRY_VERIFY(loaded);
    QVERIFY(!backend.isSignedIn());
    QVERIFY(!f.storedSession());
}

// MARK: - Sign-out, presets

void TestBackendWire::signOutOffline()
{
    // A closed port, as in transportFailures, so the remote sign-out fails with a refused
    // connection.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    BackendFixture f(closed);
    // Expired: sign-out does not refresh first.
    f.storeSession(session("at-old", QDateTime::currentDateTimeUtc().addSecs(-10)));
    // A stray value under the session storage key; the check at the end shows that sign-out
    // removes the key from the reopened store as well.
    f.defaults.settings()->setValue(VelmoraxBackend::sessionStorageKey, QByteArray("{}"));
    VelmoraxBackend &backend = f.make();
    backend.setAuthEmail("a@b.c");
    QVERIFY(await([&](auto done) { backend.signOut(done); }));
    QCOMPARE(backend.status(), QString("Signed out locally. Remote sign out failed: Supabase refused the connection."));
    QVERIFY(!backend.isSignedIn());
    // Local state is cleared even though the server was never reached: presets, default preset and
    // shortcut assignments.
    QVERIFY(backend.presets().isEmpty());
    QVERIFY(!backend.defaultPresetID());
    QCOMPARE(backend.shortcutPresetIDs(), VelmoraxShortcutPresetAssignments());
    QVERIFY(!f.storedSession());
    QVERIFY(!f.defaults.reopen()->contains(VelmoraxBackend::sessionStorageKey));
    // The email stays in the form after sign-out.
    QCOMPARE(backend.authEmail(), QString("a@b.c"));
    QVERIFY(!backend.isBusy());
}

void TestBackendWire::presetListUpdates()
{
    BackendFixture f(m_server->baseUrl());
    f.storeSession(session("at-live", farFuture));
    VelmoraxBackend &backend = f.make();
    // Queued replies are consumed in request order, one per request.
    m_server->enqueue(StubReply::json(200, "[" + presetJson("p1", "One") + "," + presetJson("p2", "Two") + "]"));
    QVERIFY(await([&](auto done) { backend.loadPresets(done); }));
    QCOMPARE(backend.presets().size(), 2);

    m_server->enqueue(StubReply::json(201, "[" + presetJson("p3", "Same") + "]"));
    m_server->enqueue(StubReply::json(201, "[" + presetJson("p4", "Same") + "]"));
    QVERIFY(await([&](auto done) { backend.savePreset("Same", editorDefaults(), done); }));
    // Two presets with the same name are both kept, newest first: the list becomes p4, p3, p1, p2.
    QVERIFY(await([&](auto done) { backend.savePreset("Same", editorDefaults(), done); }));
    QCOMPARE(backend.presets().first().id, QString("p4"));
    QCOMPARE(backend.presets().at(1).id, QString("p3"));
    QCOMPARE(backend.status(), QString("Saved preset Same."));

    // A 201 with no row adds nothing, and the status keeps its previous text.
    m_server->enqueue(StubReply::json(201, "[]"));
    QVERIFY(await([&](auto done) { backend.savePreset("Ghost", editorDefaults(), done); }));
    QCOMPARE(backend.presets().size(), 4);
    QCOMPARE(backend.status(), QString("Saved preset Same."));

    // Update: in place when listed, in front when not.
    m_server->enqueue(StubReply::json(200, "[" + presetJson("p2", "Two v2") + "]"));
    QVERIFY(await([&](auto done) { backend.updatePreset(backend.presets().at(3), editorDefaults(), done); }));
    QCOMPARE(backend.presets().at(3).name, QString("Two v2"));
    QCOMPARE(backend.status(), QString("Updated preset Two v2."));
    // Index 0 holds p4, but the reply is p9, which is not listed; it is put in front, giving p9,
    // p4, p3, p1, p2.
    m_server->enqueue(StubReply::json(200, "[" + presetJson("p9", "Elsewhere") + "]"));
    QVERIFY(await([&](auto done) { backend.updatePreset(backend.presets().at(0), editorDefaults(), done); }));
    QCOMPARE(backend.presets().first().id, QString("p9"));
    // An empty reply to an update leaves the list at five and reports that the row could not be
    // reloaded.
    m_server->enqueue(StubReply::json(200, "[]"));
    QVERIFY(await([&](auto done) { backend.updatePreset(backend.presets().at(0), editorDefaults(), done); }));
    QCOMPARE(backend.status(), QString("Preset update finished, but Velmorax could not reload it."));
    QCOMPARE(backend.presets().size(), 5);

    // Without a session: texts, no requests; the list empties on load.
    m_server->clearRequests();
    // A second fixture on the same server with no stored session, so its calls stop before sending
    // anything.
    BackendFixture signedOut(m_server->baseUrl());
    VelmoraxBackend &anonymous = signedOut.make();
    QVERIFY(await([&](auto done) { anonymous.savePreset("X", editorDefaults(), done); }));
    QCOMPARE(anonymous.status(), QString("Sign in to save presets."));
    QVERIFY(await([&](auto done) { anonymous.updatePreset(backend.presets().first(), editorDefaults(), done); }));
    QCOMPARE(anonymous.status(), QString("Sign in to update presets."));
    QVERIFY(await([&](auto done) { anonymous.loadPresets(done); }));
    // A load with no session leaves the previous text in place.
    QCOMPARE(anonymous.status(), QString("Sign in to update presets."));
    QVERIFY(m_server->requests().isEmpty());
}

void TestBackendWire::markPresetUsed()
{
    BackendFixture f(m_server->baseUrl());
    f.storeSession(session("at-live", farFuture));
    VelmoraxBackend &backend = f.make();
    const VelmoraxCloudPreset preset{"p1", "u1", "One", editorDefaults(), false, std::nullopt, std::nullopt, std::nullopt};
    // A failed mark-used shows only the local-apply text, with no server detail, and is not
    // followed by a reload, so one request is recorded.
    m_server->enqueue(StubReply::json(500, R"({"message":"boom"})"));
    QVERIFY(await([&](auto done) { backend.markPresetUsed(preset, done); }));
    QCOMPARE(backend.status(), QString("Preset applied locally; sync update failed."));
    QCOMPARE(m_server->requests().size(), 1);

    // Whole seconds with a trailing Z: no fractional part and no offset.
    const QRegularExpression stamp("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$");
    QVERIFY(stamp.match(jsonBody(m_server->requests().first())["last_used_at"].toString()).hasMatch());
}

void TestBackendWire::nonFiniteSettingsAreNotSent()
{
    BackendFixture f(m_server->baseUrl());
    f.storeSession(session("at-live", farFuture));
    VelmoraxBackend &backend = f.make();
    EditorPresetSettings settings = editorDefaults();
    // JSON has no NaN or infinity, so each operation must stop before sending and report the
    // failure under its own prefix.
    settings.padding = std::nan("");
    QVERIFY(await([&](auto done) { backend.savePreset("Bad", settings, done); }));
    QVERIFY(backend.status().startsWith("Could not save preset: "));
    settings.padding = INFINITY;
    QVERIFY(await([&](auto done) {
        backend.updatePreset({"p1", "u1", "One", editorDefaults(), false, {}, {}, {}}, settings, done);
    }));
    QVERIFY(backend.status().startsWith("Could not update preset: "));
    QVERIFY(m_server->requests().isEmpty());
}

// MARK: - Preferences

void TestBackendWire::preferencesLoad_data()
{
    using Outcome = VelmoraxPreferencesLoad::Outcome;
    // The outcome is stored and compared as an int. upload is true only when no row exists, and
    // idsReset is true for a load that reached a row or found none.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("upload");
    QTest::addColumn<bool>("idsReset");
    QTest::newRow("row") << "row" << int(Outcome::loaded) << false << true;
    QTest::newRow("no row") << "empty" << int(Outcome::noRow) << true << true;
    QTest::newRow("server error") << "5xx" << int(Outcome::failed) << false << false;
    QTest::newRow("dropped") << "dropped" << int(Outcome::failed) << false << false;
    // A settings object with a default but no shortcuts counts as a failed load.
    QTest::newRow("row without shortcuts") << "bad" << int(Outcome::failed) << false << false;
    QTest::newRow("not signed in") << "anonymous" << int(Outcome::noSession) << false << false;
}

void TestBackendWire::preferencesLoad()
{
    QFETCH(QString, kind);
    QFETCH(int, outcome);
    QFETCH(bool, upload);
    QFETCH(bool, idsReset);
    BackendFixture f(m_server->baseUrl());
    if (kind != "anonymous")
        f.storeSession(session("at-live", farFuture));
    VelmoraxBackend &backend = f.make();
    // Earlier state: a default and an assignment.
    m_server->enqueue(StubReply::json(200, preferencesRow(R"(,"default_preset_id":"p0","shortcut_preset_ids":{"area":"p0"})")));
    if (kind != "anonymous") {
        // Loads that earlier state, so the rows below can show whether the load under test clears
        // it or keeps it.
        QVERIFY(await([&](auto done) { backend.loadPreferences([done](auto) { done(); }); }));
        QCOMPARE(backend.defaultPresetID(), std::optional<QString>("p0"));
    }
    if (kind == "row")
        m_server->enqueue(StubReply::json(200, preferencesRow()));
    else if (kind == "empty")
        m_server->enqueue(StubReply::json(200, "[]"));
    else if (kind == "5xx")
        m_server->enqueue(StubReply::json(503, "upstream"));
    else if (kind == "dropped")
        m_server->enqueue(StubReply::dropped());
    else if (kind == "bad")
        m_server->enqueue(StubReply::json(200, R"([{"settings":{"default_preset_id":"p1"}}])"));

    // The status before the load under test; any load that does not fail must leave it unchanged.
    const QString before = backend.status();
    VelmoraxPreferencesLoad result;
    QVERIFY(await([&](auto done) { backend.loadPreferences([&result, done](VelmoraxPreferencesLoad r) { result = r; done(); }); }));
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.shouldUploadLocalShortcuts(), upload);
    // Preferences come back only when a row was read.
    QCOMPARE(result.preferences.has_value(), kind == "row");
    if (kind == "row")
        QCOMPARE(result.preferences->shortcuts, shortcuts());
    if (idsReset) {
        QVERIFY(!backend.defaultPresetID());
        QCOMPARE(backend.shortcutPresetIDs(), VelmoraxShortcutPresetAssignments());
    } else if (kind != "anonymous") {
        QCOMPARE(backend.defaultPresetID(), std::optional<QString>("p0"));
        QCOMPARE(backend.shortcutPresetIDs().area, std::optional<QString>("p0"));
    }
    if (result.outcome == VelmoraxPreferencesLoad::Outcome::failed)
        QVERIFY(backend.status().startsWith("Could not load shortcut preferences: "));
    else
        QCOMPARE(backend.status(), before);
}

void TestBackendWire::preferenceSetters()
{
    BackendFixture f(m_server->baseUrl());
    f.storeSession(session("at-live", farFuture));
    VelmoraxBackend &backend = f.make();
    const VelmoraxCloudPreset look{"p1", "u1", "Look", editorDefaults(), false, {}, {}, {}};
    // Reads get a one-preset list; writes get their own body back as a one-row list with 201.
    m_server->setHandler([](const testsupport::RecordedRequest &request) {
        if (request.method == "GET")
            return StubReply::json(200, "[" + presetJson("p1", "Look") + "]");
        QByteArray row = request.body;
        return StubReply::json(201, "[" + row + "]");
    });
    QVERIFY(await([&](auto done) { backend.loadPresets(done); }));
    // With no assignment, a target's label names the default preset.
    QCOMPARE(backend.presetLabel(ScreenshotShortcutTarget::area), QString("Default preset"));

    QVERIFY(await([&](auto done) { backend.setDefaultPreset(look, shortcuts(), done); }));
    QCOMPARE(backend.status(), QString("Look is now the default preset."));
    QCOMPARE(backend.defaultPreset()->id, QString("p1"));
    // The write's settings object carries the default preset's id.
    QCOMPARE(jsonBody(m_server->requests().last())["settings"].toObject()["default_preset_id"].toString(), QString("p1"));

    QVERIFY(await([&](auto done) { backend.setShortcutPreset(look, ScreenshotShortcutTarget::window, shortcuts(), done); }));
    QCOMPARE(backend.status(), QString("Window screenshot now uses Look."));
    QCOMPARE(backend.presetLabel(ScreenshotShortcutTarget::window), QString("Look"));
    // Only assigned targets appear in the assignments object; here that is just window.
    QCOMPARE(jsonBody(m_server->requests().last())["settings"].toObject()["shortcut_preset_ids"].toObject(),
             QJsonObject({{"window", "p1"}}));

    QVERIFY(await([&](auto done) { backend.setShortcutPreset(std::nullopt, ScreenshotShortcutTarget::window, shortcuts(), done); }));
    QCOMPARE(backend.status(), QString("Window screenshot now uses the default preset."));

    QVERIFY(await([&](auto done) { backend.setDefaultPreset(std::nullopt, shortcuts(), done); }));
    QCOMPARE(backend.status(), QString("Default preset cleared."));
    // Clearing the default leaves the key out of the settings entirely, not sent as null.
    QVERIFY(!jsonBody(m_server->requests().last())["settings"].toObject().contains("default_preset_id"));

    const qsizetype sent = m_server->requests().size();
    QVERIFY(await([&](auto done) { backend.setShortcutPreset(look, ScreenshotShortcutTarget::launcher, shortcuts(), done); }));
    // As these checks show, assigning to the launcher target sends nothing and leaves the
    // assignments empty.
    QCOMPARE(m_server->requests().size(), sent);
    QCOMPARE(backend.shortcutPresetIDs(), VelmoraxShortcutPresetAssignments());

    // A failed save keeps the local change.
    m_server->setHandler([](const testsupport::RecordedRequest &) { return StubReply::json(500, R"({"message":"down"})"); });
    QVERIFY(await([&](auto done) { backend.setShortcutPreset(look, ScreenshotShortcutTarget::timer, shortcuts(), done); }));
    QCOMPARE(backend.status(), QString("Could not sync shortcuts: down"));
    // The timer assignment made before the failed save is still held locally.
    QCOMPARE(backend.shortcutPresetIDs().timer, std::optional<QString>("p1"));
    // A preset id that is not in the list names no preset.
    backend.setDefaultPreset(VelmoraxCloudPreset{"gone", "u1", "Gone", editorDefaults(), false, {}, {}, {}}, shortcuts());
    QVERIFY(!backend.defaultPreset());
}

void TestBackendWire::destroyedWhileWaiting()
{
    BackendFixture f(m_server->baseUrl());
    // Expired, so the load and the save each wait behind a refresh that the stalled server never
    // answers.
    f.storeSession(session("at-old", QDateTime::currentDateTimeUtc().addSecs(-10)));
    m_server->setFallback(StubReply::stalled());
    VelmoraxBackend &backend = f.make();
    bool called = false;
    backend.loadPresets([&] { called = true; });
    backend.savePreset("X", editorDefaults(), [&] { called = true; });
    // Waits until the refresh request has reached the stub, so the destruction below happens while
    // it is still out.
    QTRY_VERIFY(!m_server->requests().isEmpty());
    f.backend.reset(); // the program quits while the refresh is out
    // Gives the event loop 50 ms to deliver anything late; neither callback may run after the
    // backend is gone.
    QTest::qWait(50);
    QVERIFY(!called);
}

// Builds main around a QCoreApplication with no GUI; the moc include that follows is needed
// because the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestBackendWire)
#include "tst_backendwire.moc"
