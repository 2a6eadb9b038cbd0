// The keychain layer against a real Secret Service: a private D-Bus session
// with its own gnome-keyring-daemon (unlocked, without a default collection,
// or asking on a display of the test's own for a new keyring's password
// through gcr's prompter), never the user's keyring; and against a Secret Service on a
// private bus that takes every call and answers none or refuses it. The test starts itself again inside dbus-run-session; that child does
// the keyring work and reports through its exit code.
#include "BackendFixture.h"
#include "LoopbackAccountServer.h"
#include "platform/SecretServiceKeychain.h"
#include "support/KeyringSession.h"
#include "support/OwnDesktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QLoggingCategory>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <csignal>

using namespace accounttest;

namespace {

constexpr int childCannotReachKeyring = testsupport::KeyringSession::keyringUnavailable;
const char childVariable[] = "VELMORAX_SECRET_SERVICE_CHILD";

#define CHILD_CHECK(condition)                                                      \
    do {                                                                            \
        if (!(condition)) {                                                         \
            std::fprintf(stderr, "check failed (line %d): %s\n", __LINE__, #condition); \
            return 1;                                                               \
        }                                                                           \
    } while (false)

bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(5);
    return condition();
}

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
        // The keyring answers on a later turn: the session arrives then.
        VelmoraxBackend backend({&info, &environment, &keychain, defaults.settings(), nullptr, nullptr});
        CHILD_CHECK(waitUntil([&] { return backend.isSignedIn(); }));
    }
    // Calls reach the keyring in order: the move's write comes first.
    CHILD_CHECK(keychain.load(service, account) == std::optional(first));
    CHILD_CHECK(!defaults.reopen()->contains(VelmoraxBackend::sessionStorageKey));
    {
        VelmoraxBackend restarted({&info, &environment, &keychain, defaults.settings(), nullptr, nullptr});
        CHILD_CHECK(waitUntil([&] { return restarted.session().has_value(); }));
        CHILD_CHECK(restarted.session()->accessToken == "a1");
    }

    // A keychain made to start later keeps a read queued until start().
    const auto startsLater = [] {
        return std::make_unique<SecretServiceKeychain>(SecretServiceKeychain::defaultWriteLimitMs,
                                                       SecretServiceKeychain::defaultPromptLimitMs,
                                                       SecretServiceKeychain::Start::onStart);
    };
    {
        auto later = startsLater();
        QObject context;
        std::optional<std::optional<QByteArray>> answer;
        later->loadLater(service, account, &context, [&](std::optional<QByteArray> data) { answer = data; });
        QTest::qWait(100);
        CHILD_CHECK(!answer && !later->isStarted());
        later->start();
        CHILD_CHECK(waitUntil([&] { return answer.has_value(); }));
        CHILD_CHECK(*answer == std::optional(first));
    }
    {
        // Once a read has answered, its time limit is gone: nothing is left
        // to wake an idle program when the limit would have passed.
        constexpr int limitMs = 1500;
        SecretServiceKeychain limited(SecretServiceKeychain::defaultWriteLimitMs, limitMs);
        QObject context;
        std::optional<std::optional<QByteArray>> answer;
        QElapsedTimer since;
        since.start();
        limited.loadLater(service, account, &context, [&](std::optional<QByteArray> data) { answer = data; });
        CHILD_CHECK(waitUntil([&] { return answer.has_value(); }, limitMs));
        CHILD_CHECK(*answer == std::optional(first));
        struct TimerCounter : QObject
        {
            int fired = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                fired += event->type() == QEvent::Timer ? 1 : 0;
                return false;
            }
        } timers;
        QCoreApplication::instance()->installEventFilter(&timers);
        QTest::qWait(int(std::max<qint64>(0, limitMs + 300 - since.elapsed())));
        QCoreApplication::instance()->removeEventFilter(&timers);
        CHILD_CHECK(timers.fired == 0);
    }
    // A waiting call starts it on its own.
    CHILD_CHECK(startsLater()->load(service, account) == std::optional(first));
    {
        // Never started, with a read queued: it ends at once.
        QElapsedTimer ending;
        QObject context;
        bool answered = false;
        auto never = startsLater();
        never->loadLater(service, account, &context, [&](std::optional<QByteArray>) { answered = true; });
        ending.start();
        never.reset();
        // Not held for a write's limit (room left for a busy machine).
        CHILD_CHECK(ending.elapsed() < SecretServiceKeychain::defaultWriteLimitMs / 2);
        QTest::qWait(50);
        CHILD_CHECK(!answered);
    }
    keychain.remove(service, account);
    return 0;
}

