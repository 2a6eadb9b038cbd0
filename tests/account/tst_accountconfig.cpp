// Where the client finds its project and key, and how the session is kept
// between runs (keychain item, legacy defaults copy).
#include "BackendFixture.h"
#include "account/VelmoraxSupabaseConfig.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

using namespace accounttest;

namespace {

// The keychain item the backend keeps its session in, the same pair BackendFixture uses.
const QString service = "com.velmorax.auth";
const QString account = "supabase-session";

} // namespace

class TestAccountConfig : public QObject
{
    Q_OBJECT

private slots:
    void projectURL_data();
    void projectURL();
    void publishableKey_data();
    void publishableKey();
    void installedInfoHasBuiltInValues();

    void restoresFromKeychain();
    void movesLegacyCopyIntoKeychain();
    void legacyCopyMustBeData_data();
    void legacyCopyMustBeData();
    void keychainWinsOverLegacyCopy();
    void undecodableCopiesAreLeftAlone();
    void unusableKeychain_data();
    void unusableKeychain();
    void newSessionReplacesItemAndDropsLegacyCopy();
};

void TestAccountConfig::projectURL_data()
{
    QTest::addColumn<QVariant>("info");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("expected");
    // An invalid QVariant means no top-level key is set at all, unlike the empty string in the
    // second row.
    const QVariant none;
    // The top-level info key comes first, then the environment, then the built-in defaults. An
    // info value that is empty, relative or not a string is passed over.
    QTest::newRow("info wins") << QVariant("https://info.example") << "http://127.0.0.1:9" << "https://info.example";
    QTest::newRow("empty info, environment") << QVariant("") << "http://127.0.0.1:9" << "http://127.0.0.1:9";
    QTest::newRow("relative info skipped") << QVariant("not a url") << "http://127.0.0.1:9" << "http://127.0.0.1:9";
    QTest::newRow("numeric info skipped") << QVariant(42) << "http://127.0.0.1:9" << "http://127.0.0.1:9";
    QTest::newRow("built-in") << none << "" << "http://127.0.0.1:54329";
    // "::" from the environment is not taken either, so the built-in URL is used.
    QTest::newRow("bad environment, built-in") << none << "::" << "http://127.0.0.1:54329";
}

void TestAccountConfig::projectURL()
{
    QFETCH(QVariant, info);
    QFETCH(QString, environment);
    QFETCH(QString, expected);
    StaticBundleInfo bundle;
    // The built-in values sit in a nested map of their own, apart from the top-level keys.
    bundle.setValue("VelmoraxBuiltInDefaults", QVariantMap{{"VelmoraxSupabaseURL", "http://127.0.0.1:54329"},
                                                           {"VelmoraxSupabasePublishableKey", "built-in"}});
    if (info.isValid())
        bundle.setValue("VelmoraxSupabaseURL", info);
    StaticEnvironment env;
    env.setValue("VELMORAX_SUPABASE_URL", environment);
    QCOMPARE(VelmoraxSupabaseConfig::projectURL(bundle, env).toString(), expected);
}

void TestAccountConfig::publishableKey_data()
{
    QTest::addColumn<QVariant>("info");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("builtIn");
    QTest::addColumn<QString>("expected");
    QTest::newRow("info wins") << QVariant("info-key") << "env-key" << "built-in" << "info-key";
    QTest::newRow("numeric info skipped") << QVariant(7) << "env-key" << "built-in" << "env-key";
    // Whitespace is not trimmed: a key of three spaces is returned as it is and counts as
    // configured.
    QTest::newRow("spaces count as a key") << QVariant() << "   " << "built-in" << "   ";
    QTest::newRow("built-in") << QVariant("") << "" << "built-in" << "built-in";
    // With no key anywhere the result is empty, and isConfigured is false in that case.
    QTest::newRow("nothing anywhere") << QVariant() << "" << "" << "";
}

void TestAccountConfig::publishableKey()
{
    QFETCH(QVariant, info);
    QFETCH(QString, environment);
    QFETCH(QString, builtIn);
    QFETCH(QString, expected);
    StaticBundleInfo bundle;
    bundle.setValue("VelmoraxBuiltInDefaults", QVariantMap{{"VelmoraxSupabasePublishableKey", builtIn}});
    if (info.isValid())
        bundle.setValue("VelmoraxSupabasePublishableKey", info);
    StaticEnvironment env;
    env.setValue("VELMORAX_SUPABASE_PUBLISHABLE_KEY", environment);
    QCOMPARE(VelmoraxSupabaseConfig::publishableKey(bundle, env), expected);
    // In every row, isConfigured follows whether the key found is non-empty.
    QCOMPARE(VelmoraxSupabaseConfig::isConfigured(bundle, env), !expected.isEmpty());
}

