// Two monitors of different scales on a real X server: 1920 x 1080 at
// scale 1 and 1366 x 768 at scale 2 to its right (RandR monitors on one
// Xvfb screen, made with xrandr; QT_SCREEN_SCALE_FACTORS), under i3 with a
// bar on each. The
// monitor under the pointer is the one whose device pixel it is on, to the
// last column and row; the quick previews stay inside the smaller monitor's
// area; and they move onto the remaining monitor when theirs goes away.
#include "support/ManualScheduler.h"
#include "support/OwnDesktop.h"
#include "support/RandrMonitors.h"
#include "support/TestSupport.h"
#include "support/X11Desktop.h"

#include "canvas/LevelRegistry.h"
#include "canvas/OverlayPanel.h"
#include "capture/SystemCaptureRequest.h"
#include "overlays/QuickCaptureOverlayController.h"
#include "platform/ScreenInfo.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QThread>
#include <QProcess>
#include <QTest>


#include <cstdio>
#include <memory>

using testsupport::pointAt;
using testsupport::shown;

namespace {

const QRect monitorA(0, 0, 1920, 1080);
const QRect monitorB(1920, 0, 1366, 768);
constexpr int barHeight = 20; // i3bar with the suite's font

// Runs xrandr, quietly; whether it did what it was asked.
bool xrandr(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xrandr"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Names a RandR monitor on the desktop's one screen, as xrandr does it:
// "A" takes the screen's output over, "B" is a monitor of its own.
bool setMonitor(const char *name, const QRect &rect)
{
    const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                 .arg(rect.width())
                                 .arg(rect.width() * 254 / 960)
                                 .arg(rect.height())
                                 .arg(rect.height() * 254 / 960)
                                 .arg(rect.x())
                                 .arg(rect.y());
    const QString output = qstrcmp(name, "A") == 0 ? QStringLiteral("screen") : QStringLiteral("none");
    return xrandr({"--setmonitor", QString::fromLatin1(name), geometry, output});
}

bool deleteMonitor(const char *name)
{
    return xrandr({"--delmonitor", QString::fromLatin1(name)});
}

// The monitors i3 works with, by name.
QStringList i3Outputs()
{
    QStringList names;
    const QJsonArray outputs =
        QJsonDocument::fromJson(testsupport::OwnDesktop::current()->i3Message({"-t", "get_outputs"})).array();
    for (const QJsonValue &output : outputs) {
        if (output.toObject().value("active").toBool())
            names.append(output.toObject().value("name").toString());
    }
    names.sort();
    return names;
}

QImage picture()
{
    QImage image(640, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

class MixedScalesTest : public QObject
{
    Q_OBJECT

    QtScreenInfo screens;
    ManualScheduler scheduler;
    LevelRegistry levels;
    X11Desktop desktop;

    int indexOf(const QString &name) const
    {
        const QList<ScreenDescription> all = screens.screens();
        for (int i = 0; i < all.size(); ++i) {
            if (all.at(i).name == name)
                return i;
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        if (!testsupport::OwnDesktop::current())
            QSKIP("no desktop of its own (i3 and Xvfb are needed)");
        QTRY_COMPARE(screens.screens().size(), 2);
        const ScreenDescription b = screens.screens().at(indexOf("B"));
        QCOMPARE(b.devicePixelRatio, 2.0);
        QCOMPARE(b.nativeFrame, monitorB);
        QCOMPARE(b.frame, QRectF(1920, 0, 683, 384));
        // Each monitor's bar, from its own strut.
        QTRY_COMPARE(screens.screens().at(indexOf("B")).visibleFrame, QRectF(1920, 0, 683, (768 - barHeight) / 2));
        QCOMPARE(screens.screens().at(indexOf("A")).visibleFrame, QRectF(0, 0, 1920, 1080 - barHeight));
    }

    void screenUnderThePointer_data()
    {
        QTest::addColumn<QPoint>("device");
        QTest::addColumn<QString>("screen"); // empty: none
        QTest::newRow("the 1x monitor's last column") << QPoint(1919, 500) << "A";
        QTest::newRow("the 1x monitor's last row") << QPoint(1000, 1079) << "A";
        QTest::newRow("the 2x monitor's first column") << QPoint(1920, 300) << "B";
        QTest::newRow("the 2x monitor's last column") << QPoint(3285, 300) << "B";
        QTest::newRow("the 2x monitor's last row") << QPoint(2600, 767) << "B";
        QTest::newRow("below the 2x monitor") << QPoint(2600, 900) << "";
    }
    void screenUnderThePointer()
    {
        QFETCH(QPoint, device);
        QFETCH(QString, screen);
        QVERIFY(pointAt(device));
        QTRY_COMPARE(screens.devicePointer().value_or(QPoint(-1, -1)), device);
        QCOMPARE(screens.screenIndexUnderPointer(), screen.isEmpty() ? -1 : indexOf(screen));
        if (screen.isEmpty())
            return;
        // A full-screen capture takes that monitor, whole, in device pixels.
        SystemCaptureRequest request;
        request.wholeScreen = true;
        request.aimAtPointerScreen(&screens);
        QCOMPARE(request.screenName, screen);
        QCOMPARE(request.screenGeometry, screen == "A" ? monitorA : monitorB);
    }

    // Three previews on the short monitor at 2x: each inside its area
    // above the bar, none above its top edge or on the other monitor; then
    // the monitor goes away and they move onto the remaining one.
    void previewsStayOnTheirMonitor()
    {
        QVERIFY(pointAt(QPoint(3285, 767)));
        QTRY_COMPARE(screens.screenIndexUnderPointer(), indexOf("B"));
        QObject owner;
        QList<QuickCaptureOverlayController *> previews;
        for (int i = 0; i < 3; ++i) {
            previews.append(new QuickCaptureOverlayController(picture(), QUrl::fromLocalFile("/tmp/x.png"), {},
                                                              screens, scheduler, &levels, nullptr, &owner));
            previews.last()->show(i);
        }
        const QRect freeOnB = monitorB.adjusted(0, 0, 0, -barHeight);
        for (QuickCaptureOverlayController *preview : std::as_const(previews)) {
            const xcb_window_t id = xcb_window_t(preview->panel()->winId());
            QVERIFY(X11Desktop::until([&] { return desktop.isViewable(id); }));
            QTRY_VERIFY2(freeOnB.contains(desktop.rootGeometry(id)),
                         qPrintable(shown(desktop.rootGeometry(id))));
            // 712 x 378 device pixels: the card at scale 2.
            QCOMPARE(desktop.rootGeometry(id).size(), QSize(712, 378));
        }

        QVERIFY(deleteMonitor("B"));
        const auto restore = qScopeGuard([&] {
            setMonitor("B", monitorB);
            QTRY_COMPARE(screens.screens().size(), 2);
        });
        QTRY_COMPARE(screens.screens().size(), 1);
        const QRect freeOnA = monitorA.adjusted(0, 0, 0, -barHeight);
        for (QuickCaptureOverlayController *preview : std::as_const(previews)) {
            const xcb_window_t id = xcb_window_t(preview->panel()->winId());
            QTRY_VERIFY2(freeOnA.contains(desktop.rootGeometry(id)),
                         qPrintable(shown(desktop.rootGeometry(id))));
        }
    }
};

int main(int argc, char *argv[])
{
    bool fatal = false;
    auto desktop = testsupport::startOwnDesktopForMain(
        {testsupport::OwnDesktop::Manager::i3, QSize(3286, 1080), true, false}, &fatal);
    if (fatal)
        return 1;
    testsupport::OwnDesktop::setCurrent(desktop.get());
    if (desktop) {
        // The monitors are named before the application connects, and i3
        // has taken them (a bar on each) before it starts.
        const bool named = setMonitor("A", monitorA) && setMonitor("B", monitorB);
        bool taken = false;
        for (int i = 0; i < 100 && named && !taken; ++i) {
            taken = i3Outputs() == QStringList{"A", "B"};
            if (!taken)
                QThread::msleep(100);
        }
        if (!named || !taken) {
            std::fprintf(stderr, "the two monitors could not be set up\n");
            return 1;
        }
        qputenv("QT_SCREEN_SCALE_FACTORS", "A=1;B=2");
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    MixedScalesTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    const int result = QTest::qExec(&tc, argc, argv);
    testsupport::OwnDesktop::setCurrent(nullptr);
    return result;
}

#include "tst_mixedscales_x11.moc"
