// The account server's limits, against the server on a loopback port with
// short deadlines: requests that arrive too slowly, too many connections,
// a large list that must not hold up another user, clients that do not read,
// and the values it refuses to store (names past 200 characters, text with
// half a character).
#include "LoopbackAccountServer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>

namespace {

constexpr int headDeadlineMs = 400;
constexpr int requestDeadlineMs = 1000;

// A client on a socket of its own, driven from the event loop (the server
// runs on the same thread).
struct Client
{
    explicit Client(quint16 port, const QHostAddress &from = QHostAddress::LocalHost)
    {
        socket.bind(from, 0);
        socket.connectToHost(QHostAddress::LocalHost, port);
        connected = QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000);
    }
    // Waits for the whole reply (the server closes after it); its status, 0
    // for none.
    int status(int timeoutMs = 10000)
    {
        // A reply cut short by the time-out reads as what arrived so far.
        (void)QTest::qWaitFor([&] {
            reply += socket.readAll();
            return socket.state() != QAbstractSocket::ConnectedState;
        }, timeoutMs);
        reply += socket.readAll();
        return reply.startsWith("HTTP/1.1 ") ? reply.mid(9, 3).toInt() : 0;
    }
    QByteArray body() const { return reply.mid(reply.indexOf("\r\n\r\n") + 4); }

    QTcpSocket socket;
    bool connected = false;
    QByteArray reply;
};

// Two clients from 127.0.0.2 that send `request` and read nothing of the reply.
std::vector<std::unique_ptr<Client>> askWithoutReading(quint16 port, const QByteArray &request)
{
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 2; ++i) {
        clients.push_back(std::make_unique<Client>(port, QHostAddress("127.0.0.2")));
        clients.back()->socket.setReadBufferSize(1);
        clients.back()->socket.write(request);
    }
    return clients;
}

QByteArray get(const QByteArray &target, const QByteArray &token)
{
    return "GET " + target + " HTTP/1.1\r\napikey: test-key\r\n"
        + (token.isEmpty() ? QByteArray() : "Authorization: Bearer " + token + "\r\n") + "\r\n";
}

// The body of a chunked reply, put back together.
QByteArray dechunked(const QByteArray &body)
{
    QByteArray out;
    qsizetype at = 0;
    for (;;) {
        const qsizetype end = body.indexOf("\r\n", at);
        if (end < 0)
            return {};
        bool ok = false;
        const qsizetype size = body.mid(at, end - at).toLongLong(&ok, 16);
        if (!ok)
            return {};
        if (size == 0)
            return out;
        out += body.mid(end + 2, size);
        at = end + 2 + size + 2;
    }
}

} // namespace

class TestAccountServerLimits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void dripFedRequestsEndAtTheirDeadline_data();
    void dripFedRequestsEndAtTheirDeadline();
    void connectionCapsRefuseCleanly_data();
    void connectionCapsRefuseCleanly();
    void largeListDoesNotHoldUpOthers();
    void unreadRepliesEndAtTheirDeadline();
    void refusesValuesItCannotStore_data();
    void refusesValuesItCannotStore();

private:
    QByteArray signUp(const QByteArray &email);
    // Stores 60 presets of 200 KiB settings, "p0" to "p59", for the user.
    bool giveSixtyLargePresets(const QString &email);
    std::unique_ptr<LoopbackAccountServer> m_server;
};

void TestAccountServerLimits::init()
{
    m_server = std::make_unique<LoopbackAccountServer>([](AccountServer::Options &options) {
        options.headDeadlineMs = headDeadlineMs;
        options.requestDeadlineMs = requestDeadlineMs;
        options.replyDeadlineMs = 4000;
        options.maxConnections = 6;
        options.maxConnectionsPerAddress = 3;
        options.signInAttemptsPerMinute = 1000;
    });
    QVERIFY(m_server->opened);
    QVERIFY(m_server->port != 0);
}

QByteArray TestAccountServerLimits::signUp(const QByteArray &email)
{
    const auto reply = m_server->server->handle("POST", QUrl("http://127.0.0.1/auth/v1/signup"), {{"apikey", "test-key"}},
                                                R"({"email":")" + email + R"(","password":"password-1"})");
    return QJsonDocument::fromJson(reply.body).object()["access_token"].toString().toUtf8();
}

