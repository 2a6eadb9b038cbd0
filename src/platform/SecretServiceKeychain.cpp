// GLib's headers use "signals" as a name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "platform/SecretServiceKeychain.h"

#include "platform/CryptoLibrary.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <condition_variable>
#include <cstring>
#include <dlfcn.h>
#include <deque>
#include <mutex>
#include <thread>

// Warnings by default; the info line of a keyring without a collection for
// the session shows with QT_LOGGING_RULES="velmorax.keychain.info=true".
Q_LOGGING_CATEGORY(lcKeychain, "velmorax.keychain", QtWarningMsg)

namespace {

// libsecret, and the GIO it brings along, are opened on the keychain's
// thread at its first call: the program does not link them, which keeps
// eight libraries out of its start. Only the declarations of the headers
// are used here.
struct SecretLibrary
{
    decltype(&secret_password_lookup_binary_sync) lookupBinary = nullptr;
    decltype(&secret_password_store_binary_sync) storeBinary = nullptr;
    decltype(&secret_password_clear_sync) clear = nullptr;
    decltype(&secret_value_new) valueNew = nullptr;
    decltype(&secret_value_get) valueGet = nullptr;
    decltype(&secret_value_unref) valueUnref = nullptr;
    decltype(&g_cancellable_new) cancellableNew = nullptr;
    decltype(&g_cancellable_cancel) cancellableCancel = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_error_free) errorFree = nullptr;
    // Optional: without them no error counts as a missing collection or as
    // our own cancel.
    decltype(&g_dbus_error_quark) dbusErrorQuark = nullptr;
    decltype(&secret_error_get_quark) secretErrorQuark = nullptr;
    decltype(&g_io_error_quark) ioErrorQuark = nullptr;
    bool usable = false;
};

template <typename Function>
bool resolve(void *handle, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

const SecretLibrary &secretLibrary()
{
    static const SecretLibrary library = [] {
        SecretLibrary l;
        // libsecret sets libgcrypt up on its first call unless that is done.
        CryptoLibrary::prepare();
        void *handle = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            qCWarning(lcKeychain, "keychain unavailable: %s", dlerror());
            return l;
        }
        l.usable = resolve(handle, "secret_password_lookup_binary_sync", l.lookupBinary)
            && resolve(handle, "secret_password_store_binary_sync", l.storeBinary)
            && resolve(handle, "secret_password_clear_sync", l.clear)
            && resolve(handle, "secret_value_new", l.valueNew) && resolve(handle, "secret_value_get", l.valueGet)
            && resolve(handle, "secret_value_unref", l.valueUnref)
            && resolve(handle, "g_cancellable_new", l.cancellableNew)
            && resolve(handle, "g_cancellable_cancel", l.cancellableCancel)
            && resolve(handle, "g_object_unref", l.objectUnref) && resolve(handle, "g_error_free", l.errorFree);
        if (!l.usable)
            qCWarning(lcKeychain, "keychain unavailable: libsecret lacks a function it should have");
        resolve(handle, "g_dbus_error_quark", l.dbusErrorQuark);
        resolve(handle, "secret_error_get_quark", l.secretErrorQuark);
        resolve(handle, "g_io_error_quark", l.ioErrorQuark);
        return l;
    }();
    return library;
}

