#pragma once

#include "update/VelmoraxUpdateManifest.h"

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class AppUpdateInstaller;
class BundleInfo;
class QNetworkAccessManager;
class QTimer;

// Fetches the release manifest, decides whether it describes a newer release
// than the running one, keeps a one-line status for the views, checks again
// every six hours, and starts the installation on request.
//
// Every operation returns at once and never fails towards its caller: all
// outcomes are reported through status(), isChecking(), isInstallingUpdate()
// and latest(). Lives on the main thread.
class AppUpdateChecker : public QObject
{
    Q_OBJECT

public:
    // info: the program's Info.json keys; network: the manager requests go
    // through; installer: runs installations (not owned).
    AppUpdateChecker(const BundleInfo &info, QNetworkAccessManager *network,
                     AppUpdateInstaller *installer, QObject *parent = nullptr);
    ~AppUpdateChecker() override;

    const std::optional<VelmoraxUpdateManifest> &latest() const { return m_latest; }
    bool isChecking() const { return m_isChecking; }
    bool isInstallingUpdate() const { return m_isInstallingUpdate; }
    QString status() const { return m_status; }
    // True when the last check that ended did not succeed (no answer, an
    // error status, no manifest in it, or an address that was refused);
    // false before the first check and after one that succeeded. The views
    // never call the program up to date after a failed check.
    bool lastCheckFailed() const { return m_lastCheckFailed; }

    // Where the manifest is fetched: Info.json "VelmoraxUpdateManifestURL"
    // when it is an absolute URL, else the shipped default, the member of
    // that name in Info.json's "VelmoraxBuiltInDefaults" object. Empty when
    // neither is usable. Fetched only when it meets the package's rule
    // (AppUpdateInstaller::isTrustedDownloadURL); otherwise every check ends
    // with untrustedManifestStatus().
    QUrl manifestURL() const { return m_manifestURL; }

    QString currentVersion() const;
    qint64 currentBuild() const;
    QString currentVersionLabel() const;
    QString latestVersionLabel() const;
    bool isUpdateAvailable() const;

    // Fetches and decodes the manifest, then sets latest and status.
    // onFinished, when given, runs on the main thread once this check ended,
    // whatever its outcome. A call while a check is in flight joins it
    // instead of asking again (the launch, the window becoming active and the
    // Updates pane often ask at the same moment): one request per check, and
    // every caller hears its end.
    void refresh(std::function<void()> onFinished = {});

    // For the launch, the window becoming active and the monitor: as
    // refresh(), but the answer of a check that ended less than
    // freshAnswerAge() ago stands instead of a new request (at launch these
    // come within moments of each other, and a loopback or fast server has
    // answered the first before the next asks). onFinished then runs at once.
    // The Updates pane and the user's own request always ask.
    void refreshUnlessFresh(std::function<void()> onFinished = {});
    void setFreshAnswerAge(std::chrono::milliseconds age) { m_freshAnswerAge = age; }
    std::chrono::milliseconds freshAnswerAge() const { return m_freshAnswerAge; }

    // Starts the monitor: a fetch at once (or a fresh answer, as in
    // refreshUnlessFresh()), then one six hours after the end of the previous
    // one. A second call while it runs does nothing.
    void beginUpdateMonitoring();
    bool isMonitoring() const { return m_monitoring; }

    // Told the reason when an installation installed nothing (the status
    // then holds the same text).
    using InstallFailed = std::function<void(const QString &reason)>;

    // Starts the installation on the next turn of the event loop. onFailed,
    // when given, hears of its failure, so the place that asked can say why.
    void openUpdate(InstallFailed onFailed = {});

    // Installs latest when it is an available update and no installation
    // runs; otherwise does nothing (and onFailed is dropped: nothing was
    // attempted).
    void installUpdate(InstallFailed onFailed = {});

    // True while the installation started here downloads its package: from
    // installUpdate() until the replacement script starts or the
    // installation fails. Only then can it be cancelled.
    bool isDownloadingUpdate() const { return m_isDownloadingUpdate; }
    // Stops that download: the installation fails with the installer's
    // cancelled text, and "Update now" can be pressed again. Does nothing
    // when no download runs.
    void cancelUpdate();

