// The tray icon on an XEmbed tray (trayer) stays docked whenever the program
// hides its windows: for a capture, when the editor goes back to the tray,
// and when the whole program is hidden and shown again. Qt shows the icon
// through a top-level window of its own that the host takes in; hiding that
// window takes the icon off the tray for good.
#include "TrayIconChild.h"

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
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace {

enum class Hiding { capture, editorToTray, wholeProgram };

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
        QTRY_VERIFY(QSystemTrayIcon::isSystemTrayAvailable());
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
        // The first icon of a tray that has just started: on a busy machine
        // the host takes it in late.
        QTRY_VERIFY(tray.checkDocked());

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
        trayiconchild::start(child, scale);
        QVERIFY(child.waitForStarted());
        const auto end = qScopeGuard([&] {
            child.terminate();
            if (!child.waitForFinished(3000))
                child.kill();
        });
        QTRY_VERIFY(child.canReadLine());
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
                const QImage panel = desktop.rootPixels(QRect(slot.x(), slot.y() - 1, 1, 1));
                fault = panel.isNull() ? QStringLiteral("the tray could not be read")
                                       : trayiconchild::iconFault(desktop.rootPixels(slot),
                                                                  std::min(slot.width(), slot.height()),
                                                                  panel.pixel(0, 0));
                return fault.isEmpty();
            },
            VELMORAX_TEST_WAIT_MS);
        QVERIFY2(filled, qPrintable(fault));
        // A slot the icon fills is as wide as the tray is high.
        QCOMPARE(desktop.rootGeometry(icon).size(), QSize(22, 22));
    }

private:
    QProcess m_trayer;
};

QTEST_MAIN(TrayIconTest)
#include "tst_trayicon_x11.moc"
