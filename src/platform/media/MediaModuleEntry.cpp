// The entry point of the media module (velmorax_media.so): the one symbol the
// program looks up after loading it.

#include "platform/media/MediaModuleComponents.h"

extern "C" Q_DECL_EXPORT MediaComponents *velmorax_media_components(int interfaceVersion)
{
    if (interfaceVersion != MediaComponents::kInterfaceVersion)
        return nullptr;
    static MediaModuleComponents components;
    return &components;
}
