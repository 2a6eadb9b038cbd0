// The program's own dialogs on the real X server under the window manager:
// each belongs to the window it is opened from (transient for it, its frame
// centred on that window's frame, in front with the keyboard) or, opened
// with none of ours in use, comes up in front with the keyboard on its own; a dialog opened while a pin or a
// quick preview floats comes up above it (the stacking read from the server),
// and the Downloads folder chooser that a preview's "Copy and save" click
// opens waits for the user, even with a key held down since before the click
// (real keys and clicks, xdotool).
#include "support/FakePasteboard.h"
#include "support/ModalDialog.h"
#include "support/TestSupport.h"
#include "support/X11Desktop.h"

#include "app/ShellPanelFactory.h"
#include "canvas/LevelRegistry.h"
#include "canvas/OverlayPanel.h"
#include "capture/CaptureStore.h"
#include "capture/DownloadsAccessStore.h"
#include "overlays/FloatingPinWindow.h"
#include "overlays/QuickCaptureOverlayController.h"
#include "overlays/QuickCaptureOverlayView.h"
#include "inspector/QtPresetDialogs.h"
#include "platform/DialogLayer.h"
#include "platform/QtOpenPanels.h"
#include "platform/QtSaveDialogs.h"
#include "platform/Scheduler.h"
#include "platform/ScreenInfo.h"
#include "platform/SettingsStore.h"
#include "preview/SymbolActionButton.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <memory>

namespace {

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool pointAt(QPoint global)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

// Kinds of floating windows a dialog must come above.
enum class Floating { pin, preview, previewShownDuring, notchPreview };

// The program's dialogs, each run modally as the program runs it.
enum class OwnDialog { save, downloadsChooser, openFile, presetName, presetReplace };
// Where the user is when the dialog opens.
enum class OpenedFrom { editor, settings, minimisedEditor, nothingOfOurs };

void runDialog(OwnDialog kind)
{
    switch (kind) {
    case OwnDialog::save: {
        QtSaveDialogs dialogs;
        SaveDialogs::SaveRequest request;
        request.title = QStringLiteral("Save Velmorax");
        request.startFolder = QDir::tempPath();
        request.proposedName = QStringLiteral("Velmorax-2026-12-14-10-00-00.png");
        request.nameFilters = {QStringLiteral("PNG image (*.png)")};
        dialogs.savePath(request);
        return;
    }
    case OwnDialog::downloadsChooser:
        QtSaveDialogs().chooseFolder(QStringLiteral("Allow Downloads Access"), QStringLiteral("Choose a folder."),
                                     QStringLiteral("Allow"), QDir::tempPath());
        return;
    case OwnDialog::openFile: {
        OpenPanels::Request request;
        request.title = QStringLiteral("Choose a photo");
        request.acceptLabel = QStringLiteral("Choose");
        request.filterName = QStringLiteral("Images");
        request.mimeTypes = {QStringLiteral("image/png")};
        QtOpenPanels().chooseFile(request);
        return;
    }
    case OwnDialog::presetName:
        QtPresetDialogs().askPresetName(QStringLiteral("Bright"));
        return;
    case OwnDialog::presetReplace:
        QtPresetDialogs().confirmReplace(QStringLiteral("Bright"));
        return;
    }
}

// Whether a frame's centre is on another's: a pixel either way for the half
// pixel an odd difference of sizes leaves, and for QRect's centre.
bool centredOn(QPoint centre, QPoint other)
{
    return std::abs(centre.x() - other.x()) <= 1 && std::abs(centre.y() - other.y()) <= 1;
}

// The window a window's WM_TRANSIENT_FOR names; none without one.
xcb_window_t transientFor(X11Desktop &x, xcb_window_t window)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        x.connection(), xcb_get_property(x.connection(), 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t owner = XCB_NONE;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        owner = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return owner;
}

} // namespace

Q_DECLARE_METATYPE(OwnDialog)
Q_DECLARE_METATYPE(OpenedFrom)

class OwnDialogsX11Test : public QObject
{
    Q_OBJECT

private slots:
    void init() { VELMORAX_REQUIRE_X11(); }

    void dialogBelongsToTheWindowItIsOpenedFrom_data()
    {
        QTest::addColumn<OwnDialog>("kind");
        QTest::addColumn<OpenedFrom>("from");
        QTest::newRow("save dialog from the editor") << OwnDialog::save << OpenedFrom::editor;
        QTest::newRow("Downloads chooser from the editor") << OwnDialog::downloadsChooser << OpenedFrom::editor;
        QTest::newRow("open panel from the editor") << OwnDialog::openFile << OpenedFrom::editor;
        QTest::newRow("preset name from the editor") << OwnDialog::presetName << OpenedFrom::editor;
        QTest::newRow("preset replacement from the editor") << OwnDialog::presetReplace << OpenedFrom::editor;
        QTest::newRow("save dialog from Settings") << OwnDialog::save << OpenedFrom::settings;
        // A quick preview's "Copy and save" while the editor is in the dock
        // or hidden, another program in front.
        QTest::newRow("Downloads chooser, editor minimised")
            << OwnDialog::downloadsChooser << OpenedFrom::minimisedEditor;
        QTest::newRow("Downloads chooser, nothing of ours") << OwnDialog::downloadsChooser
                                                            << OpenedFrom::nothingOfOurs;
    }

