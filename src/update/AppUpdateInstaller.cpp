#include "update/AppUpdateInstaller.h"

#include "platform/AppTerminator.h"
#include "platform/BundleLocator.h"
#include "platform/FolderLock.h"
#include "platform/PrivateFolder.h"
#include "platform/ProcessLauncher.h"
#include "platform/RateFloor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <unistd.h>

namespace {

// The script waits for this program to exit; the quit follows its start.
constexpr int kQuitDelayMs = 350;

} // namespace

AppUpdateInstaller::AppUpdateInstaller(QObject *parent)
    : AppUpdateInstaller(Services{&BundleLocator::main(), &ProcessLauncher::system(),
                                  &AppTerminator::application(), QString(), QString()},
                         parent)
{
}

AppUpdateInstaller::AppUpdateInstaller(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_download(new UpdateDownload(this))
{
    connect(m_download, &UpdateDownload::finished, this, &AppUpdateInstaller::downloadFinished);
    if (m_services.workRoot.isEmpty()) {
        const QString own =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Velmorax");
        m_services.workRoot = own + QStringLiteral("/Updates");
        if (m_services.ownRoot.isEmpty())
            m_services.ownRoot = own;
    }
    if (m_services.ownRoot.isEmpty())
        m_services.ownRoot = m_services.workRoot;
}

QString AppUpdateInstaller::failureReasonPath() const
{
    return m_services.workRoot + QStringLiteral("/last-install-failure.txt");
}

std::optional<QString> AppUpdateInstaller::takeFailureReason() const
{
    const QString path = failureReasonPath();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    std::optional<QString> reason;
    QFile file(path);
    if (!info.isSymLink() && info.isFile() && info.size() <= 4096 && file.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(file.readAll()).trimmed();
        if (!text.isEmpty())
            reason = text;
        file.close();
    }
    QFile::remove(path);
    return reason;
}

QFuture<void> AppUpdateInstaller::removeLeftovers() const
{
    return QtConcurrent::run([workRoot = m_services.workRoot, ownRoot = m_services.ownRoot] {
        PrivateFolder::tighten(workRoot, ownRoot);
        // The names install() gives its work folders (QTemporaryDir's six
        // characters); nothing else in the folder is touched.
        static const QRegularExpression workFolder(QStringLiteral("^install-[A-Za-z0-9]{6}$"));
        const QFileInfoList entries =
            QDir(workRoot).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QFileInfo &entry : entries) {
            if (!workFolder.match(entry.fileName()).hasMatch() || !entry.isDir() || entry.isSymLink()
                || entry.ownerId() != ::geteuid())
                continue;
            // Nobody works in it while this lock is held; a download of a
            // running copy or a script that still runs holds theirs.
            const FolderLock lock(entry.filePath(), FolderLock::Mode::exclusive);
            if (lock.isHeld())
                QDir(entry.filePath()).removeRecursively();
        }
    });
}

AppUpdateInstaller::~AppUpdateInstaller()
{
    // Nobody is left to hear how it ended: a running download stops, and
    // its thread is gone before the work folder goes.
    m_download->disconnect(this);
    delete m_download;
}

bool AppUpdateInstaller::isRunning() const
{
    return m_download->isRunning();
}

void AppUpdateInstaller::cancel()
{
    m_download->stop();
}

namespace {

// The first count characters as a reader sees them: a letter with its accents
// or an emoji is one character and is never cut in half.
QString firstCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int i = 0; i < count; ++i) {
        if (finder.toNextBoundary() < 0)
            return text;
    }
    return text.left(finder.position());
}

} // namespace

AppUpdateInstaller::InstallError AppUpdateInstaller::InstallError::checksumMismatch(const QString &expected,
                                                                                  const QString &actual)
{
    return InstallError(Kind::checksumMismatch, expected, actual);
}

AppUpdateInstaller::InstallError AppUpdateInstaller::InstallError::destinationNotWritable(const QString &path)
{
    return InstallError(Kind::destinationNotWritable, path);
}

AppUpdateInstaller::InstallError AppUpdateInstaller::InstallError::downloadFailed()
{
    return InstallError(Kind::downloadFailed);
}