bool TestAccountServerLimits::giveSixtyLargePresets(const QString &email)
{
    const QString id = m_server->database.userByEmail(email)->id;
    const QString bulk = QStringLiteral("{\"blob\":\"%1\"}").arg(QString(200 * 1024, QLatin1Char('x')));
    for (int i = 0; i < 60; ++i) {
        bool conflict = false;
        if (!m_server->database.insert(AccountDatabase::presetsTable(),
                                       {{"user_id", id}, {"name", QStringLiteral("p%1").arg(i)}, {"settings", bulk}},
                                       false, false, &conflict))
            return false;
    }
    return true;
}

void TestAccountServerLimits::dripFedRequestsEndAtTheirDeadline_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<int>("deadlineMs");
    // {auth} is a signed-in user's Authorization header.
    QTest::newRow("head one byte at a time")
        << QByteArray("POST /auth/v1/signup HTTP/1.1\r\napikey: test-key\r\n") << headDeadlineMs;
    QTest::newRow("sign-up body one byte at a time")
        << QByteArray("POST /auth/v1/signup HTTP/1.1\r\napikey: test-key\r\nContent-Length: 60000\r\n\r\n")
        << requestDeadlineMs;
    QTest::newRow("table body one byte at a time")
        << QByteArray("POST /rest/v1/velmorax_presets HTTP/1.1\r\napikey: test-key\r\n{auth}Content-Length: 1000000\r\n\r\n")
        << requestDeadlineMs;
}

void TestAccountServerLimits::dripFedRequestsEndAtTheirDeadline()
{
    QFETCH(QByteArray, start);
    QFETCH(int, deadlineMs);
    start.replace("{auth}", "Authorization: Bearer " + signUp("drip@example.com") + "\r\n");
    Client client(m_server->port);
    QVERIFY(client.connected);
    QElapsedTimer timer;
    timer.start();
    client.socket.write(start);
    // A byte every 50 ms, for far longer than the deadline: each one must not
    // buy more time.
    while (client.socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 8000) {
        client.socket.write(start.endsWith("\r\n\r\n") ? "x" : "X");
        QTest::qWait(50);
        client.reply += client.socket.readAll();
    }
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(client.status(), 408);
    QVERIFY2(elapsed >= deadlineMs - 100 && elapsed < deadlineMs + 2500, qPrintable(QString::number(elapsed)));
    // Nothing of it is still held, and others are served.
    QTRY_COMPARE(m_server->server->bufferedBytes(), qint64(0));
    Client next(m_server->port);
    next.socket.write(get("/rest/v1/velmorax_presets?select=id", {}));
    QCOMPARE(next.status(), 200);
}

void TestAccountServerLimits::connectionCapsRefuseCleanly_data()
{
    QTest::addColumn<int>("idleFromFirst");   // idle connections from 127.0.0.1
    QTest::addColumn<int>("idleFromSecond");  // and from 127.0.0.2
    QTest::addColumn<int>("firstStatus");     // a request from 127.0.0.1 then
    QTest::addColumn<int>("thirdStatus");     // a request from 127.0.0.3 then
    // The server allows 3 per address and 6 in all.
    QTest::newRow("under both caps") << 2 << 0 << 200 << 200;
    QTest::newRow("one address at its cap") << 3 << 0 << 503 << 200;
    QTest::newRow("all connections taken") << 3 << 3 << 503 << 503;
}

void TestAccountServerLimits::connectionCapsRefuseCleanly()
{
    QFETCH(int, idleFromFirst);
    QFETCH(int, idleFromSecond);
    QFETCH(int, firstStatus);
    QFETCH(int, thirdStatus);
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < idleFromFirst + idleFromSecond; ++i) {
        idle.push_back(std::make_unique<Client>(m_server->port, QHostAddress(i < idleFromFirst ? "127.0.0.1" : "127.0.0.2")));
        QVERIFY(idle.back()->connected);
    }
    QTRY_COMPARE(m_server->server->openConnections(), idleFromFirst + idleFromSecond);

    Client first(m_server->port, QHostAddress("127.0.0.1"));
    first.socket.write(get("/rest/v1/velmorax_presets?select=id", {}));
    QCOMPARE(first.status(), firstStatus);
    Client third(m_server->port, QHostAddress("127.0.0.3"));
    third.socket.write(get("/rest/v1/velmorax_presets?select=id", {}));
    QCOMPARE(third.status(), thirdStatus);
    if (firstStatus == 503) // a refusal says why, as JSON
        QVERIFY(QJsonDocument::fromJson(first.body()).object()["message"].toString().startsWith("Too many connections"));

    // Once the idle ones leave, everyone is served again.
    idle.clear();
    QTRY_COMPARE(m_server->server->openConnections(), 0);
    Client again(m_server->port, QHostAddress("127.0.0.1"));
    again.socket.write(get("/rest/v1/velmorax_presets?select=id", {}));
    QCOMPARE(again.status(), 200);
}

