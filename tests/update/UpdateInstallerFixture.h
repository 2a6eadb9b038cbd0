#pragma once

// What the installer suites share: a copy of the real release package per
// version, an installed 1.0.0 in a temporary folder, the stand-in release
// server, and a launcher and terminator that stand for the running program.
#include "platform/AppTerminator.h"
#include "platform/BundleLocator.h"
#include "platform/ProcessLauncher.h"
#include "support/ReleaseServer.h"
#include "update/AppUpdateInstaller.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using testsupport::ReleaseServer;

// Runs what it is asked to start as a child the test can wait for.
class RecordingLauncher : public ProcessLauncher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        this->program = program;
        this->arguments = arguments;
        if (refuse)
            return false;
        process = std::make_unique<QProcess>();
        process->setProgram(program);
        process->setArguments(arguments);
        if (!environment.isEmpty())
            process->setProcessEnvironment(environment);
        process->setStandardInputFile(QProcess::nullDevice());
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start();
        return process->waitForStarted();
    }

    bool refuse = false;
    QProcessEnvironment environment;
    QString program;
    QStringList arguments;
    std::unique_ptr<QProcess> process;
};

// Stands for the running program: its "process" is a child that the test
// ends, and a requested quit is only recorded.
class StandInTerminator : public AppTerminator
{
public:
    StandInTerminator()
    {
        program.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        program.waitForStarted();
    }
    ~StandInTerminator() override
    {
        program.kill();
        program.waitForFinished();
    }
    qint64 processId() const override { return program.processId(); }
    void terminateNow() override { quitAfterMs.append(0); }
    void terminateAfter(int milliseconds) override { quitAfterMs.append(milliseconds); }

    QProcess program;
    QList<int> quitAfterMs;
};

inline QString sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

