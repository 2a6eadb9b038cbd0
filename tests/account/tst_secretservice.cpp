// The keychain layer against a real Secret Service: a private D-Bus session
// with its own unlocked gnome-keyring-daemon, never the user's keyring. The
// test starts itself again inside dbus-run-session; that child does the
// keyring work and reports through its exit code.
#include "BackendFixture.h"
#include "platform/SecretServiceKeychain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using namespace accounttest;

namespace {

constexpr int childCannotReachKeyring = 77;
const char childVariable[] = "VELMORAX_SECRET_SERVICE_CHILD";

#define CHILD_CHECK(condition)                                                      \
    do {                                                                            \
        if (!(condition)) {                                                         \
            std::fprintf(stderr, "check failed (line %d): %s\n", __LINE__, #condition); \
            return 1;                                                               \
        }                                                                           \
    } while (false)

int runChild()
{
    SecretServiceKeychain keychain;
    const QString service = "com.velmorax.auth";
    const QString account = "supabase-session";

    // A first write tells whether the daemon is usable at all.
    keychain.save(service, "probe", "1");
    if (keychain.load(service, "probe") != std::optional<QByteArray>("1"))
        return childCannotReachKeyring;
    keychain.remove(service, "probe");

    CHILD_CHECK(!keychain.load(service, account));
    keychain.remove(service, account); // removing nothing is fine

    const QByteArray first = R"({"access_token":"a1","user":{"id":"u1"}})";
    const QByteArray second = R"({"access_token":"a2","refresh_token":"r2","user":{"id":"u1","email":"é@example.com"}})";
    keychain.save(service, account, first);
    CHILD_CHECK(keychain.load(service, account) == std::optional(first));
    keychain.save(service, account, second); // replaced in place
    CHILD_CHECK(keychain.load(service, account) == std::optional(second));
    CHILD_CHECK(!keychain.load(service, "other-account"));
    CHILD_CHECK(!keychain.load("other.service", account));
    keychain.remove(service, account);
    CHILD_CHECK(!keychain.load(service, account));

    // The legacy defaults copy moves into the real keyring.
    StaticBundleInfo info;
    StaticEnvironment environment;
    testsupport::TempSettings defaults;
    defaults.settings()->setValue(VelmoraxBackend::sessionStorageKey, first);
    {
        VelmoraxBackend backend({&info, &environment, &keychain, defaults.settings(), nullptr, nullptr});
        CHILD_CHECK(backend.isSignedIn());
    }
    CHILD_CHECK(keychain.load(service, account) == std::optional(first));
    CHILD_CHECK(!defaults.reopen()->contains(VelmoraxBackend::sessionStorageKey));
    {
        VelmoraxBackend restarted({&info, &environment, &keychain, defaults.settings(), nullptr, nullptr});
        CHILD_CHECK(restarted.session() && restarted.session()->accessToken == "a1");
    }
    keychain.remove(service, account);
    return 0;
}

} // namespace

class TestSecretService : public QObject
{
    Q_OBJECT

private slots:
    void keychainOnRealSecretService();
};

void TestSecretService::keychainOnRealSecretService()
{
    const QString runSession = QStandardPaths::findExecutable("dbus-run-session");
    const QString daemon = QStandardPaths::findExecutable("gnome-keyring-daemon");
    if (runSession.isEmpty() || daemon.isEmpty())
        QSKIP("needs dbus-run-session and gnome-keyring-daemon (scripts/install-deps installs them)");

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QDir(home.path()).mkpath("data");
    QDir(home.path()).mkpath("runtime");
    QFile::setPermissions(home.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    env.insert(childVariable, "1");
    env.remove("DBUS_SESSION_BUS_ADDRESS");

    // Inside the private session: an unlocked keyring of our own, then us.
    const QString script = QStringLiteral(
        "printf 'velmorax-test' | \"$1\" --unlock --components=secrets --daemonize >/dev/null || exit %1\n"
        "\"$2\"; status=$?\n"
        "exit $status\n").arg(childCannotReachKeyring);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(runSession, {"--", "/bin/sh", "-c", script, "sh", daemon, QCoreApplication::applicationFilePath()});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        QFAIL("the keyring session did not finish within 60 s");
    }
    const QByteArray output = child.readAll();
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == childCannotReachKeyring)
        QSKIP(qPrintable("no usable Secret Service could be started here: " + QString::fromLocal8Bit(output).trimmed()));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(childVariable))
        return runChild();
    TestSecretService test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secretservice.moc"