// A Secret Service that takes every call and never answers, as a keyring
// behind an unanswered unlock prompt, or a hung one, looks from here; or,
// refusing, one that answers every call with an error.
class SilentSecretService : public QDBusVirtualObject
{
public:
    explicit SilentSecretService(bool refusing) : m_refusing(refusing) {}
    QString introspect(const QString &) const override { return QString(); }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        ++calls;
        if (m_refusing)
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                                     QStringLiteral("the keyring refused the call")));
        return true; // handled: no reply unless refusing
    }
    std::atomic<int> calls = 0;

private:
    bool m_refusing;
};

constexpr int silentWriteLimitMs = 3000;

// The loopback account server, and what a backend needs to sign up on it.
struct AccountProject
{
    AccountProject()
    {
        environment.setValue("VELMORAX_SUPABASE_URL", server.url());
        environment.setValue("VELMORAX_SUPABASE_PUBLISHABLE_KEY", "test-key");
    }
    VelmoraxBackend::Dependencies dependencies(Keychain *keychain)
    {
        return {&info, &environment, keychain, defaults.settings(), nullptr, nullptr};
    }

    LoopbackAccountServer server;
    StaticBundleInfo info;
    StaticEnvironment environment;
    testsupport::TempSettings defaults;
};

// The keychain's log lines of one run: warnings and above, and the info
// lines (switched on for the run).
struct KeychainLog
{
    KeychainLog()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("velmorax.keychain.info=true"));
        current = this;
        previous = qInstallMessageHandler(&KeychainLog::handle);
    }
    ~KeychainLog()
    {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (!current)
            return;
        if (qstrcmp(context.category, "velmorax.keychain") == 0)
            (type == QtInfoMsg || type == QtDebugMsg ? current->notes : current->warnings).append(message);
        current->previous(type, context, message);
    }

    QStringList warnings;
    QStringList notes;
    QtMessageHandler previous = nullptr;
    static inline KeychainLog *current = nullptr;
};

// Signs up against the loopback account server while the keyring is silent
// (or refuses): the event loop keeps turning (a 20 ms timer never waits much
// longer), the user is signed in, and past the limit (or on the refusal)
// the status says the session lasts for this run.
int runSilentChild(bool refusing)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    CHILD_CHECK(bus.isConnected());
    SilentSecretService secrets(refusing);
    CHILD_CHECK(bus.registerVirtualObject("/", &secrets, QDBusConnection::SubPath));
    CHILD_CHECK(bus.registerService("org.freedesktop.secrets"));

    AccountProject project;
    CHILD_CHECK(project.server.opened && project.server.port != 0);
    SecretServiceKeychain keychain(silentWriteLimitMs, silentWriteLimitMs);

    QElapsedTimer clock;
    clock.start();
    qint64 lastBeat = 0;
    qint64 longestGap = 0;
    QTimer beat;
    beat.setInterval(20);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - lastBeat);
        lastBeat = now;
    });
    beat.start();

    KeychainLog log;
    VelmoraxBackend backend(project.dependencies(&keychain));
    CHILD_CHECK(!backend.isSignedIn());
    backend.setAuthEmail("silent@example.com");
    backend.setAuthPassword("correct horse");
    bool signedUp = false;
    backend.signUp([&] { signedUp = true; });
    CHILD_CHECK(waitUntil([&] { return signedUp; }));
    CHILD_CHECK(backend.isSignedIn());
    CHILD_CHECK(waitUntil([&] { return backend.status().contains(VelmoraxBackend::keychainNotKeptNote()); },
                          silentWriteLimitMs * 4));
    std::fprintf(stderr, "status: %s; longest pause of the loop: %lld ms\n", qPrintable(backend.status()),
                 static_cast<long long>(longestGap));
    CHILD_CHECK(backend.status().startsWith("Signed up and signed in."));
    CHILD_CHECK(backend.isSignedIn());
    CHILD_CHECK(secrets.calls > 0);
    // Far below the limit: nothing waited for the keyring.
    CHILD_CHECK(longestGap < silentWriteLimitMs / 2);
    // A keyring that hangs or fails is a fault worth a warning, once: the
    // end of a call given up is not a second one.
    CHILD_CHECK(!log.warnings.isEmpty());
    CHILD_CHECK(!log.warnings.join('\n').contains("cancelled"));
    return 0;
}

