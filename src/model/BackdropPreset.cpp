#include "model/BackdropPreset.h"

#include "model/ColorHex.h"

BackdropPreset::BackdropPreset(const QString &name, const QList<QColor> &colors, bool isPlain)
    : id(QUuid::createUuid())
    , name(name)
    , colors(colors)
    , isPlain(isPlain)
{
}

BackdropPreset::BackdropPreset()
    : BackdropPreset(none())
{
}

const BackdropPreset &BackdropPreset::none()
{
    static const BackdropPreset value(QStringLiteral("None"), {StandardColor::clear()}, true);
    return value;
}

const QList<BackdropPreset> &BackdropPreset::gradients()
{
    static const QList<BackdropPreset> list = [] {
        auto gradient = [](const char *name, std::initializer_list<quint64> hexes) {
            QList<QColor> colors;
            for (quint64 hex : hexes)
                colors.append(colorFromHex(hex));
            return BackdropPreset(QString::fromUtf8(name), colors, false);
        };
        return QList<BackdropPreset>{
            gradient("Midnight Glass", {0x04072A, 0x113CE8, 0x8D5CFF}),
            gradient("Aurora Silk", {0x67E8F9, 0x7976FF, 0xF4A7FF}),
            gradient("Solar Bloom", {0xFFB000, 0xFF4D7D, 0x4FC3FF}),
            gradient("Glacier", {0xDDF7FF, 0x78B7FF, 0x5668FF}),
            gradient("Velvet Dusk", {0x25112F, 0x7844E6, 0xFF7FA8}),
            gradient("Moss Signal", {0x15201D, 0x1C8C78, 0xBAF28B}),
            gradient("Peach Mist", {0xFFE3C7, 0xFF9BAD, 0xB7D8FF}),
            gradient("Graphite Teal", {0x141517, 0x26333A, 0x38D6B6}),
            gradient("Blue Hour", {0x07122F, 0x1555D9, 0x6EE7FF}),
            gradient("Rose Quartz", {0xFFE5DF, 0xFF7AA8, 0x8B6DFF}),
            gradient("Ember Sky", {0x32110D, 0xE05835, 0xFFD27A}),
            gradient("Prism Air", {0xBDF7FF, 0x8F8DFF, 0xFFB7E8, 0xFFF2A6}),
            gradient("Carbon", {0x151617, 0x272B2F}),
            BackdropPreset(QStringLiteral("Signal"),
                           {colorFromHex(0x0C3E59), colorFromHex(0x20D6BA), StandardColor::pink()},
                           false),
            BackdropPreset(QStringLiteral("Plain Dark"), {colorFromHex(0x18191B)}, true),
            BackdropPreset(QStringLiteral("Plain Light"), {colorFromHex(0xF7F4EF)}, true),
        };
    }();
    return list;
}

const QList<PlainColorSwatch> &BackdropPreset::plainSwatches()
{
    static const QList<PlainColorSwatch> list{
        PlainColorSwatch(QStringLiteral("Black"), StandardColor::black()),
        PlainColorSwatch(QStringLiteral("White"), StandardColor::white()),
        PlainColorSwatch(QStringLiteral("Red"), StandardColor::red()),
        PlainColorSwatch(QStringLiteral("Orange"), StandardColor::orange()),
        PlainColorSwatch(QStringLiteral("Yellow"), StandardColor::yellow()),
        PlainColorSwatch(QStringLiteral("Green"), StandardColor::green()),
        PlainColorSwatch(QStringLiteral("Blue"), StandardColor::blue()),
        PlainColorSwatch(QStringLiteral("Purple"), StandardColor::purple()),
        PlainColorSwatch(QStringLiteral("Charcoal"), colorFromHex(0x2A2D31)),
        PlainColorSwatch(QStringLiteral("Mist"), colorFromHex(0xEEF2F4)),
        PlainColorSwatch(QStringLiteral("Rose"), colorFromHex(0xF7B7B2)),
        PlainColorSwatch(QStringLiteral("Apricot"), colorFromHex(0xFFC36E)),
        PlainColorSwatch(QStringLiteral("Cream"), colorFromHex(0xF4E2A3)),
        PlainColorSwatch(QStringLiteral("Sage"), colorFromHex(0x9DDFB1)),
        PlainColorSwatch(QStringLiteral("Sky"), colorFromHex(0x99C8ED)),
        PlainColorSwatch(QStringLiteral("Lilac"), colorFromHex(0xC7A7EA)),
    };
    return list;
}

BackdropPreset BackdropPreset::plain(const QString &name, const QColor &color)
{
    return BackdropPreset(name, {color}, true);
}

std::optional<BackdropPreset> BackdropPreset::preset(const QString &name)
{
    if (name == none().name)
        return none();
    for (const BackdropPreset &entry : gradients()) {
        if (entry.name == name)
            return entry;
    }
    for (const PlainColorSwatch &swatch : plainSwatches()) {
        if (swatch.name == name)
            return plain(swatch.name, swatch.color);
    }
    return std::nullopt;
}
