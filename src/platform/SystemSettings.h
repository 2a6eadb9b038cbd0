#pragma once

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <optional>

// One entry of the window server's list of on-screen windows, front to back.
// Every value may be missing; bounds are in the window server's global
// coordinates (origin at the top left of the main display, y downwards),
// keyed "X", "Y", "Width" and "Height".
struct WindowServerWindow
{
    std::optional<qint32> ownerProcessId;
    std::optional<qint64> layer;
    std::optional<QHash<QString, double>> bounds;
};

// One screen as the window server and the desktop see it: its frame and
// visible frame in bottom-left (y upwards) desktop coordinates, and its
// bounds in window-server coordinates (none when the screen carries no
// display number).
struct WindowServerScreen
{
    QRectF frame;
    QRectF visibleFrame;
    std::optional<QRectF> displayBounds;
};

// The desktop's settings application and its windows: where the permission
// guide opens the screen-recording page and which window it follows.
//
// Linux has no screen-recording grant and no settings page for it, so the
// real implementation opens nothing and sees no settings window; the guide's
// code paths run with a scripted fake in tests.
class SystemSettings
{
public:
    virtual ~SystemSettings() = default;

    // Asks the desktop to open url; true when it did.
    virtual bool open(const QUrl &url) = 0;

    // The application identifier of the frontmost application, if any.
    virtual std::optional<QString> frontmostApplicationIdentifier() const = 0;
    // The process of the first running application with that identifier.
    virtual std::optional<qint32> processIdentifier(const QString &applicationIdentifier) const = 0;
    // The on-screen windows without desktop elements, front to back; none
    // when the list cannot be read.
    virtual std::optional<QList<WindowServerWindow>> windowList() const = 0;
    // The screens in the desktop's order.
    virtual QList<WindowServerScreen> screens() const = 0;
    // The visible frame of the main screen; none without screens.
    virtual std::optional<QRectF> mainScreenVisibleFrame() const = 0;
};

// The Linux desktop: no settings page to open (a link is handed to nothing,
// never to a URL opener) and no settings window to follow.
class LinuxSystemSettings : public SystemSettings
{
public:
    bool open(const QUrl &) override { return false; }
    std::optional<QString> frontmostApplicationIdentifier() const override { return std::nullopt; }
    std::optional<qint32> processIdentifier(const QString &) const override { return std::nullopt; }
    std::optional<QList<WindowServerWindow>> windowList() const override { return std::nullopt; }
    QList<WindowServerScreen> screens() const override { return {}; }
    std::optional<QRectF> mainScreenVisibleFrame() const override { return std::nullopt; }
};
