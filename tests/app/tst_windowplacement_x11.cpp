// The editor window is always placed fully on screen when it is brought back
// from the tray, title bar and borders included, whatever happened to it
// before: on a real X server, under a window manager where the run has one
// (openbox moved a window the user had dragged back with its title bar above
// the screen).
#include "app/WindowPresenter.h"

#include "platform/AppActivation.h"
#include "platform/NotificationHub.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Whether a window manager runs on the X server (it announces itself on the
// root window).
bool windowManagerRuns()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id");
}

// Under a window manager the frame is known once it has decorated the window.
bool frameIsGuessed(QWindow *window)
{
    static const bool managed = windowManagerRuns();
    return managed && window->frameMargins().isNull();
}

} // namespace

class WindowPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void editorComesBackOnScreen_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("never shown") << "none";
        QTest::newRow("shown at the top-left corner") << "top-left";
        QTest::newRow("shown at the bottom-right corner") << "bottom-right";
        QTest::newRow("maximised") << "maximised";
        QTest::newRow("moved partly above the screen") << "above";
        QTest::newRow("moved by the window manager") << "dragged";
    }

    void editorComesBackOnScreen()
    {
        VELMORAX_REQUIRE_X11();
        QFETCH(QString, before);
        QtAppActivation activation;
        NotificationHub hub;
        WindowPresenter presenter(&activation, &hub);
        QWidget editor;
        editor.setWindowTitle(QStringLiteral("Velmorax"));
        editor.setMinimumSize(920, 620);
        editor.resize(1280, 820);
        presenter.addWindow(&editor);
        const QRect area = editor.screen()->availableGeometry();

        if (before != QLatin1String("none")) {
            presenter.showEditor();
            QVERIFY(QTest::qWaitForWindowExposed(&editor));
            QWindow *handle = editor.windowHandle();
            QTRY_VERIFY(!frameIsGuessed(handle));
            const QRect shown = handle->frameGeometry();
            if (before == QLatin1String("top-left"))
                editor.move(area.topLeft());
            else if (before == QLatin1String("bottom-right"))
                editor.move(area.right() - shown.width() + 1, area.bottom() - shown.height() + 1);
            else if (before == QLatin1String("maximised"))
                editor.showMaximized();
            else if (before == QLatin1String("above"))
                editor.move(area.left() + 40, area.top() - 60);
            else
                QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowmove"),
                                                               QString::number(editor.winId()), QStringLiteral("300"),
                                                               QStringLiteral("200")});
            // Wherever it went (a window manager may refuse), it settles there.
            QTest::qWait(200);
            presenter.hideEditorToMenuBar();
            QTRY_VERIFY(!handle->isExposed());
        }

        presenter.showEditor();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // The frame as the window manager reports it, once it has placed it.
        QWindow *handle = editor.windowHandle();
        QTRY_VERIFY2(area.contains(handle->frameGeometry()) && !frameIsGuessed(handle),
                     qPrintable(describe(handle->frameGeometry()) + " outside " + describe(area)));
        // And it stays there.
        QTest::qWait(300);
        QVERIFY2(area.contains(handle->frameGeometry()),
                 qPrintable(describe(handle->frameGeometry()) + " outside " + describe(area)));
        QVERIFY(editor.width() >= 920 && editor.height() >= 620);
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "tst_windowplacement_x11.moc"
