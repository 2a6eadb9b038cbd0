#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A private home (settings, caches, data and a runtime folder of its own) in
// `dir`, with the account at a closed loopback port: nobody is signed in,
// and a running copy of another test cannot take this one's start over.
QProcessEnvironment privateHome(const QTemporaryDir &dir);

// A copy of the build's runtime folder with a private home, its account and
// update addresses at closed loopback ports and no session bus (Qt would
// show the tray icon through a StatusNotifier watcher on one; these runs are
// about the X tray), ready to start as `program` with `env`.
struct ProgramCopy
{
    QTemporaryDir dir;
    QString program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    bool prepare();
};

} // namespace testsupport
