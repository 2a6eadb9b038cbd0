// The account server as any client of a hosted auth and REST service sees it,
// over HTTP on a loopback port: request → status, body and headers, for the
// forms such clients send (filters written with "+" for a space, booleans,
// single-object replies, counts, the publishable key as the bearer token,
// deletes under per-user rows, the signed-in user, sign-out scopes). Forms the
// server does not speak are refused with an error body, never answered with
// other rows.
#include "LoopbackAccountServer.h"
#include "LoopbackHttp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>

namespace {

// Wraps the bytes in "[" and "]" so that any JSON value, scalars included, parses as the first
// element of an array. An empty or unparsable body gives an empty array, which comes back as
// Undefined. For example, `{"name":"solo"}` becomes `[{"name":"solo"}]` and yields that object.
QJsonValue json(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson("[" + bytes + "]");
    return document.array().isEmpty() ? QJsonValue(QJsonValue::Undefined) : document.array().first();
}

} // namespace

// QTest runs each private slot as a test, and a slot with a `_data` twin once per data row. init
// runs before every one of those runs, so each row starts against a new server and database.
class TestAccountServerForms : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void tableForms_data();
    void tableForms();
    void currentUser();
    void signOutScopes_data();
    void signOutScopes();

private:
    QByteArray signIn(const QByteArray &email);
    QJsonObject signUp(const QByteArray &email, const QByteArray &extra = {});

    // Both are replaced in init for every test run. Sign-ups, tokens and presets therefore never
    // carry over from one row to the next.
    std::unique_ptr<LoopbackAccountServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

// Builds a fresh server and network manager before every test function and data row. Rows can then
// reuse the same emails and expect exactly their own four presets.
void TestAccountServerForms::init()
{
    m_server = std::make_unique<LoopbackAccountServer>([](AccountServer::Options &options) {
        // The limit is raised far above the few sign-ins a test makes, so the rate limit plays no
        // part in the statuses checked.
        options.signInAttemptsPerMinute = 1000;
    });
    // Without an open port, every later send would go to port 0, and each row would fail with a
    // misleading status instead of here.
    QVERIFY(m_server->opened);
    QVERIFY(m_server->port != 0);
    m_network = std::make_unique<QNetworkAccessManager>();
}

// Builds the sign-up JSON by concatenation. `extra` is spliced in before the closing brace, so it
// must begin with a comma, as in `,"data":{...}`. Returns the parsed session object, which is
// empty when the reply is not a JSON object.
QJsonObject TestAccountServerForms::signUp(const QByteArray &email, const QByteArray &extra)
{
    const HttpReply reply = send(*m_network, m_server->port, "POST", "/auth/v1/signup", {}, {},
                                 R"({"email":")" + email + R"(","password":"password-1")" + extra + "}");
    return QJsonDocument::fromJson(reply.body).object();
}

// Each call opens a separate session and returns its access token. The token is empty when sign-in
// fails, which callers check.
QByteArray TestAccountServerForms::signIn(const QByteArray &email)
{
    const HttpReply reply = send(*m_network, m_server->port, "POST", "/auth/v1/token?grant_type=password", {}, {},
                                 R"({"email":")" + email + R"(","password":"password-1"})");
    return QJsonDocument::fromJson(reply.body).object()["access_token"].toString().toUtf8();
}

