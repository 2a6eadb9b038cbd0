#pragma once

#include <QApplication>
#include <QTimer>

namespace testsupport {

// Runs `inspect` with the first modal dialog of type Dialog that comes up,
// inside the loop that runs the dialog (its exec() holds the caller until it
// closes): the place to look at it, answer it or wait while it is up.
template <typename Dialog, typename Inspect>
void whenModalDialogShows(Inspect inspect)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, inspect] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            inspect(dialog);
        }
    });
    timer->start();
}

} // namespace testsupport
