// The pin window: how it opens, where, what it shows, and what its close
// button and drags do; pins closed in a real capture store give their
// memory back.
#include "overlays/FloatingPinWindow.h"

#include "capture/CaptureStore.h"
#include "model/BackdropPreset.h"
#include "model/ClipboardHistoryItem.h"
#include "model/EditorState.h"
#include "platform/Scheduler.h"

#include "support/FakeScreenInfo.h"
#include "support/ResidentPeak.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

Picture solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return Picture(image);
}

FakeScreenInfo oneScreen(int width, int height)
{
    FakeScreenInfo screens;
    screens.screenList = {FakeScreenInfo::screen(QRectF(0, 0, width, height))};
    return screens;
}

bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Presses the left button at `from`, drags to `to` and releases (window
// coordinates). On an X server with real pointer events, since a window
// manager takes a move or resize over and follows the pointer itself;
// elsewhere with synthesized ones, which the window's own fallback follows.
void drag(QWidget &window, QPoint from, QPoint to)
{
    if (!testsupport::onX11()) {
        QTest::mousePress(&window, Qt::LeftButton, {}, from);
        QTest::mouseMove(&window, to);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, to);
        return;
    }
    const QPoint start = window.mapToGlobal(from);
    const QPoint end = window.mapToGlobal(to);
    auto xdotool = [](const QStringList &arguments) {
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
        QTest::qWait(150);
    };
    xdotool({"mousemove", QString::number(start.x()), QString::number(start.y())});
    xdotool({"mousedown", "1"});
    for (int step = 1; step <= 3; ++step) {
        const QPoint at = start + (end - start) * step / 3;
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    }
    xdotool({"mouseup", "1"});
}

// The real pin windows, each one also kept in `made` while it lives.
class WatchedPinWindows : public PinWindowFactory
{
public:
    explicit WatchedPinWindows(const ScreenInfo &screens) : m_real(screens) {}
    std::unique_ptr<PinWindow> makePinWindow(const Picture &image, std::function<void()> onClose) override
    {
        std::unique_ptr<PinWindow> window = m_real.makePinWindow(image, std::move(onClose));
        made.append(static_cast<FloatingPinWindow *>(window.get()));
        return window;
    }
    QList<QPointer<FloatingPinWindow>> made;

private:
    FloatingPinWindowFactory m_real;
};

} // namespace