void TestAccountConfig::installedInfoHasBuiltInValues()
{
    // The built program's Info.json: the built-in values sit apart from the
    // top-level keys, which stay free for an installation to pin its project.
    JsonBundleInfo info(testsupport::runtimeDir() + "/Info.json");
    StaticEnvironment env;
    // No top-level URL is set, so the project URL must come from the built-in values, with an
    // empty environment behind them.
    QVERIFY(!info.value("VelmoraxSupabaseURL").isValid());
    QVERIFY(VelmoraxSupabaseConfig::isAcceptableURL(VelmoraxSupabaseConfig::projectURL(info, env)));
    QVERIFY(VelmoraxSupabaseConfig::isConfigured(info, env));
}

void TestAccountConfig::restoresFromKeychain()
{
    BackendFixture f("http://127.0.0.1:9");
    // This session expired a day (86400 s) ago.
    const auto stored = session("at", QDateTime::currentDateTimeUtc().addSecs(-86400));
    f.storeSession(stored);
    VelmoraxBackend &backend = f.make();
    // Long expired, still signed in until an operation refreshes it.
    QVERIFY(backend.isSignedIn());
    QCOMPARE(*backend.session(), stored);
    QCOMPARE(backend.status(), QString());
    // Restoring reads the item but never writes it back.
    QCOMPARE(f.keychain.saves, 0);
}

void TestAccountConfig::movesLegacyCopyIntoKeychain()
{
    BackendFixture f("http://127.0.0.1:9");
    // The legacy copy is stored as a QByteArray under sessionStorageKey in the settings.
    const QByteArray legacy = R"({"access_token":"legacy","expires_at":757382400,"user":{"id":"u1","email":"a@b.c"}})";
    f.defaults.settings()->setValue(VelmoraxBackend::sessionStorageKey, legacy);
    VelmoraxBackend &backend = f.make();
    QCOMPARE(backend.session()->accessToken, QString("legacy"));
    // The item receives the legacy bytes unchanged, not a re-encoded session.
    QCOMPARE(f.storedSession(), std::optional(legacy)); // exactly the legacy bytes
    QVERIFY(!f.defaults.reopen()->contains(VelmoraxBackend::sessionStorageKey));
}

void TestAccountConfig::legacyCopyMustBeData_data()
{
    const QByteArray json = R"({"access_token":"legacy","user":{"id":"u1"}})";
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("moved");
    // Only a QByteArray value is moved. The same JSON stored as a QString, or a number, stays in
    // the settings and leaves the backend signed out.
    QTest::newRow("data") << QVariant(json) << true;
    QTest::newRow("the same JSON as text") << QVariant(QString::fromUtf8(json)) << false;
    QTest::newRow("a number") << QVariant(42) << false;
}

void TestAccountConfig::legacyCopyMustBeData()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, moved);
    BackendFixture f("http://127.0.0.1:9");
    f.defaults.settings()->setValue(VelmoraxBackend::sessionStorageKey, stored);
    VelmoraxBackend &backend = f.make();
    QCOMPARE(backend.isSignedIn(), moved);
    QCOMPARE(f.storedSession().has_value(), moved);
    QCOMPARE(f.defaults.reopen()->contains(VelmoraxBackend::sessionStorageKey), !moved);
}

void TestAccountConfig::keychainWinsOverLegacyCopy()
{
    BackendFixture f("http://127.0.0.1:9");
    // The keychain session carries no expiry.
    f.storeSession(session("keychain", std::nullopt));
    f.defaults.settings()->setValue(VelmoraxBackend::sessionStorageKey,
                                    QByteArray(R"({"access_token":"legacy","user":{"id":"u1"}})"));
    VelmoraxBackend &backend = f.make();
    // When the keychain holds a session, the legacy copy is not read at all.
    QCOMPARE(backend.session()->accessToken, QString("keychain"));
    // The legacy copy stays until the next stored session or sign-out.
    QVERIFY(f.defaults.reopen()->contains(VelmoraxBackend::sessionStorageKey));
}

