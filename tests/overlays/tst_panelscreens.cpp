// Every floating panel, and the pin, when the screen it stands on goes
// away: it moves onto a remaining screen, inside it, without waiting for the
// next capture or opening.
#include "PanelKinds.h"

#include <QApplication>
#include <QTest>

using namespace panelkinds;

class PanelScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void followsItsScreenAway_data() { addPanelRows(true); }

    void followsItsScreenAway()
    {
        QFETCH(Maker, make);
        QFETCH(bool, notch);
        Fixture f(nullptr, notch);
        const ScreenDescription left = f.screens.screenList.first();
        const ScreenDescription right =
            FakeScreenInfo::screen(QRectF(1440, 0, 1280, 800), 24, notch ? 32 : 0, QStringLiteral("RIGHT"));
        // The pointer and the main window on the right-hand screen.
        f.screens.screenList = {left, right};
        f.screens.pointerLocation = QPointF(2000, 400);
        f.screens.mainIndex = 1;
        const Shown shown = make(f);
        QVERIFY(shown.window);
        f.scheduler.advance(1000);
        // The pin opens by the first screen: the user has moved it.
        if (!right.frame.contains(QRectF(shown.window->geometry())))
            shown.window->move(1600, 300);
        QVERIFY(right.frame.contains(QRectF(shown.window->geometry())));

        f.screens.screenList = {left};
        f.screens.mainIndex = 0;
        f.screens.pointerLocation = QPointF(2000, 400); // where the screen was: on none now
        f.screens.notifyChanged();
        f.scheduler.advance(1000);
        QVERIFY2(left.frame.contains(QRectF(shown.window->geometry())),
                 qPrintable(QStringLiteral("at %1, %2").arg(shown.window->x()).arg(shown.window->y())));
        QVERIFY(shown.window->isVisible());
    }

    // Panels on a screen that stays are left where they are.
    void staysOnAScreenThatRemains()
    {
        Fixture f(nullptr, false);
        f.screens.screenList.append(FakeScreenInfo::screen(QRectF(1440, 0, 1280, 800), 24, 0, QStringLiteral("RIGHT")));
        const Shown shown = quickPreview(f);
        const QRect before = shown.window->geometry();
        f.screens.screenList.append(FakeScreenInfo::screen(QRectF(2720, 0, 1280, 800), 0, 0, QStringLiteral("THIRD")));
        f.screens.notifyChanged();
        QCOMPARE(shown.window->geometry(), before);
    }
};

QTEST_MAIN(PanelScreensTest)
#include "tst_panelscreens.moc"
