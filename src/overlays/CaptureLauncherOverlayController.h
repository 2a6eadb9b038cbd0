#pragma once

#include "capture/CaptureOverlayFactory.h"
#include "overlays/OverlayServices.h"
#include "platform/KeyMonitor.h"

#include <QPointF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class CaptureLauncherPanel;
class CaptureLauncherView;
class QPropertyAnimation;

// The capture launcher: a 318 × 68 pill "Velmorax Capture Launcher" centred
// 34 above the bottom of the main screen's visible frame, fading in over
// 0.14 s. While shown it routes keys through the app-wide key monitor:
// Escape closes; Return and keypad Enter confirm the highlighted mode;
// Left/Right move the highlight (wrapping); the digit keys 1-5 (keypad too,
// Shift+1 is no digit) choose a mode directly. Other keys pass on.
//
// Choosing a mode closes the launcher, then reports the mode. Every close()
// closes the panel and runs onClose (there is no guard). After its first
// close the controller deletes itself; its owner never deletes it. The pill
// can be dragged; dropped, it is kept 12 inside its screen's visible frame.
class CaptureLauncherOverlayController : public CaptureLauncherOverlay
{
    Q_OBJECT

public:
    static constexpr int fadeInMs = 140;

    CaptureLauncherOverlayController(const OverlayServices &services, std::function<void(CaptureMode)> onCapture,
                                     std::function<void()> onClose, QObject *parent = nullptr);
    ~CaptureLauncherOverlayController() override;

    void show() override;
    void close() override;

    CaptureLauncherPanel *panel() const { return m_panel.get(); }
    CaptureLauncherView *view() const { return m_view; }
    bool hasKeyMonitor() const { return m_keyToken.has_value(); }
    QPropertyAnimation *fadeAnimation() const { return m_fade; }

    void choose(CaptureMode mode);
    void moveBy(const QSizeF &translation);
    void finishDrag(const QSizeF &translation);

private:
    bool handle(const KeyDown &key);
    QRectF dropFrame() const;
    // After the screens changed: a shown pill whose screen went away goes
    // back to its opening place; one on a remaining screen stays, moved
    // inside it where it no longer fits.
    void followScreens();

    OverlayServices m_services;
    std::function<void(CaptureMode)> m_onCapture;
    std::function<void()> m_onClose;
    std::optional<QPointF> m_dragStartOrigin;
    std::optional<KeyMonitor::Token> m_keyToken;
    std::unique_ptr<CaptureLauncherPanel> m_panel;
    CaptureLauncherView *m_view = nullptr;
    QPropertyAnimation *m_fade = nullptr;
    bool m_deleteScheduled = false;
};