// Each row runs against A's three presets ("solo", "two words" (the
// favourite), "pair") and B's one ("b's own"). In target and body, {a1} is
// A's "solo" id and {b1} B's preset id. The expected body is JSON (compared
// whole, with the same placeholders), "" for none, "*" for any. After the
// request, A's and B's preset names are listed and compared with the last
// column ("-" when unchanged).
void TestAccountServerForms::tableForms_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("caller"); // "", "anon" (the publishable key), "a", "b"
    QTest::addColumn<QByteArray>("accept");
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<QString>("namesAfter");

    // Selecting only `name` keeps every expected body down to the preset names.
    const QString p = "/rest/v1/velmorax_presets?select=name";
    const QByteArray object = "application/vnd.pgrst.object+json";
    // An empty value means the header is left out of the request entirely.
    const QByteArray none;
    const QString same = "-";
    // `range` left empty skips the Content-Range check, and `after` of "-" expects A's and B's
    // names unchanged.
    auto row = [&](const char *name, const QByteArray &method, const QString &target, const QString &caller,
                   const QByteArray &accept, const QByteArray &prefer, const QString &body, int status,
                   const QString &expected, const QByteArray &range = {}, const QString &after = "-") {
        QTest::newRow(name) << method << target << caller << accept << prefer << body << status << expected << range
                            << after;
    };
    // Filter values.
    row("space written as +", "GET", p + "&name=eq.two+words", "a", none, none, "", 200, R"([{"name":"two words"}])");
    row("space written as %20", "GET", p + "&name=eq.two%20words", "a", none, none, "", 200, R"([{"name":"two words"}])");
    // %2B decodes to a literal plus, so the filter looks for "two+words", which no preset has.
    row("plus written as %2B", "GET", p + "&name=eq.two%2Bwords", "a", none, none, "", 200, "[]");
    // Only "two words" is inserted with `is_favorite` true, so each boolean spelling must pick out
    // that row alone.
    row("eq.true", "GET", p + "&is_favorite=eq.true", "a", none, none, "", 200, R"([{"name":"two words"}])");
    row("eq.t", "GET", p + "&is_favorite=eq.t", "a", none, none, "", 200, R"([{"name":"two words"}])");
    row("is.true", "GET", p + "&is_favorite=is.true", "a", none, none, "", 200, R"([{"name":"two words"}])");
    row("eq.false, ordered", "GET", p + "&is_favorite=eq.false&order=name.asc", "a", none, none, "", 200,
        R"([{"name":"pair"},{"name":"solo"}])");
    row("not a boolean", "GET", p + "&is_favorite=eq.maybe", "a", none, none, "", 400,
        R"({"code":"22P02","details":null,"hint":null,"message":"invalid input syntax for type boolean: \"maybe\""})");
    row("neq", "GET", p + "&name=neq.pair&order=name.desc", "a", none, none, "", 200,
        R"([{"name":"two words"},{"name":"solo"}])");
    // The %22 quotes keep "two words" as one list item despite its space.
    row("in with a quoted value", "GET", p + "&name=in.(%22two words%22,solo)&order=name", "a", none, none, "", 200,
        R"([{"name":"solo"},{"name":"two words"}])");
    row("not.in", "GET", p + "&name=not.in.(solo,pair)", "a", none, none, "", 200, R"([{"name":"two words"}])");
    // With `order=name` the rows come as pair, solo, two words, and `limit=1` keeps the first of
    // them.
    row("is.null", "GET", p + "&last_used_at=is.null&order=name&limit=1", "a", none, none, "", 200,
        R"([{"name":"pair"}])");
    // From the ordered list pair, solo, two words, `offset=1` skips pair and `limit=1` keeps solo.
    row("limit and offset", "GET", p + "&order=name&limit=1&offset=1", "a", none, none, "", 200, R"([{"name":"solo"}])");
    row("malformed uuid", "GET", p + "&id=eq.not-a-uuid", "a", none, none, "", 400,
        R"({"code":"22P02","details":null,"hint":null,"message":"invalid input syntax for type uuid: \"not-a-uuid\""})");
    // {A1} is filled with the id in capitals, so the id must match regardless of case.
    row("uuid in capitals", "GET", p + "&id=eq.{A1}", "a", none, none, "", 200, R"([{"name":"solo"}])");
    // B's row is hidden from A, giving an empty list rather than an error.
    row("another user's id", "GET", p + "&id=eq.{b1}", "a", none, none, "", 200, "[]");
    // Forms the server does not speak: refused, not answered.
    row("operator not spoken", "GET", p + "&name=like.*o*", "a", none, none, "", 400, "*");
    row("or tree", "GET", p + "&or=(name.eq.solo,name.eq.pair)", "a", none, none, "", 400, "*");
    row("embedded resource", "GET", "/rest/v1/velmorax_presets?select=name,users(*)", "a", none, none, "", 400, "*");
    row("unknown column", "GET", p + "&colour=eq.red", "a", none, none, "", 400,
        R"({"code":"42703","details":null,"hint":null,"message":"column velmorax_presets.colour does not exist"})");
    row("csv asked for", "GET", p, "a", "text/csv", none, "", 406, "*");
    // Single objects.
    row("object, one row", "GET", p + "&name=eq.solo", "a", object, none, "", 200, R"({"name":"solo"})");
    row("object, no row", "GET", p + "&name=eq.none", "a", object, none, "", 406,
        R"({"code":"PGRST116","details":"The result contains 0 rows","hint":null,"message":"Cannot coerce the result to a single JSON object"})");
    row("object, two rows", "GET", p + "&is_favorite=eq.false", "a", object, none, "", 406,
        R"({"code":"PGRST116","details":"The result contains 2 rows","hint":null,"message":"Cannot coerce the result to a single JSON object"})");
    // Both non-favourite rows match, so the single-object form refuses the write. The default last
    // column checks that neither row was renamed.
    row("object update of two rows changes none", "PATCH", p + "&is_favorite=eq.false", "a", object,
        "return=representation", R"({"name":"renamed"})", 406, "*");
    // Counts.
    row("count, all rows", "GET", p + "&order=name", "a", none, "count=exact", "", 200,
        R"([{"name":"pair"},{"name":"solo"},{"name":"two words"}])", "0-2/3");
    // A page short of the full count is answered as partial content, with 206.
    row("count, a page", "GET", p + "&order=name&limit=1", "a", none, "count=exact", "", 206, R"([{"name":"pair"}])",
        "0-0/3");
    // Without `count=exact`, the total in Content-Range is written as "*".
    row("no count", "GET", p + "&order=name&limit=2", "a", none, none, "", 200, R"([{"name":"pair"},{"name":"solo"}])",
        "0-1/*");
    row("count, nothing", "GET", p + "&name=eq.none", "a", none, "count=exact", "", 200, "[]", "*/0");
    // The publishable key as the bearer token: the anonymous role.
    row("anonymous list", "GET", p, "anon", none, none, "", 200, "[]");
    row("anonymous insert", "POST", p, "anon", none, "return=representation", R"({"name":"x","settings":{}})", 401,
        R"({"code":"42501","details":null,"hint":null,"message":"new row violates row-level security policy for table \"velmorax_presets\""})");
    // The anonymous role sees none of A's rows, so the update matches nothing and changes nothing.
    row("anonymous update", "PATCH", p + "&id=eq.{a1}", "anon", none, "return=representation", R"({"name":"x"})", 200,
        "[]");
    row("anonymous delete", "DELETE", p + "&id=eq.{a1}", "anon", none, none, "", 204, "");
    row("without any token", "GET", p, "", none, none, "", 200, "[]");
    // Deletes.
    row("owner deletes", "DELETE", p + "&id=eq.{a1}", "a", none, "return=representation", "", 200,
        R"([{"name":"solo"}])", {}, "pair,two words|b's own");
    row("owner deletes, no reply body", "DELETE", p + "&id=eq.{a1}", "a", none, none, "", 204, "", {},
        "pair,two words|b's own");
    // B cannot see A's row, so the delete returns an empty list and A keeps all three presets.
    row("another user deletes", "DELETE", p + "&id=eq.{a1}", "b", none, "return=representation", "", 200, "[]");
    // %27 is the apostrophe in "b's own". Only B's own row is deleted, and A's "solo" stays,
    // leaving B with no names.
    row("delete by a name both use", "DELETE", p + "&name=in.(solo,b%27s own)", "b", none, none, "", 204, "", {},
        "pair,solo,two words|");
    row("delete without a filter", "DELETE", p, "a", none, none, "", 400,
        R"({"code":"21000","details":null,"hint":null,"message":"DELETE requires a WHERE clause"})");
    // Writes that read their values as the hosted service does.
    row("update by a spaced name", "PATCH", p + "&name=eq.two+words", "a", none, "return=representation",
        R"({"name":"three words"})", 200, R"([{"name":"three words"}])", {}, "pair,solo,three words|b's own");
    // The body is an array, and `columns` names the keys to read from it. The new row appears
    // among A's names.
    row("insert through columns", "POST", p + "&columns=%22name%22,%22settings%22", "a", none, "return=representation",
        R"([{"name":"listed","settings":{},"is_favorite":true}])", 201, R"([{"name":"listed"}])", {},
        "listed,pair,solo,two words|b's own");
}

