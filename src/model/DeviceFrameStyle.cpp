/*
 * Maps each device frame style to its stored raw text and its symbol name, and gives overlay
 * artwork geometry for the three device styles. allCases lists the styles in declaration order, so
 * fromRawValue can match stored text back to a style.
 */
#include "model/DeviceFrameStyle.h"

QString rawValue(DeviceFrameStyle style)
{
    switch (style) {
    case DeviceFrameStyle::none: return QStringLiteral("None");
    case DeviceFrameStyle::macBook: return QStringLiteral("MacBook");
    case DeviceFrameStyle::iPhone: return QStringLiteral("iPhone");
    case DeviceFrameStyle::iPad: return QStringLiteral("iPad");
    case DeviceFrameStyle::browser: return QStringLiteral("Browser");
    }
    // Reached only for a value outside the named enumerators, such as one cast from an integer.
    return {};
}

QString symbol(DeviceFrameStyle style)
{
    switch (style) {
    case DeviceFrameStyle::none: return QStringLiteral("rectangle.slash");
    case DeviceFrameStyle::macBook: return QStringLiteral("laptopcomputer");
    case DeviceFrameStyle::iPhone: return QStringLiteral("iphone");
    case DeviceFrameStyle::iPad: return QStringLiteral("ipad");
    case DeviceFrameStyle::browser: return QStringLiteral("safari");
    }
    return {};
}

std::optional<DeviceFrameArtwork> artwork(DeviceFrameStyle style)
{
    switch (style) {
    case DeviceFrameStyle::macBook:
        // Screen rectangles are fractions of the overlay's width and height, and screenRectIn
        // scales them. The corner radius is in overlay pixels.
        return DeviceFrameArtwork{QStringLiteral("macbook_pro_photoreal_overlay"), QSizeF(2560, 1440),
                                  QRectF(0.159, 0.054, 0.681, 0.771), 24};
    case DeviceFrameStyle::iPhone:
        return DeviceFrameArtwork{QStringLiteral("iphone_17_style_photoreal_overlay"), QSizeF(1248, 1248),
                                  QRectF(0.291, 0.047, 0.409, 0.893), 52};
    case DeviceFrameStyle::iPad:
        return DeviceFrameArtwork{QStringLiteral("ipad_pro_photoreal_overlay"), QSizeF(1056, 1408),
                                  QRectF(0.124, 0.08, 0.753, 0.836), 28};
    case DeviceFrameStyle::none:
    case DeviceFrameStyle::browser:
        return std::nullopt;
    }
    return std::nullopt;
}

template <>
QList<DeviceFrameStyle> allCases<DeviceFrameStyle>()
{
    // This order is the order in which fromRawValue tries the styles. The five raw values are
    // distinct, so the order only decides which case is tried first.
    return {DeviceFrameStyle::none, DeviceFrameStyle::macBook, DeviceFrameStyle::iPhone, DeviceFrameStyle::iPad,
            DeviceFrameStyle::browser};
}
