#include "model/Alignment.h"

template <>
QList<Alignment> allCases<Alignment>()
{
    return {Alignment::topLeading, Alignment::top,           Alignment::topTrailing,
            Alignment::leading,    Alignment::center,        Alignment::trailing,
            Alignment::bottomLeading, Alignment::bottom,     Alignment::bottomTrailing};
}

QString storageKey(Alignment alignment)
{
    switch (alignment) {
    case Alignment::topLeading: return QStringLiteral("topLeading");
    case Alignment::top: return QStringLiteral("top");
    case Alignment::topTrailing: return QStringLiteral("topTrailing");
    case Alignment::leading: return QStringLiteral("leading");
    case Alignment::center: return QStringLiteral("center");
    case Alignment::trailing: return QStringLiteral("trailing");
    case Alignment::bottomLeading: return QStringLiteral("bottomLeading");
    case Alignment::bottom: return QStringLiteral("bottom");
    case Alignment::bottomTrailing: return QStringLiteral("bottomTrailing");
    }
    return QStringLiteral("center");
}

Alignment alignmentFromStorageKey(const QString &key)
{
    for (Alignment a : allCases<Alignment>()) {
        if (a != Alignment::center && storageKey(a) == key)
            return a;
    }
    return Alignment::center;
}