AppUpdateInstaller::InstallError AppUpdateInstaller::InstallError::scriptLaunchFailed()
{
    return InstallError(Kind::scriptLaunchFailed);
}

AppUpdateInstaller::InstallError AppUpdateInstaller::InstallError::notAnInstall(const QString &path)
{
    return InstallError(Kind::notAnInstall, path);
}

AppUpdateInstaller::InstallError AppUpdateInstaller::InstallError::untrustedDownload()
{
    return InstallError(Kind::untrustedDownload);
}

AppUpdateInstaller::InstallError AppUpdateInstaller::InstallError::missingDigest()
{
    return InstallError(Kind::missingDigest);
}

AppUpdateInstaller::InstallError AppUpdateInstaller::InstallError::downloadTooLarge(qint64 limit, bool fromManifest)
{
    return InstallError(Kind::downloadTooLarge, QString::number(limit),
                        fromManifest ? QStringLiteral("manifest") : QString());
}

AppUpdateInstaller::InstallError AppUpdateInstaller::InstallError::downloadTooSlow(qint64 minimumBytes, int windowMs)
{
    return InstallError(Kind::downloadTooSlow, QString::number(minimumBytes), QString::number(windowMs));
}

AppUpdateInstaller::InstallError AppUpdateInstaller::InstallError::downloadCancelled()
{
    return InstallError(Kind::downloadCancelled);
}

AppUpdateInstaller::InstallError AppUpdateInstaller::InstallError::downloadInterrupted(const QString &reason)
{
    return InstallError(Kind::downloadInterrupted, reason);
}

AppUpdateInstaller::InstallError AppUpdateInstaller::InstallError::downloadNotSaved(const QString &systemReason)
{
    return InstallError(Kind::downloadNotSaved, systemReason);
}

AppUpdateInstaller::InstallError AppUpdateInstaller::InstallError::installerNotPrepared(const QString &systemReason)
{
    return InstallError(Kind::installerNotPrepared, systemReason);
}

QString AppUpdateInstaller::InstallError::errorDescription() const
{
    switch (m_kind) {
    case Kind::checksumMismatch:
        return QStringLiteral("Downloaded update failed verification (expected ") + firstCharacters(m_first, 12)
            + QStringLiteral("\u2026, got ") + firstCharacters(m_second, 12) + QStringLiteral("\u2026).");
    case Kind::destinationNotWritable:
        return QStringLiteral("Velmorax cannot replace ") + m_first
            + QStringLiteral(". Move Velmorax to Applications or run with permission to update that folder.");
    case Kind::downloadFailed:
        return QStringLiteral("The update download could not be completed.");
    case Kind::scriptLaunchFailed:
        return QStringLiteral("Velmorax could not start the installer.");
    case Kind::notAnInstall:
        return QStringLiteral("Velmorax cannot replace ") + m_first
            + QStringLiteral(" because it is not a Velmorax install folder.");
    case Kind::untrustedDownload:
        return QStringLiteral("The update was not downloaded because its address is not secure (HTTPS is required).");
    case Kind::missingDigest:
        return QStringLiteral(
            "The update was not installed because the release manifest has no SHA-256 digest to verify it.");
    case Kind::downloadTooLarge:
        if (m_second == QLatin1String("manifest"))
            return QStringLiteral("The update download was stopped because it grew past the package size the "
                                  "release manifest gives (%1 bytes).")
                .arg(m_first);
        return QStringLiteral("The update download was stopped because it grew past %1 MB, the largest update "
                              "Velmorax downloads.")
            .arg(m_first.toLongLong() / (1024 * 1024));
    case Kind::downloadTooSlow:
        return QStringLiteral("The update download was stopped because it slowed to less than %1 in %2.")
            .arg(RateFloor::sizeText(m_first.toLongLong()),
                 RateFloor::durationText(std::chrono::milliseconds(m_second.toLongLong())));
    case Kind::downloadCancelled:
        return QStringLiteral("The update download was cancelled.");
    case Kind::downloadInterrupted:
        return QStringLiteral("The update download failed because %1.").arg(m_first);
    case Kind::downloadNotSaved:
        return QStringLiteral("The update could not be installed: could not save the download (%1).").arg(m_first);
    case Kind::installerNotPrepared:
        return QStringLiteral("The update could not be installed: could not prepare the installation (%1).")
            .arg(m_first);
    }
    return {};
}

