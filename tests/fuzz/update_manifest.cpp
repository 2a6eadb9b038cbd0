// The release manifest the update check downloads.
#include "update/VelmoraxUpdateManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    (void)VelmoraxUpdateManifest::decode(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    return 0;
}
