// A program that makes the keychain's first call to the Secret Service and
// loads the media module, as Velmorax may at start, on two threads (or does
// one of them, as its arguments say), then reports which libraries set
// libgcrypt up themselves. That set-up must not run on two threads at once.
//
// It stands in for gcry_check_version, which libsecret and libssh call as
// they begin it (the program's own calls go to libgcrypt directly). A
// library that finds the set-up unfinished is named, and held up to a few
// seconds for a second one to arrive, so that two set-ups that can overlap
// do.
//
// Arguments: the module's path, then "keychain", "module" or both. Exit
// codes: 0 when no library set libgcrypt up itself, 1 when one did (what
// happened is printed), 2 when the module did not load, 77 when the
// keyring could not be reached.

#include "platform/MediaModule.h"
#include "platform/SecretServiceKeychain.h"

#include <gcrypt.h>

#include <QCoreApplication>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex watchMutex;
std::condition_variable arrived;
// Where the set-ups were called from, named at the end (naming takes the
// dynamic loader's lock too).
std::vector<const void *> setUpBy;
bool twoAtOnce = false;

// libgcrypt's own functions, found before any thread starts: looking them up
// takes the dynamic loader's lock, which a library's load-time set-up runs
// under.
const char *(*realCheckVersion)(const char *) = nullptr;
gcry_error_t (*realControl)(enum gcry_ctl_cmds, ...) = nullptr;

std::string callerName(const void *address)
{
    Dl_info info{};
    if (dladdr(address, &info) && info.dli_fname) {
        const std::string path = info.dli_fname;
        return path.substr(path.rfind('/') + 1);
    }
    return "an unknown library";
}

} // namespace

extern "C" __attribute__((visibility("default"))) const char *gcry_check_version(const char *required)
{
    if (!realCheckVersion || !realControl)
        return nullptr;
    if (realControl(GCRYCTL_INITIALIZATION_FINISHED_P))
        return realCheckVersion(required);
    {
        std::unique_lock lock(watchMutex);
        setUpBy.push_back(__builtin_return_address(0));
        if (setUpBy.size() == 1) {
            arrived.wait_for(lock, std::chrono::seconds(5), [] { return setUpBy.size() > 1; });
        } else {
            twoAtOnce = true;
            arrived.notify_all();
        }
    }
    return realCheckVersion(required);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    const QString modulePath = arguments.first();
    // Loaded, not set up, as in the program (where the session bus library brings it).
    void *gcrypt = dlopen("libgcrypt.so.20", RTLD_NOW | RTLD_LOCAL);
    if (!gcrypt)
        return 2;
    realCheckVersion = reinterpret_cast<decltype(realCheckVersion)>(dlsym(gcrypt, "gcry_check_version"));
    realControl = reinterpret_cast<decltype(realControl)>(dlsym(gcrypt, "gcry_control"));
    const bool keychain = arguments.contains(QStringLiteral("keychain"));
    const bool module = arguments.contains(QStringLiteral("module"));

    SecretServiceKeychain secrets;
    const QString service = QStringLiteral("com.velmorax.cryptotest");
    std::thread keychainUse;
    if (keychain) {
        // The program's first call is a read, at start.
        keychainUse = std::thread([&] { secrets.load(service, QStringLiteral("session")); });
        // Both libraries' loads are serialised by the dynamic loader: the
        // module's starts once libsecret is mapped, so the set-ups can meet.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_NOLOAD) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    MediaModule media(modulePath);
    std::optional<MediaModule::Loaded> loaded;
    std::thread moduleUse;
    if (module)
        moduleUse = std::thread([&] { loaded = media.wait(); });
    if (keychainUse.joinable())
        keychainUse.join();
    if (moduleUse.joinable())
        moduleUse.join();

    if (module && !loaded->components) {
        std::fprintf(stderr, "the media module did not load: %s\n", qPrintable(loaded->error));
        return 2;
    }
    if (keychain) {
        // The keyring answered at all, so the first call did reach it.
        secrets.save(service, QStringLiteral("probe"), "1");
        const bool reached = secrets.load(service, QStringLiteral("probe")) == std::optional<QByteArray>("1");
        secrets.remove(service, QStringLiteral("probe"));
        if (!reached)
            return 77;
    }
    std::lock_guard lock(watchMutex);
    if (setUpBy.empty())
        return 0;
    for (const void *caller : setUpBy)
        std::fprintf(stderr, "%s set libgcrypt up itself\n", callerName(caller).c_str());
    if (twoAtOnce)
        std::fprintf(stderr, "two of those set-ups ran at once\n");
    return 1;
}