const SecretSchema *schema()
{
    static const SecretSchema schema = {
        "com.velmorax.GenericPassword",
        // Items are found by their service and account alone. The schema's
        // name is still written with them, but gnome-keyring cannot match it
        // on a locked keyring's items: a lookup by it would find nothing
        // there, never asking the user to unlock the keyring.
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

void logError(const char *what, GError *error)
{
    if (!error)
        return;
    const SecretLibrary &lib = secretLibrary();
    // A call is cancelled only when its time limit passed, which has been
    // reported as the keyring not answering: its end is not a second fault.
    if (lib.ioErrorQuark && error->domain == lib.ioErrorQuark() && error->code == G_IO_ERROR_CANCELLED)
        qCInfo(lcKeychain, "%s: the call was given up", what);
    else
        // The message names the failure, never the secret.
        qCWarning(lcKeychain, "%s: %s", what, error->message);
    lib.errorFree(error);
}

// Whether a store failed because the keyring has no collection behind the
// "default" alias to keep the item in, as a gnome-keyring that never had a
// login keyring made answers (a private session bus's, or a desktop without
// one): a state the caller handles and reports, not a fault. gnome-keyring
// says "Object does not exist at path …/collection/login" as an unknown
// method; other services say it as an unknown or missing object.
bool isMissingCollection(const GError *error)
{
    const SecretLibrary &lib = secretLibrary();
    if (lib.dbusErrorQuark && error->domain == lib.dbusErrorQuark()) {
        if (error->code == G_DBUS_ERROR_UNKNOWN_OBJECT)
            return true;
        return error->code == G_DBUS_ERROR_UNKNOWN_METHOD && error->message
            && std::strstr(error->message, "Object does not exist") != nullptr;
    }
    return lib.secretErrorQuark && error->domain == lib.secretErrorQuark()
        && error->code == SECRET_ERROR_NO_SUCH_OBJECT;
}

std::optional<QByteArray> lookup(const QByteArray &service, const QByteArray &account, GCancellable *cancellable)
{
    const SecretLibrary &lib = secretLibrary();
    if (!lib.usable)
        return std::nullopt;
    GError *error = nullptr;
    SecretValue *value = lib.lookupBinary(schema(), cancellable, &error, "service", service.constData(), "account",
                                          account.constData(), nullptr);
    logError("keychain lookup failed", error);
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar *bytes = lib.valueGet(value, &length);
    QByteArray result(bytes, static_cast<qsizetype>(length));
    lib.valueUnref(value);
    return result;
}

// True when the keyring took the item.
bool store(const QByteArray &service, const QByteArray &account, const QByteArray &data, GCancellable *cancellable)
{
    const SecretLibrary &lib = secretLibrary();
    if (!lib.usable)
        return false;
    GError *error = nullptr;
    SecretValue *value = lib.valueNew(data.constData(), data.size(), "application/json");
    // Storing under the same attributes replaces the item's data in place.
    const bool stored = lib.storeBinary(schema(), SECRET_COLLECTION_DEFAULT, "Velmorax account session", value,
                                        cancellable, &error, "service", service.constData(), "account",
                                        account.constData(), nullptr);
    lib.valueUnref(value);
    if (error && isMissingCollection(error)) {
        // The message names the keyring's object, never the secret.
        qCInfo(lcKeychain, "keychain keeps no session: the keyring has no default collection (%s)", error->message);
        lib.errorFree(error);
        return false;
    }
    logError("keychain store failed", error);
    return stored;
}

void clear(const QByteArray &service, const QByteArray &account, GCancellable *cancellable)
{
    const SecretLibrary &lib = secretLibrary();
    if (!lib.usable)
        return;
    GError *error = nullptr;
    lib.clear(schema(), cancellable, &error, "service", service.constData(), "account", account.constData(),
              nullptr);
    logError("keychain removal failed", error);
}

} // namespace

// One call waiting for, or in, the worker thread. `done`, `givenUp` and
// `cancellable` are shared between the worker and whoever gives it up.
struct KeychainCall
{
    std::function<void(GCancellable *)> work;
    // On the worker: `started` just before the work, `ended` after it, or
    // in its place when the call was given up before it started (`ran`
    // false).
    std::function<void()> started;
    std::function<void(bool ran)> ended;
    // The item, for a removal to find the stores it supersedes.
    QByteArray item;
    bool isStore = false;
    // Made on the worker when the call starts (the library is opened there).
    GCancellable *cancellable = nullptr;
    std::mutex mutex;
    std::condition_variable endedInTime;
    bool done = false;     // the worker is through with it
    bool givenUp = false;  // its limit passed, or it was superseded or dropped, first

    ~KeychainCall()
    {
        if (cancellable)
            secretLibrary().objectUnref(cancellable);
    }

    // Marks the call given up unless it ended; true when it was given up now.
    // A call under way is cancelled, and with it a question the keyring
    // asked its user for it.
    bool giveUp()
    {
        std::lock_guard lock(mutex);
        if (done || givenUp)
            return false;
        givenUp = true;
        if (cancellable)
            secretLibrary().cancellableCancel(cancellable);
        return true;
    }

    bool wasGivenUp()
    {
        std::lock_guard lock(mutex);
        return givenUp;
    }
};

namespace {

QByteArray itemKey(const QByteArray &service, const QByteArray &account)
{
    return service + '\0' + account;
}

// How a ...Later() call ended, for its caller.
enum class CallEnd { answered, overTime, dropped };

} // namespace

struct SecretServiceKeychain::Worker
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<KeychainCall>> queue;
    std::shared_ptr<KeychainCall> current;
    bool stopping = false;
    std::mutex exitMutex;
    std::condition_variable exited;
    bool hasExited = false;

    void run()
    {
        for (;;) {
            std::shared_ptr<KeychainCall> call;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !queue.empty(); });
                if (queue.empty())
                    break;
                call = queue.front();
                queue.pop_front();
                current = call;
            }
            const SecretLibrary &lib = secretLibrary();
            bool skip = false;
            {
                std::lock_guard lock(call->mutex);
                skip = call->givenUp;
                if (!skip && lib.usable)
                    call->cancellable = lib.cancellableNew();
            }
            if (!skip) {
                if (call->started)
                    call->started();
                call->work(call->cancellable);
            }
            {
                std::lock_guard lock(call->mutex);
                call->done = true;
            }
            call->endedInTime.notify_all();
            if (call->ended)
                call->ended(!skip);
            std::lock_guard lock(mutex);
            current.reset();
        }
        std::lock_guard lock(exitMutex);
        hasExited = true;
        exited.notify_all();
    }

    void post(const std::shared_ptr<KeychainCall> &call)
    {
        {
            std::lock_guard lock(mutex);
            // A removal makes the stores of its item before it moot: the
            // item is gone once it has run, and a store under way may be
            // waiting for its user to answer the keyring's question, which
            // would hold the removal behind it for nothing.
            if (!call->isStore && !call->item.isEmpty()) {
                for (const auto &queued : queue) {
                    if (queued->isStore && queued->item == call->item)
                        queued->giveUp();
                }
                if (current && current->isStore && current->item == call->item)
                    current->giveUp();
            }
            queue.push_back(call);
        }
        wake.notify_one();
    }

    // Waits for the call's end or its limit, whichever comes first; true
    // when it ended in time.
    // `what` names the call for the warning when it is given up.
    static bool wait(KeychainCall &call, int limitMs, const char *what)
    {
        {
            std::unique_lock lock(call.mutex);
            if (call.endedInTime.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return call.done; }))
                return !call.givenUp;
        }
        if (call.giveUp())
            qCWarning(lcKeychain, "keychain %s gave up: the keyring did not answer in time", what);
        return false;
    }

    // Gives the call up when its limit passes, counted from when it starts
    // on the worker, before it ends; `onEnd` runs once on the context's
    // thread with how it ended.
    static void watch(const std::shared_ptr<KeychainCall> &call, int limitMs, QObject *context,
                      std::function<void(CallEnd)> onEnd)
    {
        auto once = std::make_shared<std::function<void(CallEnd)>>(std::move(onEnd));
        // The limit goes with the call's end: a timer left running would wake
        // an idle program for nothing.
        auto *limit = new QTimer(context);
        limit->setSingleShot(true);
        limit->setInterval(limitMs);
        const QPointer<QTimer> limitGuard(limit);
        auto finish = [once, limitGuard](CallEnd end) {
            if (limitGuard) {
                limitGuard->stop();
                limitGuard->deleteLater();
            }
            if (*once) {
                auto f = std::move(*once);
                *once = nullptr;
                f(end);
            }
        };
        QObject::connect(limit, &QTimer::timeout, context, [call, finish] {
            if (call->giveUp())
                finish(CallEnd::overTime);
        });
        // The worker's start and end travel to the context's thread, in that
        // order.
        const QPointer<QObject> guard(context);
        call->started = [guard, limitGuard] {
            if (guard) {
                QMetaObject::invokeMethod(
                    guard.data(), [limitGuard] {
                        if (limitGuard)
                            limitGuard->start();
                    },
                    Qt::QueuedConnection);
            }
        };
        call->ended = [guard, call = std::weak_ptr<KeychainCall>(call), finish](bool ran) {
            if (!guard)
                return;
            const std::shared_ptr<KeychainCall> ending = call.lock();
            const bool dropped = !ran || (ending && ending->wasGivenUp());
            QMetaObject::invokeMethod(
                guard.data(), [finish, dropped] { finish(dropped ? CallEnd::dropped : CallEnd::answered); },
                Qt::QueuedConnection);
        };
    }
};