int AppUpdateInstaller::downloadIdleTimeoutMs() const
{
    return m_downloadWindowMs > 0 ? m_downloadWindowMs : downloadWindowMs;
}

QString AppUpdateInstaller::packageFileName(qint64 build)
{
    return QStringLiteral("Velmorax-update-%1.tar.gz").arg(build);
}

qint64 AppUpdateInstaller::downloadLimit(const VelmoraxUpdateManifest &manifest) const
{
    if (manifest.packageSizeBytes && *manifest.packageSizeBytes > 0)
        return *manifest.packageSizeBytes;
    return m_packageSizeCap;
}

QByteArray AppUpdateInstaller::scriptText()
{
    QFile script(QStringLiteral(":/update/velmorax-install-update.sh"));
    if (!script.open(QIODevice::ReadOnly))
        return {};
    return script.readAll();
}

bool AppUpdateInstaller::isTrustedDownloadURL(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    // Plain HTTP only to this machine, where the release server of a local
    // test runs.
    return scheme == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

QString AppUpdateInstaller::installDestination() const
{
    const BundleLocator &locator = *m_services.locator;
    const std::optional<QString> install = locator.runningInstall();
    // A program that is not an install of its own (a build tree, a
    // distribution package) updates nothing, not even a shared copy: its own
    // folder is the answer, which the checks of install() refuse.
    if (!install)
        return locator.programFolder();
    const QString running = *install;
    const QString root = locator.installRoot();
    if (running.startsWith(root + QLatin1Char('/')))
        return running;
    const QString shared = QDir(root).filePath(locator.bundleName());
    if (QFileInfo::exists(shared))
        return QDir::cleanPath(shared);
    return running;
}

void AppUpdateInstaller::install(const VelmoraxUpdateManifest &manifest)
{
    if (isRunning())
        return;
    m_manifest = manifest;
    m_destination = installDestination();

    // Only a folder that is ours is ever replaced: without an install of its
    // own the destination is the program's folder, which may be /usr/bin.
    if (!BundleLocator::isInstallFolder(m_destination)) {
        fail(InstallError::notAnInstall(m_destination));
        return;
    }
    // The swap renames the folder inside its parent and removes the old copy.
    const QFileInfo destination(m_destination);
    if (!QFileInfo(destination.absolutePath()).isWritable() || !destination.isWritable()) {
        fail(InstallError::destinationNotWritable(m_destination));
        return;
    }
    if (!isTrustedDownloadURL(manifest.downloadURL)) {
        fail(InstallError::untrustedDownload());
        return;
    }
    if (!manifest.sha256 || manifest.sha256->isEmpty()) {
        fail(InstallError::missingDigest());
        return;
    }

    // A private folder (0700) for the package and the script, in folders
    // that are the user's alone as well.
    QString folderError;
    if (!PrivateFolder::make(m_services.workRoot, m_services.ownRoot, &folderError)) {
        fail(InstallError::installerNotPrepared(folderError));
        return;
    }
    m_workDir = std::make_unique<QTemporaryDir>(m_services.workRoot + QStringLiteral("/install-XXXXXX"));
    if (!m_workDir->isValid()) {
        fail(InstallError::installerNotPrepared(m_workDir->errorString()));
        return;
    }
    // A later start leaves the folder alone while this lock is held.
    m_workLock = std::make_unique<FolderLock>(m_workDir->path(), FolderLock::Mode::shared);
    m_packagePath = m_workDir->filePath(packageFileName(manifest.build));
    UpdateDownload::Request request;
    request.url = manifest.downloadURL;
    request.path = m_packagePath;
    // A server that sends more than the release can be (an answer without
    // end) would fill the disk: the download stops past the size.
    request.limit = downloadLimit(manifest);
    // The digest is compared as the manifest gives it, in lower case;
    // blanks around it never match.
    request.expectedSha256 = manifest.sha256->toLower();
    // A redirect must meet the same rule as the address it came from.
    request.redirectAllowed = &isTrustedDownloadURL;
    // A download that receives nothing for the floor's window is given up
    // like one that trickles under it (the floor counts from the first byte,
    // and only windows that brought some).
    request.idleTimeoutMs = downloadIdleTimeoutMs();
    request.minimumBytes = m_downloadMinimumBytes;
    request.rateWindowMs = m_downloadWindowMs;
    const bool sizeFromManifest = manifest.packageSizeBytes && *manifest.packageSizeBytes > 0;
    m_tooLarge = InstallError::downloadTooLarge(request.limit, sizeFromManifest).errorDescription();
    m_download->start(request);
}

void AppUpdateInstaller::downloadFinished(const UpdateDownload::Outcome &outcome)
{
    if (!m_manifest)
        return;
    switch (outcome.result) {
    case UpdateDownload::Result::complete:
        launchReplacementScript();
        return;
    case UpdateDownload::Result::redirectRefused:
        fail(InstallError::untrustedDownload());
        return;
    case UpdateDownload::Result::badStatus:
        fail(InstallError::downloadFailed());
        return;
    case UpdateDownload::Result::tooLarge:
        fail(m_tooLarge);
        return;
    case UpdateDownload::Result::tooSlow:
        fail(InstallError::downloadTooSlow(m_downloadMinimumBytes, m_downloadWindowMs));
        return;
    case UpdateDownload::Result::timedOut:
        // Nothing in that time is less than the floor in it: the same words.
        fail(InstallError::downloadTooSlow(qMax<qint64>(m_downloadMinimumBytes, 1), downloadIdleTimeoutMs()));
        return;
    case UpdateDownload::Result::stopped:
        fail(InstallError::downloadCancelled());
        return;
    case UpdateDownload::Result::digestMismatch:
        fail(InstallError::checksumMismatch(m_manifest->sha256->toLower(), outcome.sha256));
        return;
    case UpdateDownload::Result::connectionFailed:
        fail(InstallError::downloadInterrupted(outcome.reason));
        return;
    case UpdateDownload::Result::failed:
        fail(outcome.reason.isEmpty() ? InstallError::downloadFailed() : InstallError::downloadNotSaved(outcome.reason));
        return;
    }
}

void AppUpdateInstaller::launchReplacementScript()
{
    const QByteArray text = scriptText();
    if (text.isEmpty()) {
        fail(InstallError::scriptLaunchFailed());
        return;
    }
    const QString scriptPath = m_workDir->filePath(
        QStringLiteral("velmorax-install-update-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".sh"));
    QSaveFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly) || script.write(text) != text.size() || !script.commit()) {
        fail(InstallError::installerNotPrepared(script.errorString()));
        return;
    }
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QFile scriptFile(scriptPath);
    if (!scriptFile.setPermissions(mode)) {
        fail(InstallError::installerNotPrepared(scriptFile.errorString()));
        return;
    }

    // Every path reaches the script as an argument; none is part of its text.
    const QStringList arguments{scriptPath, m_packagePath, QDir::cleanPath(m_destination),
                                QString::number(m_services.terminator->processId()), failureReasonPath()};
    if (!m_services.launcher->startDetached(QStringLiteral("/bin/bash"), arguments)) {
        fail(InstallError::scriptLaunchFailed());
        return;
    }
    m_services.terminator->terminateAfter(kQuitDelayMs);

    // From here the script owns the folder: it removes the package and itself.
    // This program's lock stays until it quits; the script holds its own.
    m_workDir->setAutoRemove(false);
    m_workDir.reset();
    m_manifest.reset();
    emit installStarted();
}

void AppUpdateInstaller::fail(const InstallError &error)
{
    fail(error.errorDescription());
}

void AppUpdateInstaller::fail(const QString &message)
{
    cleanUp();
    emit installFailed(message);
}

void AppUpdateInstaller::cleanUp()
{
    // Nothing of a failed attempt is kept: the package and script go with
    // their private folder.
    m_workDir.reset();
    m_workLock.reset();
    m_manifest.reset();
    m_packagePath.clear();
}