void TestAccountConfig::undecodableCopiesAreLeftAlone()
{
    BackendFixture f("http://127.0.0.1:9");
    // Neither copy decodes: the item is not JSON, and the legacy copy has a number where the
    // access token should be.
    f.keychain.items.insert({service, account}, "not json");
    f.defaults.settings()->setValue(VelmoraxBackend::sessionStorageKey, QByteArray(R"({"access_token":1})"));
    VelmoraxBackend &backend = f.make();
    QVERIFY(!backend.isSignedIn());
    QCOMPARE(f.storedSession(), std::optional(QByteArray("not json")));
    QVERIFY(f.defaults.reopen()->contains(VelmoraxBackend::sessionStorageKey));
    // Nothing is rewritten, so the undecodable bytes stay where they were.
    QCOMPARE(f.keychain.saves, 0);
}

// A keychain that cannot be read or written reports nothing: a failed read is
// no stored session, and the legacy copy is removed after the move whether or
// not the write went through (the session then lasts until the program quits).
void TestAccountConfig::unusableKeychain_data()
{
    QTest::addColumn<bool>("failLoads");
    QTest::addColumn<bool>("failSaves");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("stored");
    // With a failed read, the legacy copy moves in as if there were no item, and the save
    // succeeds.
    QTest::newRow("unreadable item, legacy copy moves") << true << false << true << true;
    // With a failed save, the session lasts only in memory, yet the legacy copy is removed all the
    // same.
    QTest::newRow("unwritable keychain, copy still removed") << false << true << true << false;
    QTest::newRow("neither works") << true << true << true << false;
}

void TestAccountConfig::unusableKeychain()
{
    QFETCH(bool, failLoads);
    QFETCH(bool, failSaves);
    QFETCH(bool, signedIn);
    QFETCH(bool, stored);
    BackendFixture f("http://127.0.0.1:9");
    f.keychain.failLoads = failLoads;
    f.keychain.failSaves = failSaves;
    f.defaults.settings()->setValue(VelmoraxBackend::sessionStorageKey,
                                    QByteArray(R"({"access_token":"legacy","user":{"id":"u1"}})"));
    VelmoraxBackend &backend = f.make();
    QCOMPARE(backend.isSignedIn(), signedIn);
    // No failure is reported to the user in any of these rows.
    QCOMPARE(backend.status(), QString());
    // Exactly one save is attempted in every row, including the rows where it fails.
    QCOMPARE(f.keychain.saves, 1);
    QCOMPARE(f.storedSession().has_value(), stored);
    QVERIFY(!f.defaults.reopen()->contains(VelmoraxBackend::sessionStorageKey));
}

void TestAccountConfig::newSessionReplacesItemAndDropsLegacyCopy()
{
    // A stand-in that answers every sign-in; the item must end up with the
    // new session and the legacy copy must be gone.
    QTcpServer listener;
    // This listens on a free loopback port chosen by the system.
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    QObject::connect(&listener, &QTcpServer::newConnection, &listener, [&listener] {
        QTcpSocket *socket = listener.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            // The server answers once a read contains the blank line that ends the headers. The
            // request body is never looked at.
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            const QByteArray body = R"({"access_token":"fresh","refresh_token":"r2","expires_in":3600,"user":{"id":"u1"}})";
            // Content-Length and Connection: close let the client read the whole body before the
            // socket closes.
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                          + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    });
    BackendFixture f(QStringLiteral("http://127.0.0.1:%1").arg(listener.serverPort()));
    f.storeSession(session("old", std::nullopt));
    // A legacy copy is present so that the test can check that storing a new session removes it.
    f.defaults.settings()->setValue(VelmoraxBackend::sessionStorageKey, QByteArray("{}"));
    VelmoraxBackend &backend = f.make();
    backend.setAuthEmail("a@b.c");
    backend.setAuthPassword("secret");
    // await keeps the event loop running until signIn calls its completion, or for at most 15 s.
    QVERIFY(await([&](auto done) { backend.signIn(done); }));
    const auto stored = VelmoraxAuthSession::fromJson(*f.storedSession());
    QVERIFY(stored);
    QCOMPARE(stored->accessToken, QString("fresh"));
    // The old item is replaced, not kept beside the new one.
    QCOMPARE(f.keychain.items.size(), 1);
    QVERIFY(!f.defaults.reopen()->contains(VelmoraxBackend::sessionStorageKey));
}

// The tests run under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestAccountConfig)
#include "tst_accountconfig.moc"