SecretServiceKeychain::SecretServiceKeychain(int writeLimitMs, int promptLimitMs, Start start)
    : m_worker(std::make_shared<Worker>()), m_writeLimitMs(writeLimitMs), m_promptLimitMs(promptLimitMs)
{
    if (start == Start::now)
        this->start();
}

void SecretServiceKeychain::start()
{
    if (m_started)
        return;
    m_started = true;
    std::thread([worker = m_worker] { worker->run(); }).detach();
}

SecretServiceKeychain::~SecretServiceKeychain()
{
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->stopping = true;
        // What is still queued is given up; the call in progress is
        // cancelled, and with it a question the keyring is asking the user.
        for (const auto &call : m_worker->queue)
            call->giveUp();
        if (m_worker->current)
            m_worker->current->giveUp();
    }
    m_worker->wake.notify_one();
    if (!m_started)
        return;
    // A keyring that ignores the cancel keeps the worker; it ends with the
    // process, holding only its own share of the state.
    std::unique_lock lock(m_worker->exitMutex);
    m_worker->exited.wait_for(lock, std::chrono::seconds(1), [this] { return m_worker->hasExited; });
}

std::optional<QByteArray> SecretServiceKeychain::load(const QString &service, const QString &account)
{
    start();
    auto result = std::make_shared<std::optional<QByteArray>>();
    auto call = std::make_shared<KeychainCall>();
    call->work = [result, s = service.toUtf8(), a = account.toUtf8()](GCancellable *cancellable) {
        *result = lookup(s, a, cancellable);
    };
    m_worker->post(call);
    if (!Worker::wait(*call, m_promptLimitMs, "lookup"))
        return std::nullopt;
    return *result;
}