void TestAccountServerForms::tableForms()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, target);
    QFETCH(QString, caller);
    QFETCH(QByteArray, accept);
    QFETCH(QByteArray, prefer);
    QFETCH(QString, body);
    QFETCH(int, status);
    QFETCH(QString, expected);
    QFETCH(QByteArray, contentRange);
    QFETCH(QString, namesAfter);

    // The emails can repeat in every row because init gives each row an empty server.
    const QByteArray a = signUp("a@example.com")["access_token"].toString().toUtf8();
    const QByteArray b = signUp("b@example.com")["access_token"].toString().toUtf8();
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    // Inserts one preset as the token's user. With return=representation and select=id, the reply
    // is an array holding the new row, whose id is returned.
    auto insert = [&](const QByteArray &token, const QByteArray &row) {
        const HttpReply reply = send(*m_network, m_server->port, "POST", "/rest/v1/velmorax_presets?select=id", token,
                                     {{"Prefer", "return=representation"}}, row);
        return QJsonDocument::fromJson(reply.body).array().first()["id"].toString();
    };
    // a1 is the id that {a1} and {A1} stand for.
    const QString a1 = insert(a, R"({"name":"solo","settings":{"k":1}})");
    QVERIFY(!insert(a, R"({"name":"two words","settings":{},"is_favorite":true})").isEmpty());
    QVERIFY(!insert(a, R"({"name":"pair","settings":{}})").isEmpty());
    const QString b1 = insert(b, R"({"name":"b's own","settings":{}})");
    QVERIFY(!a1.isEmpty() && !b1.isEmpty());
    // Applied to the target, the body and the expected reply alike, so placeholders work in all
    // three.
    auto fill = [&](QString text) {
        return text.replace("{a1}", a1).replace("{A1}", a1.toUpper()).replace("{b1}", b1);
    };

    // "test-key" is the publishable key, and caller "" sends no token at all.
    const QByteArray token = caller == "a" ? a : caller == "b" ? b : caller == "anon" ? QByteArray("test-key") : QByteArray();
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!accept.isEmpty())
        headers.append({"Accept", accept});
    if (!prefer.isEmpty())
        headers.append({"Prefer", prefer});
    const HttpReply reply = send(*m_network, m_server->port, method, fill(target), token, headers, fill(body).toUtf8());
    QCOMPARE(reply.status, status);
    // "" requires an empty body, as for a 204. "*" skips the body check, but the status and, for
    // refusals, the error shape are still checked.
    if (expected == "")
        QVERIFY2(reply.body.isEmpty(), reply.body.constData());
    else if (expected != "*")
        QCOMPARE(json(reply.body), json(fill(expected).toUtf8()));
    if (status >= 400) {
        // Every refusal has the hosted error shape.
        const QJsonObject error = json(reply.body).toObject();
        for (const char *key : {"code", "details", "hint", "message"})
            QVERIFY2(error.contains(key), reply.body.constData());
    }
    if (!contentRange.isEmpty())
        QCOMPARE(reply.header("Content-Range"), contentRange);
    // Only a successful single-object reply must carry the object media type; the 406 refusals are
    // error bodies.
    if (accept == "application/vnd.pgrst.object+json" && status == 200)
        QVERIFY(reply.header("Content-Type").startsWith("application/vnd.pgrst.object+json"));

    // Lists the owner's preset names in name order, joined by commas, giving "" when there are
    // none.
    auto names = [&](const QByteArray &owner) {
        const HttpReply list = send(*m_network, m_server->port, "GET", "/rest/v1/velmorax_presets?select=name&order=name",
                                    owner);
        QStringList all;
        for (const QJsonValue &row : QJsonDocument::fromJson(list.body).array())
            all << row["name"].toString();
        return all.join(',');
    };
    // Forms "A-names|B-names", for example "pair,solo,two words|b's own" when nothing changed.
    const QString after = names(a) + "|" + names(b);
    QCOMPARE(after, namesAfter == "-" ? QString("pair,solo,two words|b's own") : namesAfter);
}

