// The tray icon on an XEmbed tray (trayer) stays docked whenever the program
// hides its windows: for a capture, when the editor goes back to the tray,
// and when the whole program is hidden and shown again. Qt shows the icon
// through a top-level window of its own that the host takes in; hiding that
// window takes the icon off the tray for good.
#include "app/EditorCaptureReturn.h"
#include "app/WindowPresenter.h"
#include "capture/CaptureStoreFixture.h"
#include "platform/AppActivation.h"
#include "platform/NotificationHub.h"
#include "platform/SystemTray.h"
#include "support/TestSupport.h"
#include "support/X11Desktop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

#include <cstdlib>

namespace {

enum class Hiding { capture, editorToTray, wholeProgram };

// What the X server shows in `rect` of the root window.
QImage rootPixels(X11Desktop &desktop, const QRect &rect)
{
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        desktop.connection(),
        xcb_get_image(desktop.connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, desktop.root(), qint16(rect.x()),
                      qint16(rect.y()), quint16(rect.width()), quint16(rect.height()), ~0u),
        nullptr);
    if (!reply)
        return {};
    QImage image;
    if (xcb_get_image_data_length(reply) >= rect.width() * rect.height() * 4) {
        image = QImage(xcb_get_image_data(reply), rect.width(), rect.height(), rect.width() * 4,
                       QImage::Format_RGB32)
                    .copy();
    }
    std::free(reply);
    return image;
}

// Empty when `slot` shows the child's icon (tray_icon_child.cpp) filling
// it: the tray's colour in its clear top row, red on its right and bottom
// edges, checked inside; otherwise what differs.
QString checkedIconFault(const QImage &slot, QRgb tray)
{
    if (slot.isNull())
        return QStringLiteral("the slot could not be read");
    for (int y = 0; y < slot.height(); ++y) {
        for (int x = 0; x < slot.width(); ++x) {
            const QRgb expected = y == 0                                         ? tray | 0xff000000u
                : x == slot.width() - 1 || y == slot.height() - 1 ? qRgb(220, 20, 20)
                : (x + y) % 2                                     ? qRgb(30, 60, 200)
                                                                  : qRgb(230, 200, 40);
            const QRgb seen = slot.pixel(x, y) | 0xff000000u;
            if (seen != expected) {
                return QStringLiteral("%1x%2 slot: pixel %3,%4 is #%5, not the icon's #%6")
                    .arg(slot.width())
                    .arg(slot.height())
                    .arg(x)
                    .arg(y)
                    .arg(seen & 0xffffffu, 6, 16, QLatin1Char('0'))
                    .arg(expected & 0xffffffu, 6, 16, QLatin1Char('0'));
            }
        }
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Hiding)

class TrayIconTest : public QObject
{
    Q_OBJECT

private slots:
    // One tray host for all cases, started before the first icon.
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")
            || QStandardPaths::findExecutable("trayer").isEmpty())
            return;
        QVERIFY2(!QSystemTrayIcon::isSystemTrayAvailable(), "a tray already runs on the test display");
        m_trayer.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
        QVERIFY(m_trayer.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    }

    void cleanupTestCase()
    {
        m_trayer.terminate();
        m_trayer.waitForFinished(3000);
    }

    void iconStaysDockedWhenWindowsHide_data()
    {
        QTest::addColumn<Hiding>("hiding");
        QTest::newRow("a capture hides the windows") << Hiding::capture;
        QTest::newRow("the editor goes back to the tray") << Hiding::editorToTray;
        QTest::newRow("the program is hidden and shown") << Hiding::wholeProgram;
    }

    void iconStaysDockedWhenWindowsHide()
    {
        VELMORAX_REQUIRE_X11();
        QFETCH(Hiding, hiding);
        if (m_trayer.state() != QProcess::Running)
            QSKIP("needs trayer (scripts/install-deps)");

        QPixmap picture(22, 22);
        picture.fill(QColor(120, 60, 200));
        QtSystemTray tray;
        tray.show(QIcon(picture), QStringLiteral("Velmorax"), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(tray.checkDocked(), 10000);

        QWidget editor;
        editor.setWindowTitle(QStringLiteral("Velmorax"));
        editor.resize(400, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));

        switch (hiding) {
        case Hiding::capture: {
            CaptureStoreFixture f;
            EditorCaptureReturn editorReturn(f.store.get(), [] { return true; });
            editorReturn.setEditor(&editor);
            f.onHide = [&] { editorReturn.hideForCapture(); };
            f.store->capture(CaptureMode::area);
            QVERIFY(!editor.isVisible());
            f.scheduler.advance(120);
            QTRY_COMPARE(f.store->status(), QStringLiteral("Captured area."));
            break;
        }
        case Hiding::editorToTray: {
            QtAppActivation activation;
            NotificationHub hub;
            WindowPresenter presenter(&activation, &hub);
            presenter.hideEditorToMenuBar();
            QVERIFY(!editor.isVisible());
            break;
        }
        case Hiding::wholeProgram: {
            QtAppActivation activation;
            activation.hide();
            QVERIFY(!editor.isVisible());
            QTest::qWait(300);
            activation.unhide();
            QVERIFY(editor.isVisible());
            break;
        }
        }
        // Give the host time to let go of a window that unmapped.
        QTest::qWait(500);
        QVERIFY2(tray.checkDocked(), "the icon left the tray");
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->inherits("QSystemTrayIconSys"))
                QVERIFY2(window->isVisible(), "the icon's window was hidden");
        }
    }

    // The tray (24 pixels high, its background showing a pixel round each
    // slot) gives a slot 22 pixels high; the icon's window asks for 44 x 44
    // at scale 2 and for 33 x 33 at scale 1.5.
    void iconFillsItsSlot_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::newRow("1") << "1";
        QTest::newRow("1.5") << "1.5";
        QTest::newRow("2") << "2";
    }

    void iconFillsItsSlot()
    {
        VELMORAX_REQUIRE_X11();
        QFETCH(QString, scale);
        if (m_trayer.state() != QProcess::Running)
            QSKIP("needs trayer (scripts/install-deps)");

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(TRAY_ICON_CHILD), {});
        QVERIFY(child.waitForStarted());
        const auto end = qScopeGuard([&] {
            child.terminate();
            if (!child.waitForFinished(3000))
                child.kill();
        });
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine(), 15000);
        const QByteArray line = child.readLine().trimmed();
        QVERIFY2(line.startsWith("docked "), line.constData());
        const xcb_window_t icon = xcb_window_t(line.mid(7).toULongLong());

        X11Desktop desktop;
        QVERIFY(desktop.connected());
        QString fault = QStringLiteral("not looked at");
        const bool filled = QTest::qWaitFor(
            [&] {
                const QRect slot = desktop.rootGeometry(icon);
                if (slot.width() < 16 || slot.height() < 16) {
                    fault = QStringLiteral("no slot");
                    return false;
                }
                // The tray's own colour: its panel's, just above the slot.
                const QImage panel = rootPixels(desktop, QRect(slot.x(), slot.y() - 1, 1, 1));
                fault = panel.isNull() ? QStringLiteral("the tray could not be read")
                                       : checkedIconFault(rootPixels(desktop, slot), panel.pixel(0, 0));
                return fault.isEmpty();
            },
            10000);
        QVERIFY2(filled, qPrintable(fault));
        // A slot the icon fills is as wide as the tray is high.
        QCOMPARE(desktop.rootGeometry(icon).size(), QSize(22, 22));
    }

private:
    QProcess m_trayer;
};

QTEST_MAIN(TrayIconTest)
#include "tst_trayicon_x11.moc"