    // A dialog is transient for the window it is opened from (so a window
    // manager keeps it in front of that window, even a full-screen one),
    // centred on it and given the keyboard. Opened while none of our windows
    // is in use, it names none of them and still comes up in front of the
    // program in front, with the keyboard.
    void dialogBelongsToTheWindowItIsOpenedFrom()
    {
        QFETCH(OwnDialog, kind);
        QFETCH(OpenedFrom, from);
        X11Desktop x;
        QVERIFY(x.connected());
        DialogLayer layer(QCoreApplication::instance());

        QMainWindow editor;
        editor.setWindowTitle(QStringLiteral("Velmorax"));
        editor.setGeometry(60, 80, 1000, 700);
        QWidget settings(nullptr, Qt::Window);
        settings.setWindowTitle(QStringLiteral("Velmorax Settings"));
        settings.setGeometry(700, 200, 680, 660);
        QWidget *opener = from == OpenedFrom::settings ? &settings : &editor;
        opener->show();
        QVERIFY(QTest::qWaitForWindowExposed(opener));
        opener->activateWindow();
        QTRY_VERIFY(opener->isActiveWindow());
        xcb_window_t front = XCB_NONE;
        if (from == OpenedFrom::minimisedEditor || from == OpenedFrom::nothingOfOurs) {
            if (from == OpenedFrom::minimisedEditor)
                editor.showMinimized();
            else
                editor.hide();
            front = x.focusOwnWindow();
            QVERIFY(front != XCB_NONE);
            QTRY_VERIFY(!QApplication::activeWindow());
        }

        xcb_window_t owner = XCB_NONE;
        QPoint dialogCentre;
        bool inFront = false;
        bool hasKeyboard = false;
        testsupport::whenModalDialogShows<QDialog>([&](QDialog *dialog) {
            const xcb_window_t id = xcb_window_t(dialog->winId());
            QTRY_VERIFY(x.isViewable(id));
            owner = transientFor(x, id);
            // The frames, title bars included, as the window manager put
            // them (it may take a moment to settle after the map).
            const QPoint openerCentre = x.rootGeometry(x.topLevelOf(xcb_window_t(opener->winId()))).center();
            // Not a check of its own: the one after the dialog closes says
            // where it settled.
            (void)QTest::qWaitFor([&] {
                dialogCentre = x.rootGeometry(x.topLevelOf(id)).center();
                return centredOn(dialogCentre, openerCentre);
            }, 5000);
            const xcb_window_t below = front != XCB_NONE ? front : xcb_window_t(opener->winId());
            inFront = QTest::qWaitFor([&] { return x.stackedAbove(id, below); }, 5000);
            hasKeyboard = QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, 5000);
            dialog->reject();
        });
        runDialog(kind);

