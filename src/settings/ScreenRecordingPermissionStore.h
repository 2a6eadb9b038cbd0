#pragma once

#include "platform/Scheduler.h"
#include "settings/VelmoraxBuildChannel.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <memory>

class AppTerminator;
class BundleInfo;
class PermissionGuide;
class ProcessLauncher;
class ScreenCaptureAccess;
struct ScreenCaptureProbeOutcome;

// The program's one authority on whether it may capture the screen.
//
// Captures count as possible, and the store as ready, only once a probe made
// in this run has listed at least one screen: the preflight alone never makes
// it ready. refresh() starts a probe and returns at once, so isReady() read
// right after it answers with the most recent probe that completed before
// the call (false while none has). Overlapping probes all apply their
// outcome, in the order they complete; the last one stands.
//
// Around the probe the store keeps a title and a sentence for the permission
// panel, asks for access, shows the guide 700 ms after the user started the
// permission flow, polls every 1.5 s while access is missing, and relaunches
// the program once by itself when access is reported but the probe still
// fails after the user started the flow. The automatic relaunch is disarmed
// as soon as a probe finds the store ready, so a later failure never
// restarts the program (and loses its unsaved work) unasked.
//
// Every property assignment emits changed(), also when the value stays the
// same; each property's own signal fires only when its value changed.
// Main thread only.
class ScreenRecordingPermissionStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isReady READ isReady NOTIFY isReadyChanged)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)
    Q_PROPERTY(bool needsRelaunch READ needsRelaunch NOTIFY needsRelaunchChanged)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY statusTitleChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    // Everything the store acts through; all outlive it.
    struct Dependencies
    {
        ScreenCaptureAccess *access = nullptr;
        Scheduler *scheduler = nullptr;
        PermissionGuide *guide = nullptr;
        ProcessLauncher *launcher = nullptr;
        AppTerminator *terminator = nullptr;
        const BundleInfo *info = nullptr;
        // The running program's executable, started again by a relaunch.
        QString executablePath;
    };

    // Delays, in milliseconds.
    static constexpr int guideDelay = 700;
    static constexpr int relaunchDelay = 900;
    static constexpr int pollInterval = 1500;

    // Asks nothing of the system and starts nothing.
    explicit ScreenRecordingPermissionStore(const Dependencies &dependencies, QObject *parent = nullptr);
    ~ScreenRecordingPermissionStore() override;

    bool hasAccess() const { return m_hasAccess; }
    bool didRunCaptureTest() const { return m_didRunCaptureTest; }
    bool isReady() const { return m_didRunCaptureTest; }
    bool isChecking() const { return m_isChecking; }
    QString statusTitle() const { return m_statusTitle; }
    QString status() const { return m_status; }
    VelmoraxBuildChannel buildChannel() const { return m_buildChannel; }
    bool needsRelaunch() const { return m_needsRelaunch; }

    // "checkmark.seal.fill" when ready, else "arrow.clockwise.circle.fill"
    // when a relaunch is needed, else "rectangle.dashed.badge.record".
    QString statusSymbol() const;
    // Green, orange or purple, in the same order.
    QColor statusTint() const;

    // Re-reads the preflight, sets the texts and starts a probe.
    void refresh();
    // The panel's "Allow Screen Recording": asks for access, probes, and
    // shows the guide 700 ms later if access is still missing.
    void startPermissionFlow();
    // Shows the guide; nothing else.
    void openSystemSettings();
    // Starts the program again after a short wait and ends this one.
    void relaunchVelmorax();

    // Polls every 1.5 s while access is missing; a second begin is ignored.
    void beginPermissionMonitoring();
    void endPermissionMonitoring();
    bool isMonitoring() const { return m_monitor != nullptr; }

    // The command a relaunch starts: "/bin/sh" with these arguments.
    static QStringList relaunchArguments(const QString &executablePath);

signals:
    // Every assignment of a property, also when its value stays the same.
    void changed();
    void isReadyChanged();
    void isCheckingChanged();
    void needsRelaunchChanged();
    void statusTitleChanged();
    void statusChanged();
    void buildChannelChanged();

private:
    struct MonitorLoop;

    void requestAccess();
    void applyReadyStatus();
    void scheduleCaptureTest();
    void applyCaptureTest(const ScreenCaptureProbeOutcome &outcome);
    void updateMonitoring();
    void restartAfterPermissionIfNeeded();
    void waitForNextPoll(const std::shared_ptr<MonitorLoop> &loop);
    void pollTurn(const std::shared_ptr<MonitorLoop> &loop);

    void setHasAccess(bool value);
    void setDidRunCaptureTest(bool value);
    void setIsChecking(bool value);
    void setStatusTexts(const QString &title, const QString &status);
    void setBuildChannel(VelmoraxBuildChannel value);
    void setNeedsRelaunch(bool value);

    Dependencies m_deps;
    bool m_hasAccess = false;
    bool m_didRunCaptureTest = false;
    bool m_isChecking = false;
    QString m_statusTitle;
    QString m_status;
    VelmoraxBuildChannel m_buildChannel;
    bool m_needsRelaunch = false;

    std::shared_ptr<MonitorLoop> m_monitor;
    bool m_isWaitingForPermissionRestart = false;
    bool m_didRestartAfterPermission = false;
};
