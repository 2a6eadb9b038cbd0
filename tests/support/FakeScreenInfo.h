#pragma once

#include "platform/ScreenInfo.h"

#include <QObject>
#include <QPointer>

// Screens, pointer and main screen set by the test.
class FakeScreenInfo : public ScreenInfo
{
public:
    QList<ScreenDescription> screenList;
    QPointF pointerLocation;
    // The pointer's device pixel; none: screens are found by pointerLocation.
    std::optional<QPoint> devicePointerLocation;
    int mainIndex = 0;
    int primaryIndex = 0;

    QList<ScreenDescription> screens() const override { return screenList; }
    QPointF pointer() const override { return pointerLocation; }
    std::optional<QPoint> devicePointer() const override { return devicePointerLocation; }
    int mainScreenIndex() const override { return screenList.isEmpty() ? -1 : mainIndex; }
    int primaryScreenIndex() const override { return screenList.isEmpty() ? -1 : primaryIndex; }
    void watchChanges(QObject *context, std::function<void()> onChange) const override
    {
        m_watchers.append({QPointer<QObject>(context), std::move(onChange)});
    }

    // Tells the watchers that the screens changed (set screenList first).
    void notifyChanged() const
    {
        const auto watchers = m_watchers;
        for (const auto &[context, onChange] : watchers) {
            if (context)
                onChange();
        }
    }

    // A plain screen at origin with a desktop panel of panelHeight at the top.
    static ScreenDescription screen(const QRectF &frame, qreal panelHeight = 0, qreal safeAreaTop = 0,
                                    const QString &name = QStringLiteral("FAKE-1"))
    {
        ScreenDescription d;
        d.name = name;
        d.frame = frame;
        d.visibleFrame = frame.adjusted(0, panelHeight, 0, 0);
        d.safeAreaTop = safeAreaTop;
        return d;
    }

    // A monitor of `device` pixels at `scale`, as Qt lays it out: the frame
    // keeps the device origin and takes the scaled size; the visible frame
    // leaves out `bottomBar` device pixels at the bottom.
    static ScreenDescription monitor(const QRect &device, qreal scale, const QString &name, int bottomBar = 0)
    {
        ScreenDescription d;
        d.name = name;
        d.devicePixelRatio = scale;
        d.nativeFrame = device;
        d.frame = QRectF(device.topLeft(), QSizeF(device.size()) / scale);
        d.visibleFrame = ScreenInfo::fromDevicePixels(d, device.adjusted(0, 0, 0, -bottomBar));
        return d;
    }

private:
    mutable QList<std::pair<QPointer<QObject>, std::function<void()>>> m_watchers;
};
