#include "canvas/SymbolIcon.h"

#include "canvas/DeferredIconEngine.h"
#include "canvas/SymbolMasks.h"
#include "canvas/SymbolRaster.h"

#include <QCache>
#include <QDir>
#include <QFile>
#include <QPainter>

#include <cmath>

namespace SymbolIcon {

namespace {

QString resourcePath(const QString &name)
{
    return QStringLiteral(":/symbols/%1.svg").arg(name);
}

QCache<QString, QImage> &cache()
{
    // Button-sized icons: a few hundred fit.
    static QCache<QString, QImage> images(8 * 1024 * 1024);
    return images;
}

} // namespace

QStringList names()
{
    QStringList result;
    const QStringList files = QDir(QStringLiteral(":/symbols")).entryList({QStringLiteral("*.svg")}, QDir::Files,
                                                                         QDir::Name);
    for (const QString &file : files)
        result.append(file.chopped(4));
    return result;
}

bool exists(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && QFile::exists(resourcePath(name));
}

QImage image(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    if (size <= 0 || !std::isfinite(devicePixelRatio) || devicePixelRatio <= 0)
        return {};
    const int pixels = int(std::ceil(size * devicePixelRatio));
    if (pixels > 4096)
        return {};
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(name).arg(pixels).arg(color.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(devicePixelRatio);
    // Only symbols that exist are kept, so a kept one needs no look-up.
    if (const QImage *cached = cache().object(key))
        return *cached;
    if (!exists(name))
        return {};

    // The common sizes were drawn at build time; the others are drawn now.
    const uchar *mask = SymbolMasks::find(name, pixels);
    QImage result = mask ? SymbolRaster::coverage(mask, pixels) : SymbolRaster::render(resourcePath(name), pixels);
    if (result.isNull())
        return {};
    {
        // One colour: keep the drawing's coverage, take the colour asked for.
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), color);
    }
    result.setDevicePixelRatio(devicePixelRatio);
    cache().insert(key, new QImage(result), int(result.sizeInBytes()));
    return result;
}

QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    const QImage img = image(name, size, color, devicePixelRatio);
    return img.isNull() ? QPixmap() : QPixmap::fromImage(img);
}

QIcon icon(const QString &name, const QColor &color)
{
    if (!exists(name))
        return {};
    // Drawn when first shown: a window's buttons and menus get their icons
    // while it is built, most of them long before (or without) being seen.
    return DeferredIconEngine::icon(
        [name, color] {
            QIcon result;
            for (int size : {16, 18, 24, 32})
                result.addPixmap(pixmap(name, size, color));
            return result;
        },
        true);
}

QIcon menuIcon(const QString &name, const QPalette &menuPalette)
{
    if (!exists(name))
        return {};
    // The roles a menu's items draw their texts in; Qt asks a highlighted
    // item's icon in the Active mode.
    const QColor normal = menuPalette.color(QPalette::Active, QPalette::Text);
    const QColor highlighted = menuPalette.color(QPalette::Active, QPalette::HighlightedText);
    const QColor disabled = menuPalette.color(QPalette::Disabled, QPalette::Text);
    return DeferredIconEngine::icon(
        [name, normal, highlighted, disabled] {
            QIcon result;
            for (int size : {16, 18, 24, 32}) {
                result.addPixmap(pixmap(name, size, normal), QIcon::Normal);
                result.addPixmap(pixmap(name, size, highlighted), QIcon::Active);
                result.addPixmap(pixmap(name, size, highlighted), QIcon::Selected);
                result.addPixmap(pixmap(name, size, disabled), QIcon::Disabled);
            }
            return result;
        },
        true);
}

} // namespace SymbolIcon
