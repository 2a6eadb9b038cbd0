#include "platform/CryptoLibrary.h"

#include <gcrypt.h>

#include <QLoggingCategory>

#include <dlfcn.h>
#include <mutex>

Q_LOGGING_CATEGORY(lcCryptoLibrary, "velmorax.crypto", QtWarningMsg)

namespace {

void finishSetUp()
{
    // Opened the way the libraries that need it have it; never closed. Only
    // the header's declarations are used here: the program does not link it.
    void *handle = dlopen("libgcrypt.so.20", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        qCDebug(lcCryptoLibrary, "libgcrypt not found, nothing to set up: %s", dlerror());
        return;
    }
    const auto checkVersion = reinterpret_cast<decltype(&gcry_check_version)>(dlsym(handle, "gcry_check_version"));
    const auto control = reinterpret_cast<decltype(&gcry_control)>(dlsym(handle, "gcry_control"));
    if (!checkVersion || !control) {
        qCWarning(lcCryptoLibrary, "libgcrypt lacks gcry_check_version or gcry_control");
        return;
    }
    // Someone finished it already (nothing in this process does before this).
    if (control(GCRYCTL_INITIALIZATION_FINISHED_P))
        return;
    // The set-up libssh makes when it comes first, which is also what
    // libsecret has then: libgcrypt's own locked secure memory, and no
    // warning on a system that does not let it lock memory.
    checkVersion(nullptr);
    control(GCRYCTL_SUSPEND_SECMEM_WARN);
    control(GCRYCTL_INIT_SECMEM, 4096, 0);
    control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    control(GCRYCTL_RESUME_SECMEM_WARN);
}

} // namespace

void CryptoLibrary::prepare()
{
    static std::once_flag once;
    std::call_once(once, finishSetUp);
}
