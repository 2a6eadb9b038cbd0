// The warm-up loads the image format plugins only when asked to, after the
// first window, and then on a worker; what it starts beside the building of
// the first window leaves them alone.
#include "platform/StartupWarmUp.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

namespace {

// Whether any image format plugin is mapped into this process.
bool imagePluginsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("/imageformats/");
}

} // namespace

class TestStartupWarmUp : public QObject
{
    Q_OBJECT

private slots:
    void imagePluginsLoadOnlyWhenAskedFor()
    {
        // No session bus to reach: the bus warm-up fails fast, as without one.
        QTemporaryDir dir;
        qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir.filePath(QStringLiteral("no-bus"))).toUtf8());
        QVERIFY(!imagePluginsLoaded());

        StartupWarmUp::begin();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        QVERIFY2(!imagePluginsLoaded(), "the warm-up beside the first window loaded the image plugins");

        StartupWarmUp::imageFormats();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        QVERIFY2(imagePluginsLoaded(), "the image plugins were not loaded");
    }
};

QTEST_MAIN(TestStartupWarmUp)
#include "tst_startupwarmup.moc"