void SecretServiceKeychain::save(const QString &service, const QString &account, const QByteArray &data)
{
    start();
    auto call = std::make_shared<KeychainCall>();
    call->isStore = true;
    call->item = itemKey(service.toUtf8(), account.toUtf8());
    call->work = [s = service.toUtf8(), a = account.toUtf8(), data](GCancellable *cancellable) {
        store(s, a, data, cancellable);
    };
    m_worker->post(call);
    Worker::wait(*call, m_writeLimitMs, "store");
}

void SecretServiceKeychain::remove(const QString &service, const QString &account)
{
    start();
    auto call = std::make_shared<KeychainCall>();
    call->item = itemKey(service.toUtf8(), account.toUtf8());
    call->work = [s = service.toUtf8(), a = account.toUtf8()](GCancellable *cancellable) {
        clear(s, a, cancellable);
    };
    m_worker->post(call);
    Worker::wait(*call, m_writeLimitMs, "removal");
}

void SecretServiceKeychain::loadLater(const QString &service, const QString &account, QObject *context, Loaded done)
{
    auto result = std::make_shared<std::optional<QByteArray>>();
    auto call = std::make_shared<KeychainCall>();
    call->work = [result, s = service.toUtf8(), a = account.toUtf8()](GCancellable *cancellable) {
        *result = lookup(s, a, cancellable);
    };
    Worker::watch(call, m_promptLimitMs, context, [result, done = std::move(done)](CallEnd end) {
        if (end == CallEnd::overTime)
            qCWarning(lcKeychain, "keychain lookup gave up: the keyring did not answer in time");
        if (done)
            done(end == CallEnd::answered ? *result : std::nullopt);
    });
    m_worker->post(call);
}

void SecretServiceKeychain::saveLater(const QString &service, const QString &account, const QByteArray &data,
                                      QObject *context, Written done)
{
    auto call = std::make_shared<KeychainCall>();
    call->isStore = true;
    call->item = itemKey(service.toUtf8(), account.toUtf8());
    // Set on the worker before the end is posted to the context's thread.
    auto stored = std::make_shared<bool>(false);
    call->work = [stored, s = service.toUtf8(), a = account.toUtf8(), data](GCancellable *cancellable) {
        *stored = store(s, a, data, cancellable);
    };
    Worker::watch(call, m_promptLimitMs, context, [stored, done = std::move(done)](CallEnd end) {
        if (end == CallEnd::overTime)
            qCWarning(lcKeychain, "keychain store gave up: the keyring did not answer in time");
        if (done)
            done(end == CallEnd::answered && *stored);
    });
    m_worker->post(call);
}

void SecretServiceKeychain::removeLater(const QString &service, const QString &account)
{
    auto call = std::make_shared<KeychainCall>();
    call->item = itemKey(service.toUtf8(), account.toUtf8());
    call->work = [s = service.toUtf8(), a = account.toUtf8()](GCancellable *cancellable) {
        clear(s, a, cancellable);
    };
    // Nobody waits for a removal; its limit, from when it reaches the
    // keyring, only keeps a hung keyring from holding the calls behind it.
    const std::weak_ptr<KeychainCall> weak = call;
    call->started = [weak, limitMs = m_writeLimitMs] {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app, [weak, limitMs] {
                QTimer::singleShot(limitMs, QCoreApplication::instance(), [weak] {
                    if (const auto call = weak.lock(); call && call->giveUp())
                        qCWarning(lcKeychain, "keychain removal gave up: the keyring did not answer in time");
                });
            },
            Qt::QueuedConnection);
    };
    m_worker->post(call);
}
