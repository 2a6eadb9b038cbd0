/*
 * Builds a runnable copy of the program inside a temporary folder. privateHome makes a home tree
 * there and returns the system environment with HOME and the four XDG folders pointed into it.
 * prepare copies the runtime folder, rewrites the copy's Info.json so its update and account
 * addresses go to loopback port 1, and only then fills env and program. Use program and env only
 * after prepare returned true; on false, program stays empty.
 */
#include "support/ProgramCopy.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace testsupport {

QProcessEnvironment privateHome(const QTemporaryDir &dir)
{
    const QString home = dir.filePath("home");
    // mkpath also makes the missing home folder itself, so the four calls are all that is needed.
    for (const char *folder : {"config", "cache", "data", "runtime"})
        QDir().mkpath(home + "/" + folder);
    // The XDG base directory rules ask for a runtime folder that only its owner can use.
    QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_RUNTIME_DIR", home + "/runtime");
    // The program then picks its Qt platform from its own surroundings instead of taking the one
    // the test runs under.
    env.remove("QT_QPA_PLATFORM");
    env.insert("VELMORAX_SUPABASE_URL", "http://127.0.0.1:1");
    return env;
}

bool ProgramCopy::prepare()
{
    const QString app = dir.filePath("Velmorax");
    if (!copyTree(runtimeDir(), app))
        return false;
    QFile infoFile(app + "/Info.json");
    if (!infoFile.open(QIODevice::ReadOnly))
        return false;
    // Unreadable or non-object JSON gives an empty object here, so the file written back then
    // holds just the two addresses.
    QJsonObject info = QJsonDocument::fromJson(infoFile.readAll()).object();
    infoFile.close();
    info.insert("VelmoraxUpdateManifestURL", "http://127.0.0.1:1/latest.json");
    info.insert("VelmoraxSupabaseURL", "http://127.0.0.1:1");
    if (!infoFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    infoFile.write(QJsonDocument(info).toJson());
    infoFile.close();
    env = privateHome(dir);
    // A bus socket path in the temporary folder that nothing creates, so any session bus
    // connection fails.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath("no-bus"));
    program = app + "/velmorax";
    return true;
}

} // namespace testsupport