// The `data` object given at sign-up must come back as `user_metadata`, both in the session and
// from /auth/v1/user. `app_metadata` records email as the provider. The user endpoint must then
// refuse the publishable key and a malformed token, and sign-in must refuse a wrong password, each
// with its own error code.
void TestAccountServerForms::currentUser()
{
    const QJsonObject session = signUp("meta@example.com", R"(,"data":{"display":"Ada"})");
    const QByteArray token = session["access_token"].toString().toUtf8();
    QCOMPARE(session["user"]["user_metadata"]["display"].toString(), QString("Ada"));
    QCOMPARE(session["user"]["app_metadata"]["provider"].toString(), QString("email"));

    const HttpReply user = send(*m_network, m_server->port, "GET", "/auth/v1/user", token);
    QCOMPARE(user.status, 200);
    const QJsonObject object = QJsonDocument::fromJson(user.body).object();
    QCOMPARE(object["id"].toString(), session["user"]["id"].toString());
    QCOMPARE(object["email"].toString(), QString("meta@example.com"));
    QCOMPARE(object["user_metadata"].toObject(), QJsonObject({{"display", "Ada"}}));
    QCOMPARE(object["app_metadata"]["providers"].toArray(), QJsonArray({"email"}));

    // Without a user's token; with a forged one; with a wrong password.
    const HttpReply anonymous = send(*m_network, m_server->port, "GET", "/auth/v1/user", "test-key");
    QCOMPARE(anonymous.status, 401);
    QCOMPARE(QJsonDocument::fromJson(anonymous.body).object()["error_code"].toString(), QString("no_authorization"));
    // "a.b.c" has the three-part token form but no valid content, and it is refused with 403
    // rather than 401.
    const HttpReply forged = send(*m_network, m_server->port, "GET", "/auth/v1/user", "a.b.c");
    QCOMPARE(forged.status, 403);
    QCOMPARE(QJsonDocument::fromJson(forged.body).object()["error_code"].toString(), QString("bad_jwt"));
    const HttpReply wrong = send(*m_network, m_server->port, "POST", "/auth/v1/token?grant_type=password", {}, {},
                                 R"({"email":"meta@example.com","password":"wrong-one"})");
    QCOMPARE(wrong.status, 400);
    const QJsonObject error = QJsonDocument::fromJson(wrong.body).object();
    QCOMPARE(error["error_code"].toString(), QString("invalid_credentials"));
    QCOMPARE(error["error_description"].toString(), QString("Invalid login credentials"));
}