        QVERIFY2(inFront, "the dialog is not in front");
        QVERIFY2(hasKeyboard, "the dialog does not have the keyboard");
        if (front != XCB_NONE) {
            QVERIFY(owner != xcb_window_t(editor.winId()));
            QVERIFY(owner != xcb_window_t(settings.winId()));
            return;
        }
        QCOMPARE(owner, xcb_window_t(opener->winId()));
        const QPoint openerCentre = x.rootGeometry(x.topLevelOf(xcb_window_t(opener->winId()))).center();
        QVERIFY2(centredOn(dialogCentre, openerCentre),
                 qPrintable(QStringLiteral("dialog centred at %1,%2, its window at %3,%4")
                                .arg(dialogCentre.x())
                                .arg(dialogCentre.y())
                                .arg(openerCentre.x())
                                .arg(openerCentre.y())));
    }

    void saveDialogOpensAboveFloatingWindows_data()
    {
        QTest::addColumn<Floating>("floating");
        QTest::newRow("pin up") << Floating::pin;
        QTest::newRow("quick preview up") << Floating::preview;
        QTest::newRow("quick preview shown while it is up") << Floating::previewShownDuring;
        // Placed by the program itself, past the window manager.
        QTest::newRow("notch preview up") << Floating::notchPreview;
    }

    // The save dialog comes up above the pin or the preview that floats
    // (and stays above a preview that shows while it is up), while they keep
    // floating above other programs' windows before, during and after.
    void saveDialogOpensAboveFloatingWindows()
    {
        QFETCH(Floating, floating);
        X11Desktop other;
        QVERIFY(other.connected());
        DialogLayer dialogs(QCoreApplication::instance());
        LevelRegistry levels;
        connect(&levels, &LevelRegistry::restacked, &dialogs, &DialogLayer::raiseDialogs);
        connect(&dialogs, &DialogLayer::dialogsClosed, &levels, &LevelRegistry::restack);
        QtScreenInfo screens;

        std::unique_ptr<QWidget> window;
        OverlayPanel *panel = nullptr;
        if (floating == Floating::pin) {
            QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::darkCyan);
            auto pin = std::make_unique<FloatingPinWindow>(Picture(image), screens);
            pin->present();
            window = std::move(pin);
        } else {
            OverlayPanel::Recipe recipe;
            recipe.title = QStringLiteral("Velmorax Quick Capture");
            recipe.initialSize = QSize(356, 189);
            recipe.bypassWindowManager = floating == Floating::notchPreview;
            auto owned = std::make_unique<OverlayPanel>(recipe, &levels);
            panel = owned.get();
            panel->setFrame(QRectF(18, 600, 356, 189));
            if (floating != Floating::previewShownDuring)
                panel->orderFrontRegardless();
            window = std::move(owned);
        }
        const xcb_window_t floatingId = xcb_window_t(window->winId());
        if (floating != Floating::previewShownDuring) {
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            QTRY_VERIFY(other.isViewable(floatingId));
        }

        bool dialogAbove = false;
        bool floatingOverOthers = false;
        QString stateWhileUp;
        testsupport::whenModalDialogShows<QDialog>([&](QDialog *dialog) {
            const xcb_window_t dialogId = xcb_window_t(dialog->winId());
            if (floating == Floating::previewShownDuring) {
                QTRY_VERIFY(other.isViewable(dialogId));
                panel->orderFrontRegardless();
                QTRY_VERIFY(other.isViewable(floatingId));
                // The panels' restack has gone out; the dialog's raise follows it.
                QTest::qWait(200);
            }
            dialogAbove = QTest::qWaitFor(
                [&] { return other.isViewable(dialogId) && other.stackedAbove(dialogId, floatingId); }, 5000);
            // Another program's window that comes up now stays below both.
            const xcb_window_t later = other.mapOwnWindow(QRect(100, 100, 900, 700));
            floatingOverOthers = later != XCB_NONE && other.stackedAbove(floatingId, later)
                && other.stackedAbove(dialogId, later);
            stateWhileUp = other.atoms(floatingId, "_NET_WM_STATE").join(QLatin1Char(' '));
            dialog->reject();
        });
        QtSaveDialogs saveDialogs;
        SaveDialogs::SaveRequest request;
        request.title = QStringLiteral("Save Velmorax");
        request.startFolder = QDir::tempPath();
        request.proposedName = QStringLiteral("Velmorax-2026-12-14-10-00-00.png");
        request.nameFilters = {QStringLiteral("PNG image (*.png)")};
        QVERIFY(!saveDialogs.savePath(request));

        QVERIFY2(dialogAbove, "the save dialog came up below the floating window");
        QVERIFY2(floatingOverOthers, "another program's window covered ours");
        QVERIFY2(stateWhileUp.contains(QLatin1String("_NET_WM_STATE_ABOVE")), qPrintable(stateWhileUp));
        // Once the dialog has gone, the floating window still floats over a
        // window another program maps.
        const xcb_window_t after = other.mapOwnWindow(QRect(120, 120, 900, 700));
        QVERIFY(after != XCB_NONE);
        QTRY_VERIFY(other.stackedAbove(floatingId, after));
    }

    void downloadsChooserWaitsForTheUser_data()
    {
        QTest::addColumn<QString>("heldKey");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("granted");
        // The click alone, then two seconds without input: still up, "Cancel" answers.
        QTest::newRow("no input") << "" << "Escape" << false;
        // A Return (or a space) pressed in another window before the click
        // and held: its repeats must neither press "Allow" nor type into
        // the name.
        QTest::newRow("Return held since before the click") << "Return" << "Escape" << false;
        QTest::newRow("space held since before the click") << "space" << "Escape" << false;
        // The user's own Return, once the chooser is up, allows.
        QTest::newRow("Return pressed in the chooser") << "" << "Return" << true;
    }

    // A first "Copy and save" from a quick preview, clicked with the pointer,
    // opens "Allow Downloads Access"; it stays mapped with its proposal
    // untouched until the user answers, and the answer decides where the
    // capture goes.
    void downloadsChooserWaitsForTheUser()
    {
        QFETCH(QString, heldKey);
        QFETCH(QString, answer);
        QFETCH(bool, granted);
        X11Desktop other;
        QVERIFY(other.connected());
        // Keys pressed before the click go to another program, as they would.
        QVERIFY(other.focusOwnWindow() != XCB_NONE);

        QTemporaryDir home;
        const QString downloads = home.filePath(QStringLiteral("Downloads"));
        testsupport::TempSettings settings;
        SettingsStore settingsStore(settings.settings());
        QtSaveDialogs saveDialogs;
        DownloadsAccessStore access(&settingsStore, saveDialogs, downloads);
        DialogLayer dialogs(QCoreApplication::instance());
        LevelRegistry levels;
        connect(&levels, &LevelRegistry::restacked, &dialogs, &DialogLayer::raiseDialogs);
        QtScreenInfo screens;
        QtScheduler scheduler;
        ShellPanelFactory panels(&screens, &scheduler, &levels);
        FakePasteboard pasteboard;
        CaptureStore::Services services;
        services.scheduler = &scheduler;
        services.screenInfo = &screens;
        services.panels = &panels;
        services.pasteboard = &pasteboard;
        services.downloadsAccess = &access;
        services.cacheRoot = home.filePath(QStringLiteral("cache"));
        services.hideWindows = [] {};
        CaptureStore store(services);
        // Far from where the preview comes.
        QVERIFY(pointAt(QPoint(1500, 100)));
        store.simulateCapture();
        QTRY_VERIFY(store.findChild<QuickCaptureOverlayController *>());
        auto *preview = store.findChild<QuickCaptureOverlayController *>();
        QVERIFY(QTest::qWaitForWindowExposed(preview->panel()));
        QuickCaptureOverlayView *view = preview->view();
        QVERIFY(pointAt(view->mapToGlobal(view->thumbnailRect().center().toPoint())));
        QTRY_COMPARE(view->hoverProgress(), 1.0);
        QAbstractButton *copyAndSave = nullptr;
        for (PreviewActionButton *button : view->buttons()) {
            if (button->toolTip() == QLatin1String("Copy and save"))
                copyAndSave = button;
        }
        QVERIFY(copyAndSave);
        QVERIFY(pointAt(copyAndSave->mapToGlobal(copyAndSave->rect().center())));
        QTest::qWait(100);

        bool mappedAfterTwoSeconds = false;
        QString title;
        QString proposed;
        testsupport::whenModalDialogShows<QDialog>([&](QDialog *dialog) {
            title = dialog->windowTitle();
            const xcb_window_t id = xcb_window_t(dialog->winId());
            if (answer == QLatin1String("Return")) {
                // What the user does once they see it.
                QTRY_VERIFY(other.isViewable(id));
                QTRY_VERIFY(dialog->isActiveWindow());
                xdotool({QStringLiteral("key"), QStringLiteral("Return")});
                return;
            }
            QTest::qWait(2000);
            mappedAfterTwoSeconds = dialog->isVisible() && other.isViewable(id);
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                proposed = name->text();
            if (!heldKey.isEmpty()) {
                xdotool({QStringLiteral("keyup"), heldKey});
                QTest::qWait(200);
                mappedAfterTwoSeconds = mappedAfterTwoSeconds && other.isViewable(id);
            }
            // The user's answer, a real key.
            QTRY_VERIFY(dialog->isActiveWindow());
            xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        });
        QStringList click;
        if (!heldKey.isEmpty())
            click << QStringLiteral("keydown") << heldKey;
        click << QStringLiteral("click") << QStringLiteral("1");
        // Never left down for the suites after this one, whatever happens.
        const auto release = qScopeGuard([&heldKey] {
            if (!heldKey.isEmpty())
                xdotool({QStringLiteral("keyup"), heldKey});
        });
        QVERIFY(xdotool(click));
        QTRY_VERIFY(store.status().contains(QLatin1String("save")));

        QCOMPARE(title, QStringLiteral("Allow Downloads Access"));
        if (granted) {
            QCOMPARE(store.status(), QStringLiteral("Copied and saved to Downloads."));
            QCOMPARE(QDir(downloads).entryList({QStringLiteral("*.png")}, QDir::Files).size(), 1);
            return;
        }
        QVERIFY2(mappedAfterTwoSeconds, "the chooser closed without the user");
        QCOMPARE(proposed, QStringLiteral("Downloads"));
        QCOMPARE(store.status(), QStringLiteral("Quick save failed: Downloads access was not granted."));
        QVERIFY(!QFileInfo::exists(downloads));
        QVERIFY(!settingsStore.contains(DownloadsAccessStore::bookmarkKey()));
    }
};

QTEST_MAIN(OwnDialogsX11Test)
#include "tst_owndialogs_x11.moc"
