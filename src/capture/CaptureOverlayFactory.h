#pragma once

#include "model/CaptureMode.h"

#include <QObject>

#include <functional>

class CaptureStore;

// The capture launcher bar while it is open. It reports a chosen mode through
// the onCapture given at creation (after closing itself) and every close
// through onClose. It deletes itself once it has closed; its owner never
// deletes it.
class CaptureLauncherOverlay : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void show() = 0;
    virtual void close() = 0;
};

// The capture-history overlay while it is open. onClose (given at creation)
// runs once, when it has finished closing; then it deletes itself.
class CaptureHistoryOverlay : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void show() = 0;
    // Closes at once in the classic form, after its close animation in the
    // top-centre form.
    virtual void close() = 0;
    // Closes (animated or not) and runs completion after onClose. A second
    // dismiss while closing replaces the completion that is waiting.
    virtual void dismiss(bool animated, std::function<void()> completion) = 0;
};

// Makes the two overlays; the application installs the real one.
class CaptureOverlayFactory
{
public:
    virtual ~CaptureOverlayFactory() = default;
    virtual CaptureLauncherOverlay *createLauncher(std::function<void(CaptureMode)> onCapture,
                                                   std::function<void()> onClose) = 0;
    virtual CaptureHistoryOverlay *createHistory(CaptureStore *store, std::function<void()> onClose) = 0;
};
