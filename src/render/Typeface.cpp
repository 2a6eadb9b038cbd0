/*
 * Registers a font family with Qt's font database once and builds text at exact, fractional sizes
 * in drawing units. family() fills a mutex-guarded name on first call; font() converts a point
 * size to the device's dpi. measure() and draw() both use an unhinted font at kReferenceSize and
 * scale by size / kReferenceSize, so measured and drawn text agree. measure() caches each
 * reference size per text, weight and dpi.
 */
#include "render/Typeface.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMutex>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <map>
#include <tuple>

namespace {

constexpr const char *kInterFolder = "/usr/share/fonts/opentype/inter";
constexpr const char *kInterFaces[] = {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf",
                                       "Inter-Bold.otf", "Inter-ExtraBold.otf", "Inter-Black.otf"};

// The whole size text is laid out at before it is scaled.
constexpr qreal kReferenceSize = 200;

QString loadFamily()
{
    QString family;
    const QDir folder(QString::fromLatin1(kInterFolder));
    for (const char *face : kInterFaces) {
        const int id = QFontDatabase::addApplicationFont(folder.filePath(QString::fromLatin1(face)));
        // The first face that loads names the family; the later faces are still registered but
        // leave the name unchanged.
        if (id >= 0 && family.isEmpty()) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                family = families.first();
        }
    }
    if (family.isEmpty())
        family = QGuiApplication::font().family();
    return family;
}

} // namespace

namespace Typeface {

QString family()
{
    static QMutex mutex;
    static QString loaded;
    QMutexLocker lock(&mutex);
    if (loaded.isEmpty())
        loaded = loadFamily();
    return loaded;
}

QFont font(qreal points, QFont::Weight weight, const QPaintDevice *device)
{
    QFont result(family());
    result.setWeight(weight);
    result.setStyleStrategy(QFont::PreferAntialias);
    const int dpi = device ? device->logicalDpiY() : 72;
    // For a 96-dpi QImage, 20 points becomes 20 * 72 / 96 = 15 points, which renders a 20-pixel
    // em. Sizes below 0.5 are raised to 0.5, and a dpi of zero or less counts as 72.
    result.setPointSizeF(std::max<qreal>(points, 0.5) * 72.0 / (dpi > 0 ? dpi : 72));
    return result;
}

} // namespace Typeface

namespace {

QFont referenceFont(QFont::Weight weight, const QPaintDevice *device)
{
    QFont reference = Typeface::font(kReferenceSize, weight, device);
    reference.setHintingPreference(QFont::PreferNoHinting);
    return reference;
}

bool usableSize(qreal size)
{
    // Rejects zero, negative, NaN and infinite sizes, so the divisions by factor in draw() never
    // divide by zero.
    return size > 0 && std::isfinite(size);
}

} // namespace

namespace Typeface {

QSizeF measure(const QString &text, qreal size, QFont::Weight weight, const QPaintDevice *device)
{
    if (!usableSize(size))
        return QSizeF(0, 0);
    // Laying text out is slow next to drawing it, and the same labels are
    // measured again and again (every band of an export, every frame of the
    // canvas): the reference size is measured once per text, weight and
    // resolution.
    struct Key
    {
        QString text;
        int weight;
        int dpi;
        bool operator<(const Key &other) const
        {
            return std::tie(weight, dpi, text) < std::tie(other.weight, other.dpi, other.text);
        }
    };
    static QMutex mutex;
    static std::map<Key, QSizeF> measured;
    const Key key{text, int(weight), device ? device->logicalDpiY() : 72};
    {
        const QMutexLocker lock(&mutex);
        const auto found = measured.find(key);
        if (found != measured.end())
            return found->second * (size / kReferenceSize);
    }
    // Layout runs outside the lock so other threads are not held up. Two threads may measure the
    // same key at once; emplace then keeps the first result.
    const QSizeF reference = QFontMetricsF(referenceFont(weight, device), device).size(0, text);
    {
        const QMutexLocker lock(&mutex);
        // Instead of evicting single entries, the whole cache is dropped once it holds 512.
        if (measured.size() >= 512)
            measured.clear();
        measured.emplace(key, reference);
    }
    return reference * (size / kReferenceSize);
}

void draw(QPainter &painter, const QRectF &rect, const QString &text, qreal size, QFont::Weight weight)
{
    if (!usableSize(size))
        return;
    const qreal factor = size / kReferenceSize;
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(factor, factor);
    painter.setFont(referenceFont(weight, painter.device()));
    // The rect is divided by the factor so that, once scaled, it matches the caller's: at size 20
    // the factor is 0.1, so a 50-unit width becomes 500 reference units.
    painter.drawText(QRectF(0, 0, rect.width() / factor, rect.height() / factor),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    painter.restore();
}

} // namespace Typeface
