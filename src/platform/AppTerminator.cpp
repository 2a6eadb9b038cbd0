#include "platform/AppTerminator.h"

#include <QCoreApplication>
#include <QTimer>

qint64 QtAppTerminator::processId() const
{
    return QCoreApplication::applicationPid();
}

void QtAppTerminator::terminateNow()
{
    terminateAfter(0);
}

void QtAppTerminator::terminateAfter(int milliseconds)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // Callers may sit on a worker thread: the timer is started on the
    // application's own thread.
    QMetaObject::invokeMethod(app, [app, milliseconds] {
        QTimer::singleShot(qMax(0, milliseconds), app, &QCoreApplication::quit);
    }, Qt::QueuedConnection);
}

AppTerminator &AppTerminator::application()
{
    static QtAppTerminator terminator;
    return terminator;
}
