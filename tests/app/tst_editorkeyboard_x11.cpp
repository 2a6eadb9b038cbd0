// The editor window and the keyboard on a real X server with a window
// manager: whatever road shows the editor (the tray's Open, the capture
// history's Return and Open, a second start, back after a capture), a
// control has the keyboard and wears the focus ring at once, before any key
// is pressed; and Ctrl+, opens Settings from whichever window of the program
// has the keyboard, and is shown beside "Settings…" in the editor's menu.
// The editor is built as the program builds it: the content view in a main
// window with the "Velmorax" menu, shown by the window presenter.
#include "FocusRingPixels.h"
#include "ProgramWindows.h"

#include "app/ActionInEveryWindow.h"
#include "app/ShellActions.h"
#include "app/StartingFocus.h"
#include "app/WindowPresenter.h"
#include "canvas/StyledButton.h"
#include "editor/SidewaysStrip.h"
#include "platform/AppActivation.h"
#include "platform/NotificationHub.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

namespace {

enum class Road { trayOpen, historyReturn, historyOpen, secondStart, afterCapture };

// Where a control stands in `root`.
QRect placeIn(const QWidget *root, const QWidget *control)
{
    return QRect(control->mapTo(root, QPoint(0, 0)), control->size());
}

// The editor as the composition root builds it, on the program's windows
// of the tests.
struct Editor
{
    Editor()
    {
        view = w.editor.release();
        window.setWindowTitle(QStringLiteral("Velmorax"));
        menu = window.menuBar()->addMenu(QStringLiteral("Velmorax"));
        actions.fill(menu, ShellMenus::appMenu(TrayMenuState{}));
        window.setCentralWidget(view);
        window.resize(1280, 820);
        window.setFocus(Qt::OtherFocusReason);
        new StartingFocus(&window, view->firstControl());
        presenter.addWindow(&window);
        // The history's Return and Open show this editor.
        w.overlayServices.editor = &presenter;
    }

    ~Editor() { w.settingsWindow->hide(); }

    ProgramWindows w;
    QtAppActivation activation;
    NotificationHub hub;
    WindowPresenter presenter{&activation, &hub};
    ShellActions actions{nullptr, &presenter, w.settingsWindow.get(), {}};
    QMainWindow window;
    ContentView *view = nullptr;
    QMenu *menu = nullptr;
    ActionInEveryWindow settingsKey{actions.settingsAction()};
};

} // namespace

Q_DECLARE_METATYPE(Road)

class EditorKeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server scripts/test starts");
        m_editor = std::make_unique<Editor>();
    }

    void cleanup() { m_editor.reset(); }

    void editorComesUpWithItsFocusRinged_data();
    void editorComesUpWithItsFocusRinged();
    void theControlThatHadTheKeyboardGetsItBack_data();
    void theControlThatHadTheKeyboardGetsItBack();
    void switchingBackToTheEditorLeavesItsFocusAlone();
    void settingsKeyOpensSettings_data();
    void settingsKeyOpensSettings();

private:
    // Shows the editor by `road`; false when the road could not be taken.
    bool show(Road road);
    // Hides the editor to the tray, and waits until the X server has taken
    // the keyboard from it.
    void hide();
    // The editor has the keyboard, on `control`, ringed and in view.
    void checkRinged(QWidget *control);

    std::unique_ptr<Editor> m_editor;
};

bool EditorKeyboardTest::show(Road road)
{
    Editor &e = *m_editor;
    switch (road) {
    case Road::trayOpen:
        e.actions.run(ShellCommand::openEditor);
        return true;
    case Road::secondStart:
        // What the running copy does when another start hands over.
        e.presenter.showEditor();
        return true;
    case Road::historyReturn:
    case Road::historyOpen: {
        QWidget *history = e.w.showHistory(false);
        if (!QTest::qWaitForWindowActive(history))
            return false;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : history, Qt::Key_Down);
        if (road == Road::historyReturn) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : history, Qt::Key_Return);
            return true;
        }
        for (QPushButton *button : history->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("Open") && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                return true;
            }
        }
        return false;
    }
    case Road::afterCapture: {
        // Mapped without taking the keyboard, as after a capture: nothing
        // is ringed in a window that has no keyboard; the user then brings
        // it forward.
        e.window.winId();
        e.window.windowHandle()->setProperty("_q_showWithoutActivating", true);
        e.window.show();
        e.window.windowHandle()->setProperty("_q_showWithoutActivating", QVariant());
        if (!QTest::qWaitForWindowExposed(&e.window))
            return false;
        QTest::qWait(300);
        if (e.window.isActiveWindow() || focusFrame()->ringed())
            return false;
        e.window.raise();
        e.window.activateWindow();
        return true;
    }
    }
    return false;
}

void EditorKeyboardTest::hide()
{
    m_editor->presenter.hideEditorToMenuBar();
    QTRY_VERIFY(!m_editor->window.isActiveWindow());
    QTRY_VERIFY(!m_editor->window.windowHandle()->isActive());
}

