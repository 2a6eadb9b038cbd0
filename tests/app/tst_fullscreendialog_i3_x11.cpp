// A dialog opened from a full-screen editor under i3 (a desktop of the
// suite's own): it comes up over the editor with the keyboard, Escape
// answers it, and the editor is full screen again once it has closed. (i3
// takes a window out of full screen when another asks to be activated, as Qt
// asks for every modal dialog.)
// The save dialog opened from an editor that i3 tiles into a column of 480
// pixels, beside another program's window: its frame centred on the
// editor's frame as far as the screen allows, and inside the screen.
#include "support/ModalDialog.h"
#include "support/OwnDesktop.h"
#include "support/TestSupport.h"
#include "support/X11Desktop.h"

#include "platform/DialogLayer.h"
#include "platform/QtSaveDialogs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstdlib>

class FullScreenDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { VELMORAX_REQUIRE_X11(); }

    void saveDialogOverAFullScreenEditor()
    {
        X11Desktop x;
        QVERIFY(x.connected());
        QVERIFY2(x.windowManager().contains(QLatin1String("i3")), qPrintable(x.windowManager()));
        DialogLayer layer(QCoreApplication::instance());
        QMainWindow editor;
        editor.setWindowTitle(QStringLiteral("Velmorax"));
        editor.resize(1000, 700);
        editor.showFullScreen();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QTRY_VERIFY(x.atoms(xcb_window_t(editor.winId()), "_NET_WM_STATE").contains("_NET_WM_STATE_FULLSCREEN"));

        bool shown = false;
        bool hasKeyboard = false;
        bool escapeAnswered = false;
        testsupport::whenModalDialogShows<QDialog>([&](QDialog *dialog) {
            const xcb_window_t id = xcb_window_t(dialog->winId());
            shown = QTest::qWaitFor([&] { return x.isViewable(id); }, 5000);
            hasKeyboard = QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, 5000);
            // The user's Escape, a real key.
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
            escapeAnswered = QTest::qWaitFor([&] { return !dialog->isVisible(); }, 5000);
            if (!escapeAnswered)
                dialog->reject();
        });
        QtSaveDialogs dialogs;
        SaveDialogs::SaveRequest request;
        request.title = QStringLiteral("Save Velmorax");
        request.startFolder = QDir::tempPath();
        request.proposedName = QStringLiteral("Velmorax-2026-12-14-10-00-00.png");
        request.nameFilters = {QStringLiteral("PNG image (*.png)")};
        QVERIFY(!dialogs.savePath(request));

        QVERIFY2(shown, "the dialog was not mapped over the full-screen editor");
        QVERIFY2(hasKeyboard, "the dialog did not get the keyboard");
        QVERIFY2(escapeAnswered, "Escape did not reach the dialog");
        QTRY_VERIFY(x.atoms(xcb_window_t(editor.winId()), "_NET_WM_STATE").contains("_NET_WM_STATE_FULLSCREEN"));
        QVERIFY(editor.isFullScreen());
    }

    void saveDialogOverANarrowColumn_data()
    {
        // Which side of the screen i3 puts the editor's column on.
        QTest::addColumn<bool>("right");
        QTest::newRow("column at the right edge") << true;
        QTest::newRow("column at the left edge") << false;
    }

    void saveDialogOverANarrowColumn()
    {
        QFETCH(bool, right);
        X11Desktop x;
        QVERIFY(x.connected());
        const QByteArray workspace = right ? "workspace 2" : "workspace 3";
        QVERIFY(!testsupport::OwnDesktop::current()->i3Message({QString::fromLatin1(workspace)}).isEmpty());
        DialogLayer layer(QCoreApplication::instance());
        // i3 tiles a new window to the right of the one in focus.
        QMainWindow editor;
        editor.setWindowTitle(QStringLiteral("Velmorax"));
        editor.resize(1000, 700);
        const xcb_window_t other = right ? x.mapOwnWindow() : XCB_NONE;
        if (right)
            QTRY_VERIFY(x.isViewable(other));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        if (!right) {
            const xcb_window_t after = x.mapOwnWindow();
            QTRY_VERIFY(x.isViewable(after));
        }
        const xcb_window_t id = xcb_window_t(editor.winId());
        QVERIFY(!testsupport::OwnDesktop::current()
                     ->i3Message({QStringLiteral("[id=%1] resize set width 480 px").arg(id)})
                     .isEmpty());
        QTRY_VERIFY(std::abs(x.rootGeometry(x.topLevelOf(id)).width() - 480) <= 2);
        editor.activateWindow();
        QTRY_VERIFY(editor.isActiveWindow());
        const QRect screen(QPoint(0, 0), testsupport::OwnDesktop::current()->options().screen);

        QRect dialogFrame;
        QRect editorFrame;
        testsupport::whenModalDialogShows<QDialog>([&](QDialog *dialog) {
            const xcb_window_t dialogId = xcb_window_t(dialog->winId());
            QTRY_VERIFY(x.isViewable(dialogId));
            // Where it settles once i3 has framed it and the program has
            // centred the frame: it stands still for a second (on a busy
            // machine that takes a while).
            const auto frame = [&] { return x.rootGeometry(x.topLevelOf(dialogId)); };
            QDeadlineTimer deadline(VELMORAX_TEST_WAIT_MS);
            QRect before = frame();
            while (!deadline.hasExpired()) {
                QTest::qWait(1000);
                const QRect now = frame();
                if (now == before)
                    break;
                before = now;
            }
            dialogFrame = x.rootGeometry(x.topLevelOf(dialogId));
            editorFrame = x.rootGeometry(x.topLevelOf(id));
            dialog->reject();
        });
        QtSaveDialogs dialogs;
        SaveDialogs::SaveRequest request;
        request.title = QStringLiteral("Save Velmorax");
        request.startFolder = QDir::tempPath();
        request.proposedName = QStringLiteral("Velmorax-2026-12-14-10-00-00.png");
        request.nameFilters = {QStringLiteral("PNG image (*.png)")};
        QVERIFY(!dialogs.savePath(request));

        QVERIFY(dialogFrame.isValid());
        const QString where = QStringLiteral("%1,%2 %3x%4 over %5,%6 %7x%8")
                                  .arg(dialogFrame.x()).arg(dialogFrame.y())
                                  .arg(dialogFrame.width()).arg(dialogFrame.height())
                                  .arg(editorFrame.x()).arg(editorFrame.y())
                                  .arg(editorFrame.width()).arg(editorFrame.height());
        QVERIFY2(screen.contains(dialogFrame), qPrintable(where));
        // Centred on the editor's frame, moved no further than it takes to
        // lie inside the screen; within a pixel.
        const int half = dialogFrame.width() / 2;
        const int wantedX = std::clamp(editorFrame.center().x(), screen.left() + half, screen.right() - half);
        QVERIFY2(std::abs(dialogFrame.center().x() - wantedX) <= 1, qPrintable(where));
        QVERIFY2(std::abs(dialogFrame.center().y() - editorFrame.center().y()) <= 1, qPrintable(where));
    }
};

VELMORAX_OWN_DESKTOP_MAIN(FullScreenDialogTest, {testsupport::OwnDesktop::Manager::i3})
#include "tst_fullscreendialog_i3_x11.moc"
