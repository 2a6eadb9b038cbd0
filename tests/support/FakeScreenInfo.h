#pragma once

#include "platform/ScreenInfo.h"

// Screens, pointer and main screen set by the test.
class FakeScreenInfo : public ScreenInfo
{
public:
    QList<ScreenDescription> screenList;
    QPointF pointerLocation;
    int mainIndex = 0;
    int primaryIndex = 0;

    QList<ScreenDescription> screens() const override { return screenList; }
    QPointF pointer() const override { return pointerLocation; }
    int mainScreenIndex() const override { return screenList.isEmpty() ? -1 : mainIndex; }
    int primaryScreenIndex() const override { return screenList.isEmpty() ? -1 : primaryIndex; }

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
};
