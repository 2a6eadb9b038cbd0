// Info.json beside the executable.
#include "platform/BundleInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QVariantHash values =
        JsonBundleInfo::parse(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    // Converting each value to text runs the conversion for whatever types the parser put in the
    // hash, not only the parse itself.
    for (auto it = values.begin(); it != values.end(); ++it)
        (void)it.value().toString();
    return 0;
}
