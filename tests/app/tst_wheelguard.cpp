// A real wheel turn (xdotool, through the X server) over a control of a
// scrolling column changes nothing that is stored and scrolls the column;
// only a control the user has focused takes the turn. The guard is the one
// the composition root installs for the application.
#include "ProgramWindows.h"

#include "app/ScrollWheelGuard.h"
#include "inspector/InspectorSidebar.h"
#include "inspector/LayoutControls.h"
#include "settings/VelmoraxSettingsView.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QMetaProperty>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

namespace {

// Everything the program stores: the settings file and the editor state.
QVariantMap stored(ProgramWindows &w)
{
    QVariantMap values;
    QSettings *settings = w.settings.settings();
    // sync() writes pending changes and rereads the file, so the map holds what is on disk as well
    // as what is in memory.
    settings->sync();
    for (const QString &key : settings->allKeys())
        values.insert(QStringLiteral("settings/") + key, settings->value(key));
    const QMetaObject *meta = w.state.metaObject();
    // Starting at propertyOffset() reads only the properties the state's own class declares, not
    // objectName or others from its base classes.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        values.insert(QStringLiteral("state/") + meta->property(i).name(), meta->property(i).read(&w.state));
    return values;
}

// A combo box gives its current index and a slider its value. Any other guarded widget reads 0, so
// for it only the stored values and the scrolling are checked.
int controlValue(const QWidget *control)
{
    if (const auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentIndex();
    if (const auto *slider = qobject_cast<const QAbstractSlider *>(control))
        return slider->value();
    return 0;
}

// Turns the wheel one notch at the centre of widget: down, or up when the
// column is at its end.
bool turnWheel(QWidget *widget, bool down)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    // On X, button 5 is one wheel notch down and button 4 one notch up. This returns true only
    // when xdotool exits with 0; a failed start or a crash gives a negative result and so false.
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                              QStringLiteral("click"), down ? QStringLiteral("5") : QStringLiteral("4")})
        == 0;
}

QList<QWidget *> guardedControls(QWidget *window)
{
    QList<QWidget *> controls;
    // findChildren searches the whole tree. isVisibleTo(window) drops guarded controls that are
    // hidden inside the column, since the pointer cannot reach them.
    for (QWidget *widget : window->findChildren<QWidget *>())
        if (ScrollWheelGuard::isGuarded(widget) && widget->isVisibleTo(window))
            controls << widget;
    return controls;
}

} // namespace

class TestWheelGuard : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // xdotool drives the X server, so the test is skipped on any other platform.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server scripts/test starts");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs xdotool");
        // The guard is made before the windows, on the application object, so it sees events for
        // every widget they create.
        m_guard = std::make_unique<ScrollWheelGuard>(qApp);
        m_windows = std::make_unique<ProgramWindows>();
    }
    void cleanup()
    {
        // The guard goes before the windows, so the next test starts with no filter left on qApp.
        m_guard.reset();
        m_windows.reset();
    }

    void wheelOverAColumnControlScrollsTheColumn();
    void settingsControlsKeepTheirValues();
    void aFocusedControlTakesTheWheel();

private:
    QScrollArea *showSidebar();

    std::unique_ptr<ProgramWindows> m_windows;
    std::unique_ptr<ScrollWheelGuard> m_guard;
};

QScrollArea *TestWheelGuard::showSidebar()
{
    ContentView &editor = *m_windows->editor;
    editor.move(0, 0);
    editor.show();
    editor.activateWindow();
    // The window must be active before focus can be checked. If it does not become active in time,
    // nullptr makes the caller's QVERIFY fail.
    if (!QTest::qWaitForWindowActive(&editor))
        return nullptr;
    auto *sidebar = editor.findChild<InspectorSidebar *>();
    return sidebar ? sidebar->scrollArea() : nullptr;
}

void TestWheelGuard::wheelOverAColumnControlScrollsTheColumn()
{
    QScrollArea *column = showSidebar();
    QVERIFY(column);
    const QList<QWidget *> controls = guardedControls(column->widget());
    // The ratio pop-up and the four layout sliders at least.
    QVERIFY(controls.size() >= 5);
    QScrollBar *bar = column->verticalScrollBar();
    // A column that cannot scroll could never show the wheel going to it, so this is a
    // precondition.
    QVERIFY(bar->maximum() > 0);

    for (QWidget *control : controls) {
        const QString name = QString::fromLatin1(control->metaObject()->className()) + " " + control->accessibleName();
        // The 40-pixel vertical margin keeps the control's centre, where the pointer lands, clear
        // of the viewport edges. The wait lets the scroll take effect first.
        column->ensureWidgetVisible(control, 0, 40);
        QTest::qWait(20);
        QVERIFY2(!control->hasFocus(), qPrintable(name));
        const QVariantMap before = stored(*m_windows);
        const int value = controlValue(control);
        const int scrolled = bar->value();
        // The turn goes down unless the bar is at its end. For example, with maximum 600 and value
        // 600 it goes up, so the value can still change.
        const bool down = scrolled < bar->maximum();
        QVERIFY(turnWheel(control, down));

        // The X event arrives asynchronously, so the test polls until the bar moves.
        QTRY_VERIFY2(bar->value() != scrolled, qPrintable(name + " did not scroll the column"));
        QCOMPARE(controlValue(control), value);
        // The whole map is compared, so a setting written by the turn fails the test, even one
        // that did not exist before.
        QCOMPARE(stored(*m_windows), before);
        QVERIFY2(!control->hasFocus(), qPrintable(name + " took the focus from the wheel"));
    }
}

void TestWheelGuard::settingsControlsKeepTheirValues()
{
    SettingsWindow &window = *m_windows->settingsWindow;
    window.move(0, 0);
    window.openSettings();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    VelmoraxSettingsView *tabs = window.view();
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QTest::qWait(20);
        for (QWidget *control : guardedControls(tabs->currentWidget())) {
            const QVariantMap before = stored(*m_windows);
            const int value = controlValue(control);
            // Only down is used, and scrolling is not checked, because a settings pane need not
            // scroll.
            QVERIFY(turnWheel(control, true));
            // Nothing observable should change, so a fixed wait gives the event time to arrive.
            QTest::qWait(100);
            QCOMPARE(controlValue(control), value);
            QCOMPARE(stored(*m_windows), before);
        }
    }
}

void TestWheelGuard::aFocusedControlTakesTheWheel()
{
    QScrollArea *column = showSidebar();
    QVERIFY(column);
    auto *layout = column->widget()->findChild<LayoutControls *>();
    QVERIFY(layout);
    QComboBox *ratio = layout->ratioPicker();
    column->ensureWidgetVisible(ratio, 0, 40);
    // Starting at "Auto" means one notch down must land on index 1, "16:9".
    QCOMPARE(m_windows->state.ratio(), QString("Auto"));
    // Focus arrives through the window system, so the next line polls for it.
    ratio->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(ratio->hasFocus());
    const int scrolled = column->verticalScrollBar()->value();

    QVERIFY(turnWheel(ratio, true));
    QTRY_COMPARE(ratio->currentIndex(), 1);
    QCOMPARE(m_windows->state.ratio(), QString("16:9"));
    // The focused control takes the whole turn, so the column stays where it was.
    QCOMPARE(column->verticalScrollBar()->value(), scrolled);
}

QTEST_MAIN(TestWheelGuard)
#include "tst_wheelguard.moc"
