// A dialog opened from a full-screen editor under i3 (a desktop of the
// suite's own): it comes up over the editor with the keyboard, Escape
// answers it, and the editor is full screen again once it has closed. (i3
// takes a window out of full screen when another asks to be activated, as Qt
// asks for every modal dialog.)
#include "support/ModalDialog.h"
#include "support/OwnDesktop.h"
#include "support/TestSupport.h"
#include "support/X11Desktop.h"

#include "platform/DialogLayer.h"
#include "platform/QtSaveDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QProcess>
#include <QTest>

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
        QTRY_VERIFY_WITH_TIMEOUT(
            x.atoms(xcb_window_t(editor.winId()), "_NET_WM_STATE").contains("_NET_WM_STATE_FULLSCREEN"), 5000);
        QVERIFY(editor.isFullScreen());
    }
};

VELMORAX_OWN_DESKTOP_MAIN(FullScreenDialogTest, {testsupport::OwnDesktop::Manager::i3})
#include "tst_fullscreendialog_i3_x11.moc"
