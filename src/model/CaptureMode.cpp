#include "model/CaptureMode.h"

QString rawValue(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::area: return QStringLiteral("Area");
    case CaptureMode::app: return QStringLiteral("App");
    case CaptureMode::window: return QStringLiteral("Window");
    case CaptureMode::fullscreen: return QStringLiteral("Full Screen");
    case CaptureMode::timer: return QStringLiteral("Timer");
    case CaptureMode::scrolling: return QStringLiteral("Scrolling");
    case CaptureMode::ocr: return QStringLiteral("OCR");
    case CaptureMode::recording: return QStringLiteral("Record");
    }
    return {};
}

QString symbol(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::area: return QStringLiteral("rectangle.dashed");
    case CaptureMode::app: return QStringLiteral("app.dashed");
    case CaptureMode::window: return QStringLiteral("macwindow");
    case CaptureMode::fullscreen: return QStringLiteral("display");
    case CaptureMode::timer: return QStringLiteral("timer");
    case CaptureMode::scrolling: return QStringLiteral("arrow.down.doc");
    case CaptureMode::ocr: return QStringLiteral("text.viewfinder");
    case CaptureMode::recording: return QStringLiteral("record.circle");
    }
    return {};
}

template <>
QList<CaptureMode> allCases<CaptureMode>()
{
    return {CaptureMode::area,  CaptureMode::app,       CaptureMode::window, CaptureMode::fullscreen,
            CaptureMode::timer, CaptureMode::scrolling, CaptureMode::ocr,    CaptureMode::recording};
}

namespace CaptureModes {
const QList<CaptureMode> &toolbarModes()
{
    static const QList<CaptureMode> modes{CaptureMode::area, CaptureMode::app, CaptureMode::window,
                                          CaptureMode::fullscreen, CaptureMode::timer};
    return modes;
}
} // namespace CaptureModes
