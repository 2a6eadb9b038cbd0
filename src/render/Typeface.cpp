#include "render/Typeface.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMutex>
#include <QPaintDevice>

namespace {

constexpr const char *kInterFolder = "/usr/share/fonts/opentype/inter";
constexpr const char *kInterFaces[] = {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf",
                                       "Inter-Bold.otf", "Inter-ExtraBold.otf", "Inter-Black.otf"};

QString loadFamily()
{
    QString family;
    const QDir folder(QString::fromLatin1(kInterFolder));
    for (const char *face : kInterFaces) {
        const int id = QFontDatabase::addApplicationFont(folder.filePath(QString::fromLatin1(face)));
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
    result.setPointSizeF(std::max<qreal>(points, 0.5) * 72.0 / (dpi > 0 ? dpi : 72));
    return result;
}

} // namespace Typeface
