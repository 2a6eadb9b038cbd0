/*
 * Drives the screen-recording guide. present() tries the settings deep links in order until one
 * opens, creates the overlay panel on first use, and restarts a self-rescheduling timer. Each
 * timer tick moves the panel to the frontmost settings window. dismiss() cancels the pending tick
 * and orders the panel out; the destructor also cancels the tick and deletes the panel. The tick
 * ticket is zero whenever no tick is pending, which isTracking reports.
 */
#include "settings/ScreenRecordingPermissionGuide.h"

#include "canvas/OverlayPanel.h"
#include "platform/ScreenInfo.h"
#include "platform/SystemSettings.h"
#include "settings/ScreenRecordingPermissionGuideView.h"

#include <QUrl>

#include <algorithm>

ScreenRecordingPermissionGuide::ScreenRecordingPermissionGuide(const Dependencies &dependencies, QObject *parent)
    : QObject(parent), m_deps(dependencies)
{
}

ScreenRecordingPermissionGuide::~ScreenRecordingPermissionGuide()
{
    if (m_trackingTicket)
        m_deps.scheduler->cancel(m_trackingTicket);
    // m_panel is a QPointer, so data() is null once the panel is gone and the delete does nothing.
    delete m_panel.data();
}

QStringList ScreenRecordingPermissionGuide::deepLinks()
{
    return {
        QStringLiteral("x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_ScreenCapture"),
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"),
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security"),
    };
}

QPointF ScreenRecordingPermissionGuide::origin(const SystemSettingsWindow &window)
{
    const qreal w = windowSize.width();
    const qreal h = windowSize.height();
    const QRectF &f = window.frame;
    const QRectF &v = window.visibleFrame;
    // The content area never counts as narrower than the panel. A 900-wide frame gives content 724
    // and x = left + 176 + 82; a 700-wide frame gives 560 and x = left + 176.
    const qreal contentWidth = std::max(f.width() - sidebarWidth, w);
    qreal x = f.left() + sidebarWidth + (contentWidth - w) / 2;
    qreal y = f.top() + bottomOffset; // bottom-left coordinates: top() is the bottom edge
    // Example: a visible frame from 0 to 1440 wide limits x to between 10 and 1440 - 560 - 10 =
    // 870.
    x = std::min(std::max(x, v.left() + screenMargin), v.left() + v.width() - w - screenMargin);
    y = std::min(std::max(y, v.top() + screenMargin), v.top() + v.height() - h - screenMargin);
    return {x, y};
}

void ScreenRecordingPermissionGuide::present()
{
    openScreenRecordingSettings();
    ensurePanel();
    startTracking();
}

void ScreenRecordingPermissionGuide::dismiss()
{
    if (m_trackingTicket) {
        m_deps.scheduler->cancel(m_trackingTicket);
        m_trackingTicket = 0;
    }
    if (m_panel)
        m_panel->orderOut();
}

void ScreenRecordingPermissionGuide::openScreenRecordingSettings()
{
    for (const QString &text : deepLinks()) {
        // StrictMode rejects malformed text; an invalid link is skipped, not handed to the system.
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid())
            continue;
        // Stops at the first link the system opens. If none opens, present() still shows and
        // tracks the panel.
        if (m_deps.system->open(url))
            return;
    }
}

void ScreenRecordingPermissionGuide::ensurePanel()
{
    if (m_panel)
        return;
    OverlayPanel::Recipe recipe;
    recipe.title = QStringLiteral("Velmorax Screen Recording Guide");
    recipe.level = OverlayPanel::statusBarLevel;
    recipe.canBecomeKey = false;
    recipe.initialSize = windowSize.toSize();
    auto *panel = new OverlayPanel(recipe, m_deps.levels);
    // The close callback holds a QPointer, so a Back click after the guide is destroyed does
    // nothing.
    QPointer<ScreenRecordingPermissionGuide> self(this);
    m_view = new ScreenRecordingPermissionGuideView(*m_deps.bundle, *m_deps.info, [self] {
        if (self)
            self->dismiss();
    });
    panel->setContent(m_view);
    panel->resize(windowSize.toSize());
    m_panel = panel;
}

void ScreenRecordingPermissionGuide::startTracking()
{
    // Cancelling first keeps a repeated present() from running two tick chains side by side.
    if (m_trackingTicket)
        m_deps.scheduler->cancel(m_trackingTicket);
    // The next tick is scheduled before the immediate update, so the panel is placed at once and
    // then every trackingInterval.
    scheduleTick();
    updatePanelPosition();
}

void ScreenRecordingPermissionGuide::scheduleTick()
{
    m_trackingTicket = m_deps.scheduler->after(trackingInterval, this, [this] {
        // Each tick clears its own spent ticket and schedules the next before moving the panel, so
        // one tick is pending while tracking.
        m_trackingTicket = 0;
        scheduleTick();
        updatePanelPosition();
    });
}

void ScreenRecordingPermissionGuide::updatePanelPosition()
{
    if (!m_panel)
        return;
    const std::optional<SystemSettingsWindow> window = SystemSettingsWindowFinder::frontmostWindow(*m_deps.system);
    if (!window) {
        // With no settings window the panel hides but ticking goes on, so it reappears when a
        // window comes back.
        m_panel->orderOut();
        return;
    }
    // The desktop's bottom-left coordinates flip to Qt's about the height of
    // the first screen, whose corner is the origin of both.
    const QList<WindowServerScreen> screens = m_deps.system->screens();
    // With no screens reported the flip uses a height of zero.
    const qreal firstHeight = screens.isEmpty() ? 0 : screens.first().frame.height();
    const QRectF frame = ScreenInfo::flipped(QRectF(origin(*window), windowSize), firstHeight);
    m_panel->setFrameOrigin(frame.topLeft());
    m_panel->orderFrontRegardless();
}