void TestAccountServerForms::signOutScopes_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("ownWorks");   // the session that signs out
    QTest::addColumn<bool>("otherWorks"); // another session of the same user
    // With no scope, signing out ends every session of the user, as "global" does.
    QTest::newRow("no scope: every session") << "" << 204 << false << false;
    QTest::newRow("global") << "?scope=global" << 204 << false << false;
    QTest::newRow("local") << "?scope=local" << 204 << false << true;
    QTest::newRow("others") << "?scope=others" << 204 << true << false;
    // An unknown scope is refused before anything is ended, so both sessions keep working.
    QTest::newRow("unknown scope") << "?scope=everything" << 400 << true << true;
}

void TestAccountServerForms::signOutScopes()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(bool, ownWorks);
    QFETCH(bool, otherWorks);
    // Only the two later sign-ins are used; the session from sign-up is left alone.
    signUp("s@example.com");
    const QByteArray own = signIn("s@example.com");
    const QByteArray other = signIn("s@example.com");
    const QByteArray stranger = signUp("t@example.com")["access_token"].toString().toUtf8();
    QVERIFY(!own.isEmpty() && !other.isEmpty() && !stranger.isEmpty());
    QCOMPARE(send(*m_network, m_server->port, "POST", "/auth/v1/logout" + query, own).status, status);
    // A token counts as working only when the read returns 200. Because a request with no token
    // also gets 200, a signed-out token must be refused rather than treated as anonymous.
    auto works = [&](const QByteArray &token) {
        return send(*m_network, m_server->port, "GET", "/rest/v1/velmorax_presets?select=id", token).status == 200;
    };
    QCOMPARE(works(own), ownWorks);
    QCOMPARE(works(other), otherWorks);
    QVERIFY(works(stranger)); // other users are never signed out
}

// Runs the tests with a non-GUI application, whose event loop drives both the network manager and
// the loopback server. The moc include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestAccountServerForms)
#include "tst_accountserverforms.moc"
