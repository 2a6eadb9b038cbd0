/*
 * Looks up symbol coverage drawn at build time, by name and pixel size, with a binary search over
 * a sorted table. A miss returns null, so the caller renders the SVG instead.
 */
#include "canvas/SymbolMasks.h"

#include "SymbolMaskData.h"

#include <algorithm>
#include <iterator>

namespace SymbolMasks {

const int *sizes(int *count)
{
    *count = int(std::size(SymbolMaskData::sizes));
    return SymbolMaskData::sizes;
}

const uchar *find(const QString &name, int pixels)
{
    // The table is sorted by name (ASCII order), then size.
    const auto before = [](const SymbolMaskData::Mask &mask, const std::pair<const QString &, int> &key) {
        // The negation turns the key-versus-mask comparison into mask-versus-key, so a negative
        // order means the entry sorts before the key.
        const int order = -key.first.compare(QLatin1String(mask.name));
        return order < 0 || (order == 0 && mask.pixels < key.second);
    };
    const std::pair<const QString &, int> key(name, pixels);
    const auto *end = std::end(SymbolMaskData::masks);
    const auto *found = std::lower_bound(std::begin(SymbolMaskData::masks), end, key, before);
    // lower_bound gives the first entry not before the key, so both the size and the name must
    // still be checked for an exact hit.
    if (found == end || found->pixels != pixels || name != QLatin1String(found->name))
        return nullptr;
    return found->alpha;
}

} // namespace SymbolMasks
