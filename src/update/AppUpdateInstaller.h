#pragma once

#include "update/UpdateDownload.h"
#include "update/VelmoraxUpdateManifest.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>

class AppTerminator;
class BundleLocator;
class FolderLock;
class ProcessLauncher;
class QTemporaryDir;

// Installs a release: chooses the install folder to replace, downloads the
// release package (a .tar.gz holding "Velmorax/"), verifies its SHA-256
// digest, and starts a bash script that swaps the folder once this program
// has quit; then quits 0.35 s later.
//
// install() returns at once and ends with exactly one signal: installStarted()
// when the script runs and the quit is scheduled, or installFailed(text) when
// nothing was started and the installed program is untouched. A call while
// an installation runs is ignored.
//
// Safety: only a folder carrying the install marker is replaced; the package
// must come over HTTPS (plain HTTP only from a loopback address) and match
// the manifest's SHA-256 digest, which is required. A download stops once it
// passes the manifest's "package_size_bytes" (or the cap), and every folder
// it uses in the cache is the user's alone (0700). The download, its writes
// and its digest run on a thread of their own (UpdateDownload), reading only
// a few MiB ahead of the disk, and stop when they trickle in slower than a
// floor, when the server goes quiet for the floor's window, or when the user
// cancels.
class AppUpdateInstaller : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        const BundleLocator *locator = nullptr;
        ProcessLauncher *launcher = nullptr;
        AppTerminator *terminator = nullptr;
        // Where a private folder for the package and the script is made;
        // empty means "<cache>/Velmorax/Updates".
        QString workRoot;
        // The folder of this program's own above workRoot, kept 0700 with
        // it; empty means "<cache>/Velmorax" with the default workRoot, and
        // workRoot alone otherwise.
        QString ownRoot;
    };

    // The running program's locator, launcher and terminator.
    explicit AppUpdateInstaller(QObject *parent = nullptr);
    explicit AppUpdateInstaller(Services services, QObject *parent = nullptr);
    ~AppUpdateInstaller() override;

    virtual void install(const VelmoraxUpdateManifest &manifest);
    // True from install() until its signal.
    bool isRunning() const;
    // Stops the download of the installation in progress: it ends with
    // installFailed(the cancelled text), leaving nothing behind. Does nothing
    // once the download ended (the replacement script runs, or runs no more).
    virtual void cancel();

    // The install folder to replace: the running install when it sits in the
    // install root, else "<root>/Velmorax" when that exists, else the
    // running install. A program without an install of its own gets its own
    // folder, which the checks of install() then refuse.
    QString installDestination() const;

    // Where the replacement script leaves the reason of an installation that
    // failed after this program quit: "<work root>/last-install-failure.txt".
    QString failureReasonPath() const;
    // That reason, once: the file is removed when read. Nothing when there is
    // none (or it is not a small regular file).
    std::optional<QString> takeFailureReason() const;

    // Removes, away from the main thread, the work folders of installs that
    // were killed or failed ("<work root>/install-XXXXXX" with their package
    // and script), but none that an installation works in right now (this
    // program's download, or a replacement script that still runs). The
    // failure reason stays for takeFailureReason().
    QFuture<void> removeLeftovers() const;

    // "Velmorax-update-<build>.tar.gz".
    static QString packageFileName(qint64 build);

    // The most a download may bring when the manifest gives no
    // "package_size_bytes": 512 MiB, many times the size of a release
    // package (the program, its resources and the media module), yet far
    // from what fills a cache disk.
    static constexpr qint64 maxPackageBytes = 512LL * 1024 * 1024;
    // The size a download of manifest may reach: the manifest's
    // "package_size_bytes" when it gives a positive one, else the cap
    // (maxPackageBytes unless set otherwise).
    qint64 downloadLimit(const VelmoraxUpdateManifest &manifest) const;
    // The cap for manifests without a size (tests use a small one).
    void setPackageSizeCap(qint64 bytes) { m_packageSizeCap = bytes; }

    // The download's rate floor: a minute that brings some bytes but fewer
    // than 60 KB (about 1 KB a second) ends it. A deadline for the whole
    // download would have to be hours long not to fail an honest slow link
    // on a large package, and would hold a download that trickles as long;
    // a floor ends a trickle within a minute whatever the package's size,
    // while any link that moves finishes. A minute without a byte, before
    // the answer or in its middle, is the idle time-out's, which follows the
    // window and ends the download with the same words. Tests use a short
    // window.
    static constexpr qint64 downloadMinimumBytes = 60 * 1024;
    static constexpr int downloadWindowMs = 60 * 1000;
    void setDownloadRateFloor(qint64 minimumBytes, int windowMs)
    {
        m_downloadMinimumBytes = minimumBytes;
        m_downloadWindowMs = windowMs;
    }
    // The window, or a minute when there is none.
    int downloadIdleTimeoutMs() const;

    // True for an https URL, or an http URL to a loopback address.
    static bool isTrustedDownloadURL(const QUrl &url);

    // Why an installation did not start. errorDescription() is the text
    // installFailed() carries.
    class InstallError
    {
    public:
        enum class Kind {
            checksumMismatch,
            destinationNotWritable,
            downloadFailed,
            scriptLaunchFailed,
            // Refusals of our own: a folder that is not an install, a
            // download over an insecure address, a manifest without digest.
            notAnInstall,
            untrustedDownload,
            missingDigest,
            // The download passed the size the manifest gives, or the cap
            // when it gives none.
            downloadTooLarge,
            // The download came slower than its rate floor.
            downloadTooSlow,
            // The user stopped the download.
            downloadCancelled,
            // The download's connection failed, or the package could not be
            // written; the reason in plain words, or the system's.
            downloadInterrupted,
            downloadNotSaved,
            // The folder or the script for the installation could not be
            // made; the system's reason.
            installerNotPrepared,
        };

        static InstallError checksumMismatch(const QString &expected, const QString &actual);
        static InstallError destinationNotWritable(const QString &path);
        static InstallError downloadFailed();
        static InstallError scriptLaunchFailed();
        static InstallError notAnInstall(const QString &path);
        static InstallError untrustedDownload();
        static InstallError missingDigest();
        // limit in bytes; fromManifest: it is the manifest's size.
        static InstallError downloadTooLarge(qint64 limit, bool fromManifest);
        // minimumBytes arrived in no window of windowMs.
        static InstallError downloadTooSlow(qint64 minimumBytes, int windowMs);
        static InstallError downloadCancelled();
        // reason: a clause (NetworkFailure::reason).
        static InstallError downloadInterrupted(const QString &reason);
        static InstallError downloadNotSaved(const QString &systemReason);
        static InstallError installerNotPrepared(const QString &systemReason);

        Kind kind() const { return m_kind; }
        QString errorDescription() const;

    private:
        explicit InstallError(Kind kind, QString first = {}, QString second = {})
            : m_kind(kind), m_first(std::move(first)), m_second(std::move(second))
        {
        }

        Kind m_kind;
        QString m_first;  // expected digest, the folder's path, the size limit, the floor's bytes, or a reason
        QString m_second; // actual digest, "manifest" for the manifest's size, or the floor's window
    };

    // The replacement script, as shipped inside the program.
    static QByteArray scriptText();

signals:
    void installStarted();
    void installFailed(const QString &message);

private:
    void downloadFinished(const UpdateDownload::Outcome &outcome);
    void launchReplacementScript();
    void fail(const InstallError &error);
    void fail(const QString &message);
    void cleanUp();

    Services m_services;

    // The installation in progress.
    std::optional<VelmoraxUpdateManifest> m_manifest;
    QString m_destination;
    std::unique_ptr<QTemporaryDir> m_workDir;
    // Held from the work folder's making until this object goes: the
    // replacement script takes one of its own when it starts.
    std::unique_ptr<FolderLock> m_workLock;
    QString m_packagePath;
    qint64 m_packageSizeCap = maxPackageBytes;
    qint64 m_downloadMinimumBytes = downloadMinimumBytes;
    int m_downloadWindowMs = downloadWindowMs;
    QString m_tooLarge; // the text of a download that passed its limit
    UpdateDownload *m_download;
};