    // Pause between two fetches of the monitor, the request time-out (a
    // request that receives nothing for that long is given up), and the
    // deadline of a whole check (a manifest that trickles in is given up
    // then, however it keeps the connection alive).
    void setUpdateCheckInterval(std::chrono::milliseconds interval) { m_checkInterval = interval; }
    std::chrono::milliseconds updateCheckInterval() const { return m_checkInterval; }
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }
    std::chrono::milliseconds requestTimeout() const { return m_requestTimeout; }
    void setCheckDeadline(std::chrono::milliseconds deadline) { m_checkDeadline = deadline; }
    std::chrono::milliseconds checkDeadline() const { return m_checkDeadline; }

    // The most of an answer a check reads: a release manifest is a few
    // hundred bytes (its release notes included); one that is larger is
    // refused without reading further.
    static constexpr qint64 maxManifestBytes = 64 * 1024;

    // "1.4" → "V1.4", " 2.0 " → "V2.0", "V3" and "v3" unchanged, "" → "V1.0".
    static QString displayVersionLabel(const QString &version);

    // Orders two version texts piece by piece ("1.10" is newer than "1.9",
    // "1.2" equals "1.2.0"): > 0 when first is newer, < 0 when second is
    // newer, 0 when they are the same.
    static int compareVersion(const QString &first, const QString &second);

    static QString idleStatus();
    static QString untrustedManifestStatus();
    // The status of a check whose answer passed maxManifestBytes, or had not
    // come whole by the deadline.
    static QString manifestTooLargeStatus();
    static QString manifestTooSlowStatus(std::chrono::milliseconds deadline);
    // The status of a check whose request was sent on from address to
    // address without end, or to an address not followed: in the words
    // sign-in uses (NetworkFailure::reason), networkText the network
    // layer's own ("Too many redirects").
    static QString redirectFailedStatus(QNetworkReply::NetworkError error, const QString &networkText);

signals:
    // Announced on every write of a published value (changed or not), and
    // once more when a fetch changed the availability of an update.
    void changed();
    void latestChanged();
    void isCheckingChanged(bool checking);
    void isInstallingUpdateChanged(bool installing);
    void statusChanged(const QString &status);
    void lastCheckFailedChanged(bool failed);

private:
    void setLatest(const VelmoraxUpdateManifest &manifest);
    void setChecking(bool checking);
    void setInstallingUpdate(bool installing);
    void setStatus(const QString &status);
    void setLastCheckFailed(bool failed);
    void checkEnded(bool wasAvailable, const QString &status, bool succeeded);
    void monitorPass();
    void installationStarted();
    void installationFailed(const QString &message);

    const BundleInfo &m_info;
    QPointer<QNetworkAccessManager> m_network;
    QPointer<AppUpdateInstaller> m_installer;

    std::optional<VelmoraxUpdateManifest> m_latest;
    bool m_isChecking = false;
    bool m_isInstallingUpdate = false;
    bool m_isDownloadingUpdate = false;
    QString m_status;
    bool m_lastCheckFailed = false;
    QUrl m_manifestURL;
    // The callers waiting for the check in flight, if one is.
    std::optional<QList<std::function<void()>>> m_waiting;
    // The callers of the installation in progress that wait for its failure.
    QList<InstallFailed> m_failureListeners;

    bool m_monitoring = false;
    QTimer *m_monitorTimer = nullptr;
    std::chrono::milliseconds m_checkInterval = std::chrono::hours(6);
    std::chrono::milliseconds m_requestTimeout = std::chrono::seconds(12);
    std::chrono::milliseconds m_checkDeadline = std::chrono::seconds(30);
    std::chrono::milliseconds m_freshAnswerAge = std::chrono::seconds(5);
    // When the last check ended; empty before the first.
    std::optional<std::chrono::steady_clock::time_point> m_lastCheckEnded;
};