// Signs up while the session's keyring has no default collection (the state
// scripts/run meets on a bare session bus): signed in for this run, the
// status says so, and the terminal gets no warning for it, only an info line
// of the keychain's; no collection is made in the keyring's files.
int runNoCollectionChild()
{
    AccountProject project;
    CHILD_CHECK(project.server.opened && project.server.port != 0);
    SecretServiceKeychain keychain;

    KeychainLog log;
    VelmoraxBackend backend(project.dependencies(&keychain));
    backend.setAuthEmail("nokeyring@example.com");
    backend.setAuthPassword("correct horse");
    bool signedUp = false;
    backend.signUp([&] { signedUp = true; });
    CHILD_CHECK(waitUntil([&] { return signedUp; }));
    CHILD_CHECK(backend.isSignedIn());
    CHILD_CHECK(waitUntil([&] { return backend.status().contains(VelmoraxBackend::keychainNotKeptNote()); }));
    std::fprintf(stderr, "status: %s\n", qPrintable(backend.status()));
    CHILD_CHECK(log.warnings.isEmpty());
    CHILD_CHECK(log.notes.size() == 1 && log.notes.first().contains("no default collection"));
    const QDir keyrings(qEnvironmentVariable("XDG_DATA_HOME") + "/keyrings");
    CHILD_CHECK(keyrings.entryList({"*.keyring"}, QDir::Files).isEmpty());
    return 0;
}

// The keyring's question for a new keyring, on the display: gcr's prompter
// window, visible.
bool keyringAsks()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--class", "gcr-prompter"});
    search.waitForFinished(5000);
    return search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
}

