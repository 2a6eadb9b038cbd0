// The editor from the keyboard: the control Tab moves to wears the chrome's
// focus ring (drawn round the program's own buttons, sliders and rows, which
// draw none themselves), a control focused by a click wears none, and the
// settings window's controls keep the ring they draw themselves (never two);
// the settings window shows where the keyboard is from the moment it opens.
#include "FocusRingPixels.h"
#include "ProgramWindows.h"

#include "canvas/ElidedPushButton.h"
#include "canvas/StyledButton.h"
#include "editor/DoubleSlider.h"
#include "inspector/RecentCaptureRow.h"
#include "settings/AccountSettingsPane.h"
#include "settings/SettingsButton.h"
#include "settings/SettingsWindow.h"
#include "settings/VelmoraxSettingsView.h"
#include "support/FakeKeychain.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// Presses Tab until `matches` holds for the focused widget; that widget, or null.
QWidget *tabTo(QWidget *window, const std::function<bool(QWidget *)> &matches)
{
    for (int i = 0; i < 120; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
        if (QWidget *focus = QApplication::focusWidget(); focus && matches(focus))
            return focus;
    }
    return nullptr;
}

// Whether the keyboard sees that `stop`, which Tab just focused, has the
// focus: the application's ring goes round it, it draws a ring of its own,
// or it is a stock control the style rings (a field shows its caret).
bool showsItsFocus(QWidget *stop)
{
    if (focusFrame()->ringed() == stop || stop->property("drawsFocusRing").toBool())
        return true;
    if (qobject_cast<QLineEdit *>(stop) || qobject_cast<QTabBar *>(stop) || qobject_cast<QComboBox *>(stop)
        || qobject_cast<QAbstractSpinBox *>(stop))
        return true;
    const QMetaObject *type = stop->metaObject();
    const bool stock = type == &QPushButton::staticMetaObject || type == &QCheckBox::staticMetaObject
        || type == &QRadioButton::staticMetaObject;
    return stock && stop->styleSheet().isEmpty();
}

// Goes round the stops of the Tab key in `window`, once each, from the
// focus; the stops that do not show they have it (class and name).
QStringList unseenTabStops(QWidget *window, int *count)
{
    QList<QWidget *> stops;
    QStringList unseen;
    for (int i = 0; i < 300; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        if (!focus || stops.contains(focus))
            break;
        stops << focus;
        if (!window->isAncestorOf(focus) || !showsItsFocus(focus))
            unseen << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(focus->metaObject()->className()),
                                                      focus->accessibleName() + focus->toolTip());
    }
    *count = int(stops.size());
    return unseen;
}

} // namespace

class FocusRingTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_windows = std::make_unique<ProgramWindows>();
        m_windows->editor->show();
        QVERIFY(QTest::qWaitForWindowActive(m_windows->editor.get()));
    }

    void cleanup() { m_windows.reset(); }

    void tabbedToControlWearsTheRing_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("capture button") << "Area";
        QTest::newRow("Export (drawn by a style sheet)") << "Export";
        QTest::newRow("save button (its text cut short where narrow)") << "save";
        QTest::newRow("slider") << "slider";
        QTest::newRow("recent capture row") << "recent";
    }

    void tabbedToControlWearsTheRing()
    {
        QFETCH(QString, control);
        QWidget *editor = m_windows->editor.get();
        QWidget *target = tabTo(editor, [&](QWidget *w) {
            if (control == QLatin1String("slider"))
                return qobject_cast<DoubleSlider *>(w) != nullptr;
            if (control == QLatin1String("recent"))
                return qobject_cast<RecentCaptureRow *>(w) != nullptr;
            if (control == QLatin1String("save"))
                return qobject_cast<ElidedPushButton *>(w) != nullptr;
            auto *button = qobject_cast<QAbstractButton *>(w);
            return button && (button->text() == control || button->toolTip() == control);
        });
        QVERIFY2(target, "Tab never reached the control");
        QCOMPARE(focusFrame()->ringed(), target);
        const int pixels = ringPixelsRound(editor, target);
        if (const QString dir = qEnvironmentVariable("VELMORAX_SHOTS"); !dir.isEmpty()) {
            const QRect around(target->mapTo(editor, QPoint(0, 0)) - QPoint(12, 12), target->size() + QSize(24, 24));
            editor->grab(around).save(dir + QStringLiteral("/editor-focus-%1.png").arg(control));
        }
        QVERIFY2(pixels >= target->width() + target->height(), qPrintable(QString::number(pixels)));
        // One ring, round it: none drawn inside it by its style (where a
        // style's frame would run along its top, clear of its text).
        const QRect inside(target->mapTo(editor, QPoint(0, 0)), target->size());
        QCOMPARE(ringPixelsIn(editor, QRect(inside.left() + 10, inside.top() + 3, inside.width() - 20, 4)), 0);

        // Tab goes on: the ring goes with the focus (a neighbour's may touch
        // one side of the band).
        QTest::keyClick(target, Qt::Key_Tab);
        QVERIFY(focusFrame()->ringed() != target);
        QVERIFY(ringPixelsRound(editor, target) < pixels / 2);
    }

    // Every stop of the Tab key in the editor and in settings shows that it
    // has the focus: none is a bare area (a scroll area, a plain panel) that
    // takes the keys and shows nothing.
    void everyTabStopShowsTheFocus_data()
    {
        QTest::addColumn<bool>("settings");
        QTest::newRow("editor") << false;
        QTest::newRow("settings") << true;
    }

    void everyTabStopShowsTheFocus()
    {
        QFETCH(bool, settings);
        QWidget *window = m_windows->editor.get();
        if (settings) {
            m_windows->settingsWindow->openSettings();
            window = m_windows->settingsWindow.get();
            QVERIFY(QTest::qWaitForWindowActive(window));
        }
        int stops = 0;
        const QStringList unseen = unseenTabStops(window, &stops);
        QVERIFY(stops > 2);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", "))));
    }

    // A click focuses a button without a ring (after the keyboard had one up).
    void clickedControlWearsNone()
    {
        QWidget *editor = m_windows->editor.get();
        QWidget *first = tabTo(editor, [](QWidget *w) { return qobject_cast<StyledButton *>(w) != nullptr; });
        QVERIFY(first);
        QCOMPARE(focusFrame()->ringed(), first);
        StyledButton *other = nullptr;
        for (StyledButton *button : editor->findChildren<StyledButton *>()) {
            if (button != first && button->isVisible() && button->focusPolicy() & Qt::ClickFocus)
                other = button;
        }
        QVERIFY(other);
        QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
        QCOMPARE(QApplication::focusWidget(), other);
        QVERIFY(!focusFrame()->ringed());
        QCOMPARE(ringPixelsRound(editor, other), 0);
    }

    // A focused button that turns itself off (the banner's "Update now" while
    // the update installs) hands the focus on; the next control wears the
    // ring only when the keyboard had brought the focus there.
    void focusHandedOnByADisabledButton_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("after a click: no ring") << false;
        QTest::newRow("after Tab: the ring moves on") << true;
    }

    void focusHandedOnByADisabledButton()
    {
        QFETCH(bool, byKeyboard);
        QWidget *editor = m_windows->editor.get();
        QWidget *button = tabTo(editor, [](QWidget *w) { return qobject_cast<StyledButton *>(w) != nullptr; });
        QVERIFY(button);
        if (!byKeyboard) {
            // The keyboard moves on; then the pointer is pressed on the button,
            // not released: the press focuses it and nothing is clicked.
            QTest::keyClick(button, Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != button);
            QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
            QCOMPARE(QApplication::focusWidget(), button);
            QVERIFY(!focusFrame()->ringed());
        }
        button->setEnabled(false);
        QWidget *next = QApplication::focusWidget();
        QVERIFY(next && next != button);
        if (byKeyboard) {
            QCOMPARE(focusFrame()->ringed(), next);
        } else {
            QVERIFY(!focusFrame()->ringed());
            QCOMPARE(ringPixelsRound(editor, next), 0);
            QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
        }
    }

    // The settings buttons ring themselves: no second ring round them.
    void controlsWithTheirOwnRingGetNoSecond()
    {
        SettingsWindow *settings = m_windows->settingsWindow.get();
        settings->openSettings();
        QVERIFY(QTest::qWaitForWindowActive(settings));
        QWidget *signIn = settings->view()->accountPane()->signInButton();
        QVERIFY(tabTo(settings, [&](QWidget *w) { return w == signIn; }));
        QVERIFY(!focusFrame()->ringed());
    }

    // Settings opens with the keyboard in it and shows where, before any
    // key is pressed: signed out in the address field, signed in on the
    // tabs, the current one ringed.
    void settingsShowsWhereTheFocusIsWhenItOpens_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed out") << false;
        QTest::newRow("signed in") << true;
    }

    void settingsShowsWhereTheFocusIsWhenItOpens()
    {
        QFETCH(bool, signedIn);
        ProgramWindows &w = *m_windows;
        testsupport::FakeKeychain keychain;
        if (signedIn) {
            const VelmoraxAuthSession session{QStringLiteral("at-live"), QStringLiteral("rt"),
                                              QDateTime::currentDateTimeUtc().addDays(1),
                                              {QStringLiteral("u1"), QStringLiteral("ada@example.com")}};
            keychain.items.insert({QStringLiteral("com.velmorax.auth"), QStringLiteral("supabase-session")},
                                  session.toJson().toJson());
        }
        testsupport::TempSettings defaults;
        VelmoraxBackend backend(
            VelmoraxBackend::Dependencies{&w.info, &w.environment, &keychain, defaults.settings(), &w.clock, nullptr});
        QTRY_COMPARE(backend.isSignedIn(), signedIn);
        SettingsWindow settings(SettingsServices{w.shortcuts.get(), &backend, w.updates.get(), w.permission.store.get(),
                                                 &w.settingsStore, &w.keys, nullptr});
        settings.openSettings();
        QVERIFY(QTest::qWaitForWindowActive(&settings));

        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && settings.isAncestorOf(focus));
        QRect place(focus->mapTo(&settings, QPoint(0, 0)), focus->size());
        if (signedIn) {
            auto *tabs = qobject_cast<QTabBar *>(focus);
            QVERIFY2(tabs, focus->metaObject()->className());
            place = tabs->tabRect(tabs->currentIndex()).translated(place.topLeft());
        } else {
            QCOMPARE(focus, settings.view()->accountPane()->emailField());
        }
        const int pixels = ringPixelsIn(&settings, place.adjusted(-5, -5, 5, 5));
        if (const QString dir = qEnvironmentVariable("VELMORAX_SHOTS"); !dir.isEmpty())
            settings.grab().save(dir + QStringLiteral("/settings-focus-%1.png").arg(signedIn ? "signed-in" : "signed-out"));
        QVERIFY2(pixels >= place.width() + place.height(), qPrintable(QString::number(pixels)));
    }

private:
    std::unique_ptr<ProgramWindows> m_windows;
};

QTEST_MAIN(FocusRingTest)
#include "tst_focusring.moc"
