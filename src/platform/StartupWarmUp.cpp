#include "platform/StartupWarmUp.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QThreadPool>

namespace StartupWarmUp {

void begin()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    // Mostly waiting for the bus daemon: a worker of its own.
    pool->start([] { QDBusConnection::sessionBus(); });
    // The menu bar reads its first picture file soon after the start.
    pool->start([] { QImageReader::supportedImageFormats(); });
    pool->start([] {
        QFontDatabase::families();
        // Matches the default face through fontconfig once; what that
        // caches serves every thread.
        QFontMetrics(QGuiApplication::font()).averageCharWidth();
    });
}

} // namespace StartupWarmUp