void TestAccountServerLimits::largeListDoesNotHoldUpOthers()
{
    // Here the clients that do not read stay for the whole test: whatever
    // the others get, they get while those hold their replies.
    m_server = std::make_unique<LoopbackAccountServer>([](AccountServer::Options &options) {
        options.replyDeadlineMs = 600000;
        options.maxConnections = 6;
        options.maxConnectionsPerAddress = 3;
        options.signInAttemptsPerMinute = 1000;
    });
    QVERIFY(m_server->opened);

    // A user with 60 presets of 200 KiB settings, and one with a single small one.
    const QByteArray heavy = signUp("heavy@example.com");
    const QByteArray light = signUp("light@example.com");
    QVERIFY(giveSixtyLargePresets("heavy@example.com"));
    QCOMPARE(m_server->server->handle("POST", QUrl("http://127.0.0.1/rest/v1/velmorax_presets"),
                                      {{"apikey", "test-key"}, {"Authorization", "Bearer " + light}},
                                      R"({"name":"small","settings":{}})").status,
             201);

    // Two clients of the heavy user ask for the whole list and do not read
    // it; the server has begun both replies.
    const QByteArray list = get("/rest/v1/velmorax_presets?select=*&order=updated_at.desc", heavy);
    const std::vector<std::unique_ptr<Client>> stalled = askWithoutReading(m_server->port, list);
    for (const auto &client : stalled)
        QVERIFY(client->connected);
    for (const auto &client : stalled)
        QTRY_VERIFY(client->socket.bytesAvailable() > 0);

    // The other user's small list comes while they hold theirs.
    Client small(m_server->port);
    small.socket.write(get("/rest/v1/velmorax_presets?select=name", light));
    QCOMPARE(small.status(120000), 200);
    QCOMPARE(QJsonDocument::fromJson(dechunked(small.body())).array(), QJsonArray({QJsonObject{{"name", "small"}}}));

    // A client that reads gets the whole list.
    Client reader(m_server->port);
    reader.socket.write(list);
    QCOMPARE(reader.status(120000), 200);
    const QJsonArray rows = QJsonDocument::fromJson(dechunked(reader.body())).array();
    QCOMPARE(rows.size(), 60);
    QCOMPARE(rows.first()["name"].toString(), QString("p59"));
    QCOMPARE(rows.last()["settings"]["blob"].toString().size(), 200 * 1024);

    // All the while the two were held, not dropped to make room.
    for (const auto &client : stalled)
        QCOMPARE(client->socket.state(), QAbstractSocket::ConnectedState);
    QTRY_COMPARE(m_server->server->openConnections(), 2);
}

void TestAccountServerLimits::unreadRepliesEndAtTheirDeadline()
{
    // Two clients ask for a list too large for the socket buffers and never
    // read it: each is dropped at the reply deadline, and nothing of either
    // is held after.
    const QByteArray heavy = signUp("heavy@example.com");
    QVERIFY(giveSixtyLargePresets("heavy@example.com"));
    const QByteArray list = get("/rest/v1/velmorax_presets?select=*&order=updated_at.desc", heavy);
    const std::vector<std::unique_ptr<Client>> stalled = askWithoutReading(m_server->port, list);
    for (const auto &client : stalled)
        QVERIFY(client->connected);
    // (The clients, reading nothing, may not notice.)
    QTRY_COMPARE_WITH_TIMEOUT(m_server->server->openConnections(), 0, 120000);
    QCOMPARE(m_server->server->bufferedBytes(), qint64(0));
}