void xdotool(const QStringList &arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

// Starts with a session kept in a keyring that is locked: the lookup asks
// the user for the keyring's password, for as long as they take, and the
// user is signed in once they give it.
int runAskingAgainChild()
{
    AccountProject project;
    SecretServiceKeychain keychain;
    KeychainLog log;
    VelmoraxBackend backend(project.dependencies(&keychain));
    if (!waitUntil(keyringAsks, 20000)) {
        std::fprintf(stderr, "the locked keyring asked nothing: the session was not looked up in it\n");
        return 1;
    }
    QTest::qWait(SecretServiceKeychain::defaultWriteLimitMs + 1500);
    CHILD_CHECK(!backend.isSignedIn());
    xdotool({"type", "--delay", "20", "new-keyring-pw"});
    xdotool({"key", "Return"});
    CHILD_CHECK(waitUntil([&] { return backend.isSignedIn(); }));
    CHILD_CHECK(backend.accountLabel() == QLatin1String("asked@example.com"));
    CHILD_CHECK(log.warnings.isEmpty());
    return 0;
}

// Signs up on a desktop whose keyring has no login keyring, so that keeping
// the session makes the keyring ask its user for a new keyring's password;
// then the user (`answer`) chooses one after a while, dismisses the
// question, signs out or quits while it is asked.
int runAskingChild(const QString &answer)
{
    AccountProject project;
    CHILD_CHECK(project.server.opened && project.server.port != 0);
    auto keychain = std::make_unique<SecretServiceKeychain>();
    const VelmoraxSessionStorage storage(*keychain);

    KeychainLog log;
    auto backend = std::make_unique<VelmoraxBackend>(project.dependencies(keychain.get()));
    backend->setAuthEmail("asked@example.com");
    backend->setAuthPassword("correct horse");
    bool signedUp = false;
    backend->signUp([&] { signedUp = true; });
    CHILD_CHECK(waitUntil([&] { return signedUp; }));
    CHILD_CHECK(backend->isSignedIn());
    if (!waitUntil(keyringAsks, 20000)) {
        std::fprintf(stderr, "the keyring asked nothing on the display (no prompter here?)\n");
        return childCannotReachKeyring;
    }
    const QString note = VelmoraxBackend::keychainNotKeptNote();

    if (answer == QLatin1String("chooses a password")) {
        // A person reads the question and types: longer than a keyring
        // takes to answer a plain store.
        QTest::qWait(SecretServiceKeychain::defaultWriteLimitMs + 1500);
        CHILD_CHECK(keyringAsks());
        xdotool({"type", "--delay", "20", "new-keyring-pw"});
        xdotool({"key", "Tab"});
        xdotool({"type", "--delay", "20", "new-keyring-pw"});
        xdotool({"key", "Return"});
        CHILD_CHECK(waitUntil([] { return !keyringAsks(); }));
        const std::optional<QByteArray> kept = keychain->load(storage.service, storage.account);
        CHILD_CHECK(kept && kept->contains("asked@example.com"));
        QTest::qWait(200);
        CHILD_CHECK(!backend->status().contains(note));

        // The keyring ends with the desktop session; the next one starts it
        // with the keyring locked, as a login that does not unlock it does.
        // The next start of the program asks for its password, and the
        // session is back once the user gives it.
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        const QDBusReply<uint> daemon = bus->servicePid("org.freedesktop.secrets");
        CHILD_CHECK(daemon.isValid() && daemon.value() > 0);
        ::kill(pid_t(daemon.value()), SIGTERM);
        CHILD_CHECK(waitUntil([&] { return !bus->isServiceRegistered("org.freedesktop.secrets").value(); }));
        QProcessEnvironment next = QProcessEnvironment::systemEnvironment();
        next.insert(childVariable, "asks-again");
        QProcess restarted;
        restarted.setProcessEnvironment(next);
        restarted.setProcessChannelMode(QProcess::ForwardedChannels);
        restarted.start(QCoreApplication::applicationFilePath(), {});
        CHILD_CHECK(restarted.waitForFinished(40000));
        CHILD_CHECK(restarted.exitStatus() == QProcess::NormalExit && restarted.exitCode() == 0);
    } else if (answer == QLatin1String("dismisses it")) {
        xdotool({"key", "Escape"});
        CHILD_CHECK(waitUntil([] { return !keyringAsks(); }));
        CHILD_CHECK(waitUntil([&] { return backend->status().contains(note); }));
        CHILD_CHECK(backend->isSignedIn());
        CHILD_CHECK(!keychain->load(storage.service, storage.account));
    } else if (answer == QLatin1String("signs out")) {
        bool signedOut = false;
        backend->signOut([&] { signedOut = true; });
        CHILD_CHECK(waitUntil([&] { return signedOut; }));
        // The store gave way to the removal, and took its question along.
        CHILD_CHECK(waitUntil([] { return !keyringAsks(); }, 5000));
        CHILD_CHECK(!keychain->load(storage.service, storage.account));
        QTest::qWait(200);
        CHILD_CHECK(!backend->status().contains(note));
    } else if (answer == QLatin1String("quits")) {
        QElapsedTimer quitting;
        quitting.start();
        backend.reset();
        keychain.reset();
        std::fprintf(stderr, "quit in %lld ms\n", static_cast<long long>(quitting.elapsed()));
        // Not held for the question's limit, nor a write's (room left for a
        // busy machine).
        CHILD_CHECK(quitting.elapsed() < SecretServiceKeychain::defaultWriteLimitMs / 2);
        CHILD_CHECK(waitUntil([] { return !keyringAsks(); }, 5000));
    }
    std::fprintf(stderr, "status: %s\n", backend ? qPrintable(backend->status()) : "(quit)");
    // Whatever the user did is theirs to do: nothing for the terminal.
    CHILD_CHECK(log.warnings.isEmpty());
    return 0;
}

} // namespace

class TestSecretService : public QObject
{
    Q_OBJECT

private slots:
    void keychainOnRealSecretService();
    void signInWhileTheKeyringDoesNotKeepTheSession_data();
    void signInWhileTheKeyringDoesNotKeepTheSession();
    void signInWithoutADefaultCollectionWarnsNothing();
    void keyringAsksForANewKeyring_data();
    void keyringAsksForANewKeyring();

private:
    // Runs this program as the child `variables` name inside a private
    // session with a keyring of its own; skips where none can be started.
    static void runInKeyringSession(const QProcessEnvironment &variables,
                                    testsupport::KeyringSession::Keyring keyring);
};