void EditorKeyboardTest::checkRinged(QWidget *control)
{
    QWidget *window = &m_editor->window;
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_COMPARE(QApplication::focusWidget(), control);
    QTRY_COMPARE(focusFrame()->ringed(), control);
    // Whole in view in its row.
    for (QWidget *w = control->parentWidget(); w; w = w->parentWidget()) {
        if (const auto *strip = qobject_cast<SidewaysStrip *>(w))
            QVERIFY(placeIn(window, strip->viewport()).contains(placeIn(window, control)));
    }
    QTRY_VERIFY2(ringPixelsRound(window, control) >= control->width() + control->height(),
                 qPrintable(QString::number(ringPixelsRound(window, control))));
    if (const QString dir = qEnvironmentVariable("VELMORAX_SHOTS"); !dir.isEmpty())
        window->grab().save(dir + QStringLiteral("/editor-starting-focus-%1.png").arg(QTest::currentDataTag()));
}

void EditorKeyboardTest::editorComesUpWithItsFocusRinged_data()
{
    QTest::addColumn<Road>("road");
    QTest::addColumn<bool>("again");
    const std::pair<const char *, Road> roads[] = {{"the tray's Open", Road::trayOpen},
                                                   {"the history's Return", Road::historyReturn},
                                                   {"the history's Open", Road::historyOpen},
                                                   {"a second start", Road::secondStart},
                                                   {"back after a capture", Road::afterCapture}};
    for (const auto &[name, road] : roads) {
        QTest::addRow("%s", name) << road << false;
        QTest::addRow("%s, shown again", name) << road << true;
    }
}

// The first button of the top bar's first row (Tab goes on from there
// through the rows and the sidebar) has the keyboard and its ring: no Tab
// needed.
void EditorKeyboardTest::editorComesUpWithItsFocusRinged()
{
    QFETCH(Road, road);
    QFETCH(bool, again);
    Editor &e = *m_editor;
    QWidget *first = e.view->topBar()->captureButton(CaptureMode::area);
    QCOMPARE(e.view->firstControl(), first);
    if (again) {
        e.presenter.showEditor();
        QVERIFY(QTest::qWaitForWindowActive(&e.window));
        QTRY_COMPARE(QApplication::focusWidget(), first);
        hide();
    }
    QVERIFY(show(road));
    checkRinged(first);
}

void EditorKeyboardTest::theControlThatHadTheKeyboardGetsItBack_data()
{
    QTest::addColumn<bool>("byClick");
    QTest::newRow("moved there with Tab") << false;
    QTest::newRow("chosen with a click") << true;
}

// Hidden to the tray and opened again, the editor gives the keyboard back
// to the control that had it, ringed now also when a click had put it there.
void EditorKeyboardTest::theControlThatHadTheKeyboardGetsItBack()
{
    QFETCH(bool, byClick);
    Editor &e = *m_editor;
    QVERIFY(show(Road::trayOpen));
    checkRinged(e.view->firstControl());
    QWidget *control = e.view->topBar()->undoButton();
    if (byClick) {
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        QCOMPARE(QApplication::focusWidget(), control);
        QVERIFY(!focusFrame()->ringed());
    } else {
        for (int i = 0; i < 20 && QApplication::focusWidget() != control; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusFrame()->ringed(), control);
    }
    hide();
    QVERIFY(show(Road::trayOpen));
    checkRinged(control);
}

// Switching to another window and back is no new showing: a control chosen
// with a click stays unringed, as it was.
void EditorKeyboardTest::switchingBackToTheEditorLeavesItsFocusAlone()
{
    Editor &e = *m_editor;
    QVERIFY(show(Road::trayOpen));
    checkRinged(e.view->firstControl());
    QWidget *control = e.view->topBar()->clearButton();
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    QVERIFY(!focusFrame()->ringed());
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another program"));
    other.resize(300, 200);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    e.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&e.window));
    QTest::qWait(200);
    QCOMPARE(QApplication::focusWidget(), control);
    QVERIFY(!focusFrame()->ringed());
}

void EditorKeyboardTest::settingsKeyOpensSettings_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("the editor") << "editor";
    QTest::newRow("Settings itself: it stays as it is") << "settings";
    QTest::newRow("the capture history") << "history";
}

void EditorKeyboardTest::settingsKeyOpensSettings()
{
    QFETCH(QString, from);
    Editor &e = *m_editor;
    SettingsWindow *settings = e.w.settingsWindow.get();

    // Beside the command in the editor's "Velmorax" menu.
    QAction *item = nullptr;
    for (QAction *action : e.menu->actions()) {
        if (action->text() == QStringLiteral("Settings\u2026"))
            item = action;
    }
    QVERIFY(item);
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QCOMPARE(item->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Ctrl+,"));

    QWidget *window = nullptr;
    if (from == QLatin1String("editor")) {
        QVERIFY(show(Road::trayOpen));
        window = &e.window;
    } else if (from == QLatin1String("settings")) {
        settings->openSettings();
        window = settings;
    } else {
        window = e.w.showHistory(false);
    }
    QVERIFY(QTest::qWaitForWindowActive(window));
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    const int windows = QApplication::topLevelWidgets().size();

    QTest::keyClick(focus, Qt::Key_Comma, Qt::ControlModifier);
    QVERIFY(settings->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(settings));
    if (from == QLatin1String("settings")) {
        // Nothing new, and the keyboard where it was.
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
        QCOMPARE(QApplication::focusWidget(), focus);
    }
}

QTEST_MAIN(EditorKeyboardTest)
#include "tst_editorkeyboard_x11.moc"
