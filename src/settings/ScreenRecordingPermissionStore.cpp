/*
 * Holds the screen-recording permission state that the panel shows and runs the steps that change
 * it. refresh() and requestAccess() set a provisional state from a quick access check, then start
 * an asynchronous capture probe. applyCaptureTest() turns the probe's outcome into a ready,
 * restart or allow state. updateMonitoring() then either ends polling and dismisses the guide, or
 * starts a loop that calls refresh() every pollInterval. Each setter emits changed() on every call
 * and its specific signal only when the value moves.
 */
#include "settings/ScreenRecordingPermissionStore.h"

#include "model/ColorHex.h"
#include "platform/AppTerminator.h"
#include "platform/BundleInfo.h"
#include "platform/ProcessLauncher.h"
#include "platform/ScreenCaptureAccess.h"
#include "settings/PermissionGuide.h"

#include <QPointer>

namespace {

const QString titleCreated = QStringLiteral("Screen Recording");
const QString statusCreated = QStringLiteral("Velmorax needs Screen Recording so it can capture your display.");
const QString titleReady = QStringLiteral("Ready to capture");
const QString statusReady = QStringLiteral("Screen Recording is on. You can take screenshots now.");
const QString titleFinishing = QStringLiteral("Finishing setup");
const QString statusFinishingRefresh =
    QStringLiteral("Screen Recording shows as on. Velmorax is confirming capture access.");
const QString statusFinishingRequest = QStringLiteral("Approval received. Velmorax is confirming capture access.");
const QString titleAllow = QStringLiteral("Allow Screen Recording");
const QString statusAllowRefresh = QStringLiteral(
    "Turn on Velmorax in System Settings, then return here. Velmorax will detect it automatically.");
const QString statusAllowRequest =
    QStringLiteral("The screen could not be read: Velmorax needs an X11 desktop session.");
const QString statusAllowNoDisplay = QStringLiteral("Turn on Velmorax in System Settings, then return here.");
const QString statusAllowFailed = QStringLiteral("Turn on Velmorax in Screen Recording settings, then return here.");
const QString titleRestart = QStringLiteral("Restart Velmorax");
const QString statusRestart =
    QStringLiteral("Screen Recording is on, but Velmorax needs a quick restart to use it.");

} // namespace

// One polling loop: waiting for its next turn (wait holds the timer), or
// cancelled. A cancelled wait still runs that turn's readiness check and
// refresh once before the loop ends.
struct ScreenRecordingPermissionStore::MonitorLoop
{
    // Zero while no timer is pending for this loop.
    Scheduler::Ticket wait = 0;
    bool cancelled = false;
};

