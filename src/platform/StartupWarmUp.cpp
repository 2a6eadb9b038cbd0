#include "platform/StartupWarmUp.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QThreadPool>

namespace StartupWarmUp {

void begin(const QList<QFont> &fonts)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    // Mostly waiting for the bus daemon: a worker of its own.
    pool->start([] { QDBusConnection::sessionBus(); });
    pool->start([fonts] {
        QFontDatabase::families();
        // Matches the default face through fontconfig once; what that
        // caches serves every thread.
        QFontMetrics(QGuiApplication::font()).averageCharWidth();
        for (const QFont &font : fonts)
            QFontMetrics(font).averageCharWidth();
    });
}

void imageFormats()
{
    QThreadPool::globalInstance()->start([] { QImageReader::supportedImageFormats(); });
}

} // namespace StartupWarmUp
