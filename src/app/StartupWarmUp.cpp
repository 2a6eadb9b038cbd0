#include "app/StartupWarmUp.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QThreadPool>

namespace StartupWarmUp {

void begin()
{
    QThreadPool::globalInstance()->start([] {
        QImageReader::supportedImageFormats();
        QFontDatabase::families();
        // Matches the default face through fontconfig once; what that
        // caches serves every thread.
        QFontMetrics(QGuiApplication::font()).averageCharWidth();
    });
}

} // namespace StartupWarmUp