// Starts with the created texts until the first refresh or request; the build channel is read at
// once.
ScreenRecordingPermissionStore::ScreenRecordingPermissionStore(const Dependencies &dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(dependencies)
    , m_statusTitle(titleCreated)
    , m_status(statusCreated)
    , m_buildChannel(BuildChannel::current(*dependencies.info))
{
}

ScreenRecordingPermissionStore::~ScreenRecordingPermissionStore()
{
    // The loop's timer is guarded by this object; dropping it is enough.
    if (m_monitor && m_monitor->wait)
        m_deps.scheduler->cancel(m_monitor->wait);
}

// Readiness is checked first, so a ready store shows the seal whatever m_needsRelaunch holds.
QString ScreenRecordingPermissionStore::statusSymbol() const
{
    if (isReady())
        return QStringLiteral("checkmark.seal.fill");
    if (m_needsRelaunch)
        return QStringLiteral("arrow.clockwise.circle.fill");
    return QStringLiteral("rectangle.dashed.badge.record");
}

QColor ScreenRecordingPermissionStore::statusTint() const
{
    QColor tint = isReady() ? StandardColor::green()
                 : m_needsRelaunch ? StandardColor::orange()
                                   : StandardColor::purple();
    tint.setAlphaF(isReady() ? 0.88f : 0.9f);
    return tint;
}

// With sh -c, the word after the command text becomes $0 and only names the shell. The 0.6 s sleep
// runs in the detached shell while this process terminates.
QStringList ScreenRecordingPermissionStore::relaunchArguments(const QString &executablePath)
{
    // The path travels as the shell's $1, never inside the command text.
    return {QStringLiteral("-c"), QStringLiteral("sleep 0.6; exec \"$1\""), QStringLiteral("velmorax-relaunch"),
            executablePath};
}

void ScreenRecordingPermissionStore::refresh()
{
    // Checking is raised first, so every changed() emitted below already reports a check in
    // progress.
    setIsChecking(true);
    setBuildChannel(BuildChannel::current(*m_deps.info));
    // Any restart state is cleared here; the probe decides it again.
    setNeedsRelaunch(false);
    // The quick check sets hasAccess only; readiness still reflects the last probe that finished.
    setHasAccess(m_deps.access->preflight());
    if (isReady()) {
        setStatusTexts(titleReady, statusReady);
    } else if (m_hasAccess) {
        setStatusTexts(titleFinishing, statusFinishingRefresh);
    } else {
        // Without access, an earlier successful capture test no longer counts, so it is cleared
        // before the next probe.
        setDidRunCaptureTest(false);
        setStatusTexts(titleAllow, statusAllowRefresh);
    }
    scheduleCaptureTest();
}

void ScreenRecordingPermissionStore::requestAccess()
{
    // Records whether this request began while not ready. Only such a request lets a later failed
    // probe trigger the automatic relaunch.
    m_isWaitingForPermissionRestart = !isReady();
    setIsChecking(true);
    setNeedsRelaunch(false);
    bool granted = m_deps.access->request();
    // A false answer from request() falls back to preflight(), so access counts if either reports
    // it.
    if (!granted)
        granted = m_deps.access->preflight();
    setHasAccess(granted);
    if (isReady()) {
        applyReadyStatus();
    } else if (m_hasAccess) {
        setStatusTexts(titleFinishing, statusFinishingRequest);
    } else {
        setDidRunCaptureTest(false);
        setStatusTexts(titleAllow, statusAllowRequest);
    }
    scheduleCaptureTest();
}

void ScreenRecordingPermissionStore::startPermissionFlow()
{
    m_isWaitingForPermissionRestart = !isReady();
    requestAccess();
    // After guideDelay the guide appears only if neither a finished probe nor a fresh quick check
    // shows access. Each call schedules its own delayed check.
    m_deps.scheduler->after(guideDelay, this, [this] {
        if (!isReady() && !m_deps.access->preflight())
            m_deps.guide->present();
    });
}

void ScreenRecordingPermissionStore::openSystemSettings()
{
    m_deps.guide->present();
}

void ScreenRecordingPermissionStore::applyReadyStatus()
{
    setNeedsRelaunch(false);
    setStatusTexts(titleReady, statusReady);
}

void ScreenRecordingPermissionStore::scheduleCaptureTest()
{
    // Probes are never superseded: each one applies its outcome when it
    // completes, so with overlapping probes the last to complete stands.
    QPointer<ScreenRecordingPermissionStore> self(this);
    m_deps.access->probe(this, [self](ScreenCaptureProbeOutcome outcome) {
        if (!self)
            return;
        self->applyCaptureTest(outcome);
        // Checked again because the changed() handlers run inside applyCaptureTest could have
        // deleted the store.
        if (self)
            self->updateMonitoring();
    });
}

void ScreenRecordingPermissionStore::applyCaptureTest(const ScreenCaptureProbeOutcome &outcome)
{
    // Success needs both no failure and at least one display. An outcome that did not fail but saw
    // zero displays takes the no-display allow text.
    if (!outcome.failed && outcome.displayCount > 0) {
        setHasAccess(true);
        setDidRunCaptureTest(true);
        // Access is confirmed: a later failure must not restart the program
        // by itself, which would lose captures, clipboard history and
        // annotations held only in memory.
        m_isWaitingForPermissionRestart = false;
        applyReadyStatus();
    } else {
        setDidRunCaptureTest(false);
        // hasAccess is what the last refresh or request set. Access reported while capture still
        // fails means the program must restart to use it.
        if (m_hasAccess) {
            setNeedsRelaunch(true);
            setStatusTexts(titleRestart, statusRestart);
            restartAfterPermissionIfNeeded();
        } else {
            setNeedsRelaunch(false);
            setStatusTexts(titleAllow, outcome.failed ? statusAllowFailed : statusAllowNoDisplay);
        }
    }
    // Checking ends only when a probe completes. With overlapping probes, the first to complete
    // clears it while others still run.
    setIsChecking(false);
}

void ScreenRecordingPermissionStore::updateMonitoring()
{
    // Beginning does nothing while a loop already runs, so each probe completion can call this
    // freely.
    if (isReady()) {
        endPermissionMonitoring();
        m_deps.guide->dismiss();
    } else {
        beginPermissionMonitoring();
    }
}

void ScreenRecordingPermissionStore::beginPermissionMonitoring()
{
    if (m_monitor)
        return;
    // Shared, so a cancelled loop's pending turn keeps it alive after m_monitor has moved on.
    m_monitor = std::make_shared<MonitorLoop>();
    waitForNextPoll(m_monitor);
}

void ScreenRecordingPermissionStore::waitForNextPoll(const std::shared_ptr<MonitorLoop> &loop)
{
    // A cancelled loop stops here. It clears m_monitor only if no newer loop has replaced it.
    if (loop->cancelled) {
        if (m_monitor == loop)
            m_monitor.reset();
        return;
    }
    loop->wait = m_deps.scheduler->after(pollInterval, this, [this, loop] { pollTurn(loop); });
}

void ScreenRecordingPermissionStore::pollTurn(const std::shared_ptr<MonitorLoop> &loop)
{
    // The timer has fired, so its ticket is spent and must not be cancelled later.
    loop->wait = 0;
    // A ready store ends the loop without another refresh.
    if (isReady()) {
        if (m_monitor == loop)
            m_monitor.reset();
        return;
    }
    // While this loop is still m_monitor, the probe's later call to beginPermissionMonitoring
    // returns early.
    refresh();
    // A cancelled loop ends inside waitForNextPoll after this last refresh.
    waitForNextPoll(loop);
}

void ScreenRecordingPermissionStore::endPermissionMonitoring()
{
    if (!m_monitor)
        return;
    // The loop is detached first, so a begin during its final turn starts a fresh loop rather than
    // finding this one.
    const std::shared_ptr<MonitorLoop> loop = std::move(m_monitor);
    m_monitor.reset();
    loop->cancelled = true;
    if (loop->wait) {
        // The cut-short wait ends at once and its turn still runs: one more
        // readiness check and refresh on the next turn, then the loop ends.
        m_deps.scheduler->cancel(loop->wait);
        loop->wait = 0;
        m_deps.scheduler->nextTurn(this, [this, loop] { pollTurn(loop); });
    }
}

void ScreenRecordingPermissionStore::restartAfterPermissionIfNeeded()
{
    // The relaunch happens at most once per run, only after a request that began while not ready,
    // and only when a restart is needed. The waiting flag is consumed, so later failures do
    // nothing.
    if (!m_isWaitingForPermissionRestart || !m_needsRelaunch || m_didRestartAfterPermission)
        return;
    m_didRestartAfterPermission = true;
    m_isWaitingForPermissionRestart = false;
    // Delayed by relaunchDelay, so the restart status is on screen before the program ends.
    m_deps.scheduler->after(relaunchDelay, this, [this] { relaunchVelmorax(); });
}

void ScreenRecordingPermissionStore::relaunchVelmorax()
{
    setNeedsRelaunch(false);
    // A failed launch is ignored: the program ends all the same and the user
    // opens it again by hand.
    m_deps.launcher->startDetached(QStringLiteral("/bin/sh"), relaunchArguments(m_deps.executablePath));
    m_deps.terminator->terminateNow();
}

void ScreenRecordingPermissionStore::setHasAccess(bool value)
{
    // Emits only changed(), even when the value is unchanged; this setter has no specific signal.
    m_hasAccess = value;
    emit changed();
}

void ScreenRecordingPermissionStore::setDidRunCaptureTest(bool value)
{
    const bool was = m_didRunCaptureTest;
    m_didRunCaptureTest = value;
    emit changed();
    // isReadyChanged follows the capture-test flag, not hasAccess.
    if (was != value)
        emit isReadyChanged();
}

void ScreenRecordingPermissionStore::setIsChecking(bool value)
{
    const bool was = m_isChecking;
    m_isChecking = value;
    emit changed();
    if (was != value)
        emit isCheckingChanged();
}

void ScreenRecordingPermissionStore::setStatusTexts(const QString &title, const QString &status)
{
    // Title and status are set in turn, each with its own changed(). A listener on the first
    // changed() sees the new title with the old status.
    const bool titleMoved = m_statusTitle != title;
    m_statusTitle = title;
    emit changed();
    if (titleMoved)
        emit statusTitleChanged();
    const bool statusMoved = m_status != status;
    m_status = status;
    emit changed();
    if (statusMoved)
        emit statusChanged();
}

void ScreenRecordingPermissionStore::setBuildChannel(VelmoraxBuildChannel value)
{
    // buildChannelChanged fires only when the new channel differs from the old one.
    const bool was = m_buildChannel != value;
    m_buildChannel = value;
    emit changed();
    if (was)
        emit buildChannelChanged();
}

void ScreenRecordingPermissionStore::setNeedsRelaunch(bool value)
{
    const bool was = m_needsRelaunch;
    m_needsRelaunch = value;
    emit changed();
    if (was != value)
        emit needsRelaunchChanged();
}
