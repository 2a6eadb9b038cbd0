// The editor from the keyboard: the control Tab moves to wears the chrome's
// focus ring (drawn round the program's own buttons, sliders and rows, which
// draw none themselves), a control focused by a click wears none, and the
// settings window's controls keep the ring they draw themselves (never two).
#include "ProgramWindows.h"

#include "app/KeyboardFocusFrame.h"
#include "canvas/ChromeLook.h"
#include "canvas/StyledButton.h"
#include "editor/DoubleSlider.h"
#include "inspector/RecentCaptureRow.h"
#include "settings/AccountSettingsPane.h"
#include "settings/SettingsButton.h"
#include "settings/VelmoraxSettingsView.h"

#include <QAbstractButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

KeyboardFocusFrame *focusFrame()
{
    return qApp->findChild<KeyboardFocusFrame *>(QString(), Qt::FindDirectChildrenOnly);
}

// Ring-blue pixels of `window` in the band just round `control`.
int ringPixelsRound(QWidget *window, QWidget *control)
{
    const QImage picture = window->grab().toImage();
    const QRect inner(control->mapTo(window, QPoint(0, 0)), control->size());
    const QRect outer = inner.adjusted(-5, -5, 5, 5);
    const QColor ring = ChromeLook::focusRing();
    int count = 0;
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (inner.contains(x, y) || !picture.rect().contains(x, y))
                continue;
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - ring.red()) < 40 && std::abs(c.green() - ring.green()) < 40
                && std::abs(c.blue() - ring.blue()) < 40)
                ++count;
        }
    }
    return count;
}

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

        // Tab goes on: the ring goes with the focus (a neighbour's may touch
        // one side of the band).
        QTest::keyClick(target, Qt::Key_Tab);
        QVERIFY(focusFrame()->ringed() != target);
        QVERIFY(ringPixelsRound(editor, target) < pixels / 2);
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

private:
    std::unique_ptr<ProgramWindows> m_windows;
};

QTEST_MAIN(FocusRingTest)
#include "tst_focusring.moc"
