#pragma once

#include "canvas/OverlayPanel.h"
#include "platform/Scheduler.h"
#include "settings/PermissionGuide.h"
#include "settings/SystemSettingsWindowFinder.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QStringList>

class BundleInfo;
class BundleLocator;
class LevelRegistry;
class ScreenRecordingPermissionGuideView;
class SystemSettings;

// Opens the screen-recording page of the settings application and keeps a
// small floating panel on the bottom edge of its window: the panel follows
// the window every 0.18 s, hides while the settings application is not in
// front or has no suitable window, and goes away on dismiss() or the panel's
// Back button. After dismiss() no late update shows it again.
//
// The panel is created by the first present() and kept for the rest of the
// run; it never takes the keyboard focus. On Linux the settings layer opens
// nothing and reports no window, so the panel stays hidden while tracking.
// Main thread only.
class ScreenRecordingPermissionGuide : public QObject, public PermissionGuide
{
    Q_OBJECT

public:
    struct Dependencies
    {
        SystemSettings *system = nullptr;
        Scheduler *scheduler = nullptr;
        LevelRegistry *levels = nullptr;
        const BundleLocator *bundle = nullptr;
        const BundleInfo *info = nullptr;
    };

    static constexpr QSizeF windowSize{560, 118};
    static constexpr int trackingInterval = 180; // ms
    static constexpr qreal sidebarWidth = 176;
    static constexpr qreal bottomOffset = 16;
    static constexpr qreal screenMargin = 10;

    explicit ScreenRecordingPermissionGuide(const Dependencies &dependencies, QObject *parent = nullptr);
    ~ScreenRecordingPermissionGuide() override;

    void present() override;
    void dismiss() override;

    // The deep links to the screen-recording page, tried in this order.
    static QStringList deepLinks();
    // The panel's bottom-left origin for a settings window: centred under the
    // window's content area (right of its sidebar), 16 above its bottom
    // edge, kept 10 inside the visible frame (the upper bounds win).
    static QPointF origin(const SystemSettingsWindow &window);

    OverlayPanel *panel() const { return m_panel; }
    ScreenRecordingPermissionGuideView *view() const { return m_view; }
    bool isTracking() const { return m_trackingTicket != 0; }

private:
    void openScreenRecordingSettings();
    void ensurePanel();
    void startTracking();
    void scheduleTick();
    void updatePanelPosition();

    Dependencies m_deps;
    QPointer<OverlayPanel> m_panel;
    ScreenRecordingPermissionGuideView *m_view = nullptr;
    Scheduler::Ticket m_trackingTicket = 0;
};