inline QJsonObject infoOf(const QString &installFolder)
{
    QFile file(QDir(installFolder).filePath(QStringLiteral("Info.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs program to its end; true when it exited with status 0.
inline bool run(const QString &program, const QStringList &arguments, const QString &workingDirectory = {})
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << program << arguments << process.readAll();
        return false;
    }
    return true;
}

class UpdateInstallerFixture
{
protected:
    // Call from initTestCase(), init() and cleanup(). With `slimPictures`
    // every package of the suite is made from a copy of the real one whose
    // large pictures (the wallpapers, some megabytes each) are cut to their
    // first bytes: the same tree, names and modes, and a small part of the
    // bytes to pack, copy, send and unpack, for suites that never look
    // inside the pictures.
    void setUpSuite(bool slimPictures = false);
    void setUp();
    void tearDown();

    // A copy of the real release package claiming version/build; the program
    // inside is a stub that records its start (no real program is left
    // running by the test).
    QString makePackage(const QString &version, int build);
    // Unpacks package into folder (which then holds "Velmorax/").
    bool unpack(const QString &package, const QString &folder);
    VelmoraxUpdateManifest manifestFor(const QString &package, qint64 build);
    std::unique_ptr<AppUpdateInstaller> makeInstaller(const QString &programFolder);
    // Runs install() to its signal; returns the failure text (empty when the
    // script was started).
    QString installAndWait(AppUpdateInstaller &installer, const VelmoraxUpdateManifest &manifest);
    QStringList leftovers() const;
    // Runs the replacement script directly, as if the old program had quit;
    // its exit status, or -1 when it did not end.
    int runScript(const QStringList &arguments, const QString &workingDirectory = {},
                  const QProcessEnvironment &environment = {});
    // A copy of the 1.2.0 package after change(tree) ran on its unpacked tree.
    QString repack(const QString &name, const std::function<bool(const QString &tree)> &change);
    // PATH with a folder first that holds an mv of the given body.
    QProcessEnvironment withStandInMv(const QByteArray &body);

    // Packages are made once per suite: packing the real program takes a while.
    QTemporaryDir m_suite;
    QString m_releasePackage;
    QHash<QString, QString> m_packages;
    std::unique_ptr<QTemporaryDir> m_base;
    std::unique_ptr<ReleaseServer> m_server;
    std::unique_ptr<RecordingLauncher> m_launcher;
    std::unique_ptr<StandInTerminator> m_terminator;
    std::unique_ptr<MarkerBundleLocator> m_locator;
    QString m_installed; // <base>/apps/Velmorax, version 1.0.0 build 1
    QString m_startedLog;

    // What the started program wrote: the path it was started as.
    QByteArray startedLog() const
    {
        QFile log(m_startedLog);
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }
};

inline void UpdateInstallerFixture::setUpSuite(bool slimPictures)
{
    QVERIFY(m_suite.isValid());
    QVERIFY(QFileInfo::exists(QStringLiteral(VELMORAX_RELEASE_PACKAGE)));
    m_startedLog = m_suite.filePath(QStringLiteral("started.log"));
    m_releasePackage = QStringLiteral(VELMORAX_RELEASE_PACKAGE);
    if (!slimPictures)
        return;
    const QString tree = m_suite.filePath(QStringLiteral("slim"));
    QVERIFY(unpack(m_releasePackage, tree));
    QDirIterator pictures(tree, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (pictures.hasNext()) {
        QFile picture(pictures.next());
        if (picture.size() > 64 * 1024)
            QVERIFY(picture.resize(64 * 1024));
    }
    m_releasePackage = m_suite.filePath(QStringLiteral("Velmorax-slim.tar.gz"));
    QVERIFY(run(QStringLiteral("tar"), {QStringLiteral("-czf"), m_releasePackage, QStringLiteral("Velmorax")}, tree));
}

inline void UpdateInstallerFixture::setUp()
{
    m_base = std::make_unique<QTemporaryDir>();
    QVERIFY(m_base->isValid());
    QFile::remove(m_startedLog);
    m_server = std::make_unique<ReleaseServer>();
    QVERIFY(m_server->start());
    m_launcher = std::make_unique<RecordingLauncher>();
    m_terminator = std::make_unique<StandInTerminator>();
    QVERIFY(m_terminator->processId() > 0);

    const QString old = makePackage(QStringLiteral("1.0.0"), 1);
    QVERIFY(!old.isEmpty());
    QVERIFY(unpack(old, m_base->filePath(QStringLiteral("apps"))));
    m_installed = m_base->filePath(QStringLiteral("apps/Velmorax"));
    QVERIFY(BundleLocator::isInstallFolder(m_installed));
    QCOMPARE(infoOf(m_installed).value("CFBundleShortVersionString").toString(), QStringLiteral("1.0.0"));
}

inline void UpdateInstallerFixture::tearDown()
{
    if (m_launcher && m_launcher->process) {
        m_launcher->process->kill();
        m_launcher->process->waitForFinished();
    }
    m_locator.reset();
    m_launcher.reset();
    m_terminator.reset();
    m_server.reset();
    m_base.reset();
}

inline QString UpdateInstallerFixture::makePackage(const QString &version, int build)
{
    const QString key = version + QLatin1Char('/') + QString::number(build);
    if (m_packages.contains(key))
        return m_packages.value(key);
    const QString stub = m_suite.filePath(QStringLiteral("stub-velmorax"));
    if (!QFileInfo::exists(stub)) {
        const QByteArray text = "#!/bin/sh\nprintf '%s\\n' \"$0\" >> '" + m_startedLog.toUtf8() + "'\n";
        if (!writeFile(stub, text))
            return {};
    }
    const QString output = m_suite.filePath(QStringLiteral("packages/Velmorax-%1-%2.tar.gz").arg(version).arg(build));
    QDir().mkpath(QFileInfo(output).absolutePath());
    QProcess cmake;
    cmake.start(QStringLiteral(VELMORAX_CMAKE_COMMAND),
                {QStringLiteral("-DPACKAGE=") + m_releasePackage, QStringLiteral("-DOUTPUT=") + output,
                 QStringLiteral("-DVERSION=") + version, QStringLiteral("-DBUILD=%1").arg(build),
                 QStringLiteral("-DPROGRAM=") + stub, QStringLiteral("-P"),
                 QStringLiteral(VELMORAX_REPACKAGE_SCRIPT)});
    if (!cmake.waitForFinished(120000) || cmake.exitCode() != 0) {
        qWarning() << cmake.readAllStandardError();
        return {};
    }
    m_packages.insert(key, output);
    return output;
}

inline bool UpdateInstallerFixture::unpack(const QString &package, const QString &folder)
{
    QDir().mkpath(folder);
    const auto untar = [&package](const QString &into) {
        QProcess tar;
        tar.start(QStringLiteral("tar"), {QStringLiteral("-xzf"), package, QStringLiteral("-C"), into});
        return tar.waitForFinished(120000) && tar.exitStatus() == QProcess::NormalExit && tar.exitCode() == 0;
    };
    // The suite's own packages are unpacked once; every later unpack copies
    // that tree (modes, links and times kept), which a busy machine does many
    // times faster than it unzips the package again.
    const QString key = m_packages.key(package);
    if (key.isEmpty())
        return untar(folder);
    const QString tree = m_suite.filePath(QStringLiteral("unpacked/") + QString(key).replace(QLatin1Char('/'), '-'));
    if (!QFileInfo::exists(tree) && !(QDir().mkpath(tree + QStringLiteral(".part")) && untar(tree + QStringLiteral(".part"))
                                      && QDir().rename(tree + QStringLiteral(".part"), tree)))
        return false;
    return run(QStringLiteral("cp"), {QStringLiteral("-a"), tree + QStringLiteral("/."), folder});
}

inline VelmoraxUpdateManifest UpdateInstallerFixture::manifestFor(const QString &package, qint64 build)
{
    const QString path = QStringLiteral("/Velmorax-update-%1.tar.gz").arg(build);
    m_server->setFile(path, package);
    VelmoraxUpdateManifest manifest;
    manifest.version = QStringLiteral("1.2.0");
    manifest.build = build;
    manifest.minimumSystemVersion = QStringLiteral("1.0");
    manifest.releasedAt = QStringLiteral("2025-01-01T00:00:00Z");
    manifest.downloadURL = m_server->url(path);
    manifest.sha256 = sha256Of(package);
    return manifest;
}

inline std::unique_ptr<AppUpdateInstaller> UpdateInstallerFixture::makeInstaller(const QString &programFolder)
{
    m_locator = std::make_unique<MarkerBundleLocator>(programFolder, m_base->filePath(QStringLiteral("opt")));
    return std::make_unique<AppUpdateInstaller>(
        AppUpdateInstaller::Services{m_locator.get(), m_launcher.get(), m_terminator.get(),
                                     m_base->filePath(QStringLiteral("cache/Velmorax/Updates")),
                                     m_base->filePath(QStringLiteral("cache/Velmorax"))});
}

inline QString UpdateInstallerFixture::installAndWait(AppUpdateInstaller &installer, const VelmoraxUpdateManifest &manifest)
{
    QSignalSpy started(&installer, &AppUpdateInstaller::installStarted);
    QSignalSpy failed(&installer, &AppUpdateInstaller::installFailed);
    installer.install(manifest);
    if (!QTest::qWaitFor([&] { return started.count() + failed.count() > 0; }, 120000))
        return QStringLiteral("(no outcome)");
    QTest::qWait(20);
    if (started.count() + failed.count() != 1)
        return QStringLiteral("(more than one outcome)");
    return failed.isEmpty() ? QString() : failed.first().first().toString();
}

inline QStringList UpdateInstallerFixture::leftovers() const
{
    // The private work folders, and anything beside the install.
    QStringList found;
    const QString work = m_base->filePath(QStringLiteral("cache/Velmorax/Updates"));
    for (const QString &name : QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        found.append(QStringLiteral("work: ") + name);
    for (const QString &name : QDir(QFileInfo(m_installed).absolutePath())
                                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (name != QLatin1String("Velmorax"))
            found.append(QStringLiteral("beside the install: ") + name);
    }
    return found;
}

inline int UpdateInstallerFixture::runScript(const QStringList &arguments, const QString &workingDirectory,
                                   const QProcessEnvironment &environment)
{
    const QString script = m_base->filePath(QStringLiteral("script/velmorax-install-update.sh"));
    if (!writeFile(script, AppUpdateInstaller::scriptText()))
        return -1;
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory.isEmpty() ? m_base->path() : workingDirectory);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/bin/bash"), QStringList{script} + arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    const QByteArray output = process.readAll();
    if (!output.isEmpty())
        qInfo().noquote() << output;
    return process.exitCode();
}

inline QString UpdateInstallerFixture::repack(const QString &name, const std::function<bool(const QString &tree)> &change)
{
    const QString tree = m_base->filePath(name + QStringLiteral("-tree"));
    if (!unpack(makePackage(QStringLiteral("1.2.0"), 7), tree) || !change(tree))
        return {};
    const QString package = m_base->filePath(name + QStringLiteral(".tar.gz"));
    // The fastest gzip: what is packed, not how tightly, is what counts.
    if (!run(QStringLiteral("tar"), {QStringLiteral("-I"), QStringLiteral("gzip -1"), QStringLiteral("-cf"), package,
                                     QStringLiteral("Velmorax")},
             tree))
        return {};
    return package;
}

inline QProcessEnvironment UpdateInstallerFixture::withStandInMv(const QByteArray &body)
{
    const QString bin = m_base->filePath(QStringLiteral("fake-bin"));
    if (!writeFile(bin + QStringLiteral("/mv"), "#!/bin/bash\n" + body)
        || !QFile::setPermissions(bin + QStringLiteral("/mv"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return {};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    return environment;
}

inline bool removeExchangeHelper(const QString &tree)
{
    return QFile::remove(tree + QStringLiteral("/Velmorax/velmorax-exchange-folders"));
}

// A process id that no longer runs: the script's wait for the old program
// ends at once.
inline qint64 goneProcessId()
{
    QProcess process;
    process.start(QStringLiteral("true"), QStringList());
    process.waitForStarted();
    const qint64 id = process.processId();
    process.waitForFinished();
    return id;
}
