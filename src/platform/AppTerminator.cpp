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
    // exit(), not quit(): quit() first asks every window to close, and a
    // window that refuses (the editor minimises instead) would cancel it.
    QMetaObject::invokeMethod(app, [app, milliseconds] {
        QTimer::singleShot(qMax(0, milliseconds), app, [] { QCoreApplication::exit(0); });
    }, Qt::QueuedConnection);
}

AppTerminator &AppTerminator::application()
{
    static QtAppTerminator terminator;
    return terminator;
}