void TestSecretService::runInKeyringSession(const QProcessEnvironment &variables,
                                            testsupport::KeyringSession::Keyring keyring)
{
    if (const QString missing = testsupport::KeyringSession::missingTools(); !missing.isEmpty())
        QSKIP(qPrintable("needs " + missing + " (scripts/install-deps installs them)"));
    const testsupport::KeyringSession::Run run
        = testsupport::KeyringSession::run(QCoreApplication::applicationFilePath(), {}, variables, 60000, keyring);
    QVERIFY2(run.finished, "the keyring session did not finish within 60 s");
    if (run.keyringUnavailable())
        QSKIP(qPrintable("no usable Secret Service could be started here: " + QString::fromLocal8Bit(run.output).trimmed()));
    qInfo("%s", run.output.constData());
    QVERIFY2(run.succeeded(), run.output.constData());
}

void TestSecretService::signInWhileTheKeyringDoesNotKeepTheSession_data()
{
    QTest::addColumn<QString>("keyring");
    QTest::newRow("never answers") << QStringLiteral("silent");
    QTest::newRow("refuses the item") << QStringLiteral("refusing");
}

void TestSecretService::signInWhileTheKeyringDoesNotKeepTheSession()
{
    QFETCH(QString, keyring);
    const QString runSession = QStandardPaths::findExecutable("dbus-run-session");
    if (runSession.isEmpty())
        QSKIP("needs dbus-run-session (scripts/install-deps installs it)");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert(childVariable, keyring);
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(runSession, {"--", QCoreApplication::applicationFilePath()});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        QFAIL("the session with the keyring stand-in did not finish within 60 s");
    }
    const QByteArray output = child.readAll();
    qInfo("%s", output.constData());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
}

void TestSecretService::keychainOnRealSecretService()
{
    QProcessEnvironment variables;
    variables.insert(childVariable, "1");
    runInKeyringSession(variables, testsupport::KeyringSession::Keyring::unlockedLogin);
}

void TestSecretService::signInWithoutADefaultCollectionWarnsNothing()
{
    QProcessEnvironment variables;
    variables.insert(childVariable, "no-collection");
    runInKeyringSession(variables, testsupport::KeyringSession::Keyring::noDefaultCollection);
}

void TestSecretService::keyringAsksForANewKeyring_data()
{
    QTest::addColumn<QString>("answer");
    for (const char *answer : {"chooses a password", "dismisses it", "signs out", "quits"})
        QTest::newRow(answer) << QString::fromLatin1(answer);
}

void TestSecretService::keyringAsksForANewKeyring()
{
    QFETCH(QString, answer);
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        QSKIP("needs xdotool (scripts/install-deps installs it)");
    // The prompter takes the keyboard while it asks: a desktop of this
    // test's own keeps that from the suites running beside it.
    QString why;
    const std::unique_ptr<testsupport::OwnDesktop> desktop
        = testsupport::OwnDesktop::start({testsupport::OwnDesktop::Manager::openbox}, &why);
    if (!desktop)
        QSKIP(qPrintable("no desktop of its own: " + why));
    QProcessEnvironment variables;
    variables.insert(childVariable, "asks:" + answer);
    variables.insert("DISPLAY", desktop->display());
    runInKeyringSession(variables, testsupport::KeyringSession::Keyring::asksForNewKeyring);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariable(childVariable) == QLatin1String("silent"))
        return runSilentChild(false);
    if (qEnvironmentVariable(childVariable) == QLatin1String("refusing"))
        return runSilentChild(true);
    if (qEnvironmentVariable(childVariable) == QLatin1String("no-collection"))
        return runNoCollectionChild();
    if (qEnvironmentVariable(childVariable) == QLatin1String("asks-again"))
        return runAskingAgainChild();
    if (const QString child = qEnvironmentVariable(childVariable); child.startsWith(QLatin1String("asks:")))
        return runAskingChild(child.mid(5));
    if (qEnvironmentVariableIsSet(childVariable))
        return runChild();
    TestSecretService test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secretservice.moc"