class TestPinWindow : public QObject
{
    Q_OBJECT

private slots:
    void opensAboveOthersAtItsPlace_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("1440 × 900") << QSize(1440, 900) << QRect(240, 380, 420, 280);
        QTest::newRow("1280 × 800") << QSize(1280, 800) << QRect(240, 280, 420, 280);
        // Lower than 240 + 280: moved down inside, not above the top edge.
        QTest::newRow("683 × 384 (1366 × 768 at 2x)") << QSize(683, 384) << QRect(240, 0, 420, 280);
        // Narrower than 240 + 420: moved left inside.
        QTest::newRow("600 × 800") << QSize(600, 800) << QRect(180, 280, 420, 280);
    }
    void opensAboveOthersAtItsPlace()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, expected);
        const FakeScreenInfo screens = oneScreen(screen.width(), screen.height());
        FloatingPinWindow pin(solid(2000, 100, Qt::red), screens);
        QCOMPARE(pin.windowTitle(), QStringLiteral("Pinned Velmorax"));
        QVERIFY(pin.isWindow());
        QVERIFY(pin.windowFlags() & Qt::FramelessWindowHint);
        // A utility window: kept floating by window managers, i3 included.
        QCOMPARE(pin.windowType(), Qt::Tool);
        QVERIFY(pin.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!pin.testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(pin.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(!pin.isVisible());
        QCOMPARE(pin.geometry(), expected);
    }

    void twoPinsOpenAtTheSamePlace()
    {
        const FakeScreenInfo screens = oneScreen(1440, 900);
        FloatingPinWindow first(solid(100, 100, Qt::red), screens);
        FloatingPinWindow second(solid(30, 900, Qt::blue), screens);
        first.present();
        second.present();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QCOMPARE(second.geometry(), first.geometry());
        QVERIFY(first.isVisible() && second.isVisible());
    }

    // The image is fitted inside 10 points of padding, letterboxed on the
    // dark fill, whatever its shape.
    void showsTheImageFitted_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QPoint>("inside");
        QTest::addColumn<QPoint>("outside");
        // 400 × 40 centred in 400 × 260: rows 120…159.
        QTest::newRow("very wide") << QSize(2000, 200) << QPoint(210, 140) << QPoint(210, 100);
        // 26 × 260 centred: columns 197…222.
        QTest::newRow("very tall") << QSize(100, 1000) << QPoint(210, 140) << QPoint(180, 140);
    }
    void showsTheImageFitted()
    {
        QFETCH(QSize, image);
        QFETCH(QPoint, inside);
        QFETCH(QPoint, outside);
        const FakeScreenInfo screens = oneScreen(1440, 900);
        FloatingPinWindow pin(solid(image.width(), image.height(), QColor(250, 200, 0)), screens);
        const QImage shot = pin.grab().toImage();
        QCOMPARE(shot.size(), QSize(420, 280));
        QVERIFY(near(shot.pixelColor(inside), QColor(250, 200, 0)));
        QVERIFY(!near(shot.pixelColor(outside), QColor(250, 200, 0), 60));
        // Outside the rounded corner nothing is drawn.
        QCOMPARE(shot.pixelColor(1, 1).alpha(), 0);
        const QString out = qEnvironmentVariable("VELMORAX_SCREENSHOT_DIR");
        if (!out.isEmpty())
            shot.save(out + QStringLiteral("/pin-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
    }

    // The close button hides the window and reports the close; the window
    // does not delete itself (its owner does). Hidden with the program's
    // windows, it reports nothing.
    void closeButtonHidesWithoutDeleting()
    {
        const FakeScreenInfo screens = oneScreen(1440, 900);
        QPointer<FloatingPinWindow> pin = new FloatingPinWindow(solid(64, 64, Qt::red), screens);
        QSignalSpy closed(pin.data(), &FloatingPinWindow::closed);
        pin->present();
        QVERIFY(QTest::qWaitForWindowExposed(pin));
        pin->hide();
        QCOMPARE(closed.count(), 0);
        pin->present();
        QVERIFY(QTest::qWaitForWindowExposed(pin));
        QTest::mouseClick(pin, Qt::LeftButton, {}, pin->closeButtonRect().center());
        QTRY_VERIFY(!pin->isVisible());
        QCOMPARE(closed.count(), 1);
        QCoreApplication::processEvents();
        QVERIFY(pin);
        // Shown again later, it is the same window.
        pin->present();
        QVERIFY(pin->isVisible());
        delete pin;
    }

    // A focused pin closes from the keyboard, on a real X desktop with the
    // window manager's focus (scripts/test runs openbox), and is kept.
    void closesFromTheKeyboard_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("Ctrl+W") << "ctrl+w";
    }
    void closesFromTheKeyboard()
    {
        QFETCH(QString, keys);
        const FakeScreenInfo screens = oneScreen(1440, 900);
        QPointer<FloatingPinWindow> pin = new FloatingPinWindow(solid(64, 64, Qt::red), screens);
        QSignalSpy closed(pin.data(), &FloatingPinWindow::closed);
        pin->present();
        QVERIFY(QTest::qWaitForWindowActive(pin));
        if (testsupport::onX11()) {
            QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"key", keys}), 0);
        } else {
            const QKeySequence sequence(keys == "Escape" ? QKeySequence(Qt::Key_Escape) : QKeySequence(Qt::CTRL | Qt::Key_W));
            QTest::keySequence(pin, sequence);
        }
        QTRY_VERIFY(!pin->isVisible());
        QCOMPARE(closed.count(), 1);
        QCoreApplication::processEvents();
        QVERIFY(pin);
        delete pin;
    }

    // Other keys do not close it.
    void otherKeysLeaveItOpen()
    {
        const FakeScreenInfo screens = oneScreen(1440, 900);
        FloatingPinWindow pin(solid(64, 64, Qt::red), screens);
        pin.present();
        QVERIFY(QTest::qWaitForWindowExposed(&pin));
        QTest::keyClick(&pin, Qt::Key_W);
        QTest::keyClick(&pin, Qt::Key_Escape, Qt::ShiftModifier);
        QVERIFY(pin.isVisible());
    }

    // The close button stands at the top-right corner: on opening, clear of
    // the three quick previews stacked at the screen's bottom-left.
    void closeButtonClearOfThePreviewStack_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1440 × 900") << QSize(1440, 900);
        QTest::newRow("1280 × 800") << QSize(1280, 800);
        QTest::newRow("683 × 384") << QSize(683, 384);
        QTest::newRow("600 × 800") << QSize(600, 800);
    }
    void closeButtonClearOfThePreviewStack()
    {
        QFETCH(QSize, screen);
        const FakeScreenInfo screens = oneScreen(screen.width(), screen.height());
        FloatingPinWindow pin(solid(64, 64, Qt::red), screens);
        const QRect button = pin.closeButtonRect().translated(pin.geometry().topLeft());
        QVERIFY(QRect(QPoint(), screen).contains(button));
        // Cards 356 wide, 18 from the left edge: the stack's column.
        QVERIFY2(button.left() > 18 + 356, qPrintable(QString::number(button.left())));
    }

    // A user pins a full-screen capture on its backdrop again and again and
    // closes each pin, while the first one stays open: the store keeps the
    // open pin's picture and window only, and what each closed pin held
    // goes back, so the memory stays within a few pins of where it began
    // (kept, 24 pins would hold 24 pictures).
    void closedPinsGiveTheirMemoryBack()
    {
        QTemporaryDir cache;
        const FakeScreenInfo screens = oneScreen(1920, 1080);
        QtScheduler scheduler;
        WatchedPinWindows windows(screens);
        CaptureStore::Services services;
        services.scheduler = &scheduler;
        services.screenInfo = &screens;
        services.cacheRoot = cache.path();
        services.hideWindows = [] {};
        services.pinWindows = &windows;
        CaptureStore store(services);
        QImage capture(1920, 1080, QImage::Format_RGB32);
        capture.fill(QColor(40, 90, 160));
        store.restore(ClipboardHistoryItem(QStringLiteral("capture"), QDateTime::currentDateTime(), QImage(),
                                           ClipboardHistoryPayload::fromImage(capture)));
        QVERIFY(!store.currentImage().isNull());
        // On a backdrop every pin is a picture of its own.
        EditorState editor(nullptr);
        editor.setSelectedPreset(BackdropPreset::plain(QStringLiteral("Test"), Qt::white));
        editor.setPadding(40);

        store.pinCurrentImage(&editor);
        QCOMPARE(store.pinnedImages().size(), 1);
        const Picture kept = store.pinnedImages().first();
        const qint64 onePin = kept.bitmap().sizeInBytes();
        QVERIFY(onePin > 1920 * 1080 * 4);
        QPointer<FloatingPinWindow> first = windows.made.first();
        QVERIFY(QTest::qWaitForWindowExposed(first));

        // One pin opened and closed before measuring: what the first close
        // sets up for good is not counted.
        const auto pinAndClose = [&] {
            store.pinCurrentImage(&editor);
            QCOMPARE(store.pinnedImages().size(), 2);
            QPointer<FloatingPinWindow> pin = windows.made.last();
            QVERIFY(pin && pin != first);
            QVERIFY(QTest::qWaitForWindowExposed(pin));
            QTest::keyClick(pin, Qt::Key_Escape);
            QCOMPARE(store.pinnedImages().size(), 1);
            QTRY_VERIFY(pin.isNull());
        };
        pinAndClose();
        if (QTest::currentTestFailed())
            return;
        const qint64 before = testsupport::ResidentPeak::residentBytes();
        testsupport::ResidentPeak peak;
        for (int i = 0; i < 24 && !QTest::currentTestFailed(); ++i)
            pinAndClose();
        if (QTest::currentTestFailed())
            return;
        const qint64 most = peak.end();
        const qint64 after = testsupport::ResidentPeak::residentBytes();

        // The open pin is untouched.
        QCOMPARE(store.pinnedImages().size(), 1);
        QVERIFY(store.pinnedImages().first().isSameObject(kept));
        QVERIFY(first && first->isVisible());
        QVERIFY(first->image().isSameObject(kept));
        if (before < 0)
            QSKIP("this system does not tell the memory a process holds");
        const QString grew = QStringLiteral("%1 MB at most and %2 MB after 24 pins of %3 MB each")
                                 .arg((most - before) >> 20).arg((after - before) >> 20).arg(onePin >> 20);
        qInfo("%s", qPrintable(grew));
        QVERIFY2(after - before < 3 * onePin, qPrintable(grew));
        QVERIFY2(most - before < 4 * onePin, qPrintable(grew));
    }

    void dragsMoveAndResize()
    {
        const FakeScreenInfo screens = oneScreen(1440, 900);
        FloatingPinWindow pin(solid(64, 64, Qt::red), screens);
        pin.present();
        QVERIFY(QTest::qWaitForWindowExposed(&pin));
        const QRect start = pin.geometry();

        drag(pin, QPoint(200, 140), QPoint(230, 160));
        QTRY_COMPARE(pin.geometry(), start.translated(30, 20));

        const QRect moved = pin.geometry();
        drag(pin, QPoint(418, 140), QPoint(458, 140));
        QTRY_COMPARE(pin.geometry(), moved.adjusted(0, 0, 40, 0));
    }
};

QTEST_MAIN(TestPinWindow)
#include "tst_pinwindow.moc"