void TestAccountServerLimits::refusesValuesItCannotStore_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("body"); // {name:N} is a name of N characters, {emoji:N} of N emoji
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code"); // "code" or "error_code" of the reply
    const QString presets = "/rest/v1/velmorax_presets";
    const QString signUpPath = "/auth/v1/signup";
    const QString signInPath = "/auth/v1/token?grant_type=password";
    QTest::newRow("name of 200 characters") << presets << QByteArray("POST") << R"({"name":"{name:200}","settings":{}})" << 201 << "";
    QTest::newRow("name of 201 characters") << presets << QByteArray("POST") << R"({"name":"{name:201}","settings":{}})" << 400 << "22001";
    QTest::newRow("name of 200 emoji") << presets << QByteArray("POST") << R"({"name":"{emoji:200}","settings":{}})" << 201 << "";
    QTest::newRow("name of 201 emoji") << presets << QByteArray("POST") << R"({"name":"{emoji:201}","settings":{}})" << 400 << "22001";
    QTest::newRow("renamed to 201 characters") << presets + "?name=eq.mine" << QByteArray("PATCH") << R"({"name":"{name:201}"})" << 400 << "22001";
    QTest::newRow("name with half a character") << presets << QByteArray("POST") << R"({"name":"a\ud800b","settings":{}})" << 400 << "22P05";
    QTest::newRow("settings with half a character") << presets << QByteArray("POST") << R"({"name":"x","settings":{"k":"\udfff"}})" << 400 << "22P05";
    QTest::newRow("sign-up, lone high surrogates") << signUpPath << QByteArray("POST")
                                                   << R"({"email":"s1@example.com","password":"\ud800\ud800\ud800\ud800\ud800\ud800"})" << 400 << "validation_failed";
    QTest::newRow("sign-up, a low surrogate first") << signUpPath << QByteArray("POST")
                                                    << R"({"email":"s2@example.com","password":"\udc00\ud800abcdef"})" << 400 << "validation_failed";
    QTest::newRow("sign-up, whole emoji") << signUpPath << QByteArray("POST")
                                          << R"({"email":"s3@example.com","password":"\ud83d\ude00\ud83d\ude00\ud83d\ude00"})" << 200 << "";
    QTest::newRow("sign-in, lone low surrogates") << signInPath << QByteArray("POST")
                                                  << R"({"email":"store@example.com","password":"\udc00\udc00\udc00\udc00\udc00\udc00"})" << 400 << "validation_failed";
}

void TestAccountServerLimits::refusesValuesItCannotStore()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, method);
    QFETCH(QString, body);
    QFETCH(int, status);
    QFETCH(QString, code);
    const QByteArray token = signUp("store@example.com");
    const AccountServer::Headers headers{{"apikey", "test-key"}, {"Authorization", "Bearer " + token}};
    const QUrl presets("http://127.0.0.1/rest/v1/velmorax_presets?select=name&order=name");
    QCOMPARE(m_server->server->handle("POST", presets, headers, R"({"name":"mine","settings":{}})").status, 201);
    const QByteArray before = m_server->server->handle("GET", presets, headers, {}).body;

    QString emoji;
    for (int i = 0; i < 201; ++i)
        emoji += QString::fromUcs4(U"\U0001F600", 1);
    body.replace("{name:200}", QString(200, 'n'))
        .replace("{name:201}", QString(201, 'n'))
        .replace("{emoji:200}", emoji.left(400))
        .replace("{emoji:201}", emoji);
    const auto reply = m_server->server->handle(method, QUrl("http://127.0.0.1" + path),
                                                path.startsWith("/rest") ? headers : AccountServer::Headers{{"apikey", "test-key"}},
                                                body.toUtf8());
    QCOMPARE(reply.status, status);
    if (!code.isEmpty()) {
        const QJsonObject error = QJsonDocument::fromJson(reply.body).object();
        QCOMPARE(error.contains("error_code") ? error["error_code"].toString() : error["code"].toString(), code);
    }
    if (status >= 400) // nothing of it was stored
        QCOMPARE(m_server->server->handle("GET", presets, headers, {}).body, before);
}

QTEST_GUILESS_MAIN(TestAccountServerLimits)
#include "tst_accountserverlimits.moc"
