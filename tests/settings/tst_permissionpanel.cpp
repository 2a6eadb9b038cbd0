/*
 * Tests the screen-recording permission panel against a permission store driven by
 * PermissionStoreFixture. reach moves the store into each state only through the store's own
 * operations, so the panel updates as it would in use. byState checks the title, status and
 * symbol, and which of the ready label, the buttons and the checking row are shown; it saves a
 * screenshot when a directory is set. The other tests check that each button calls one store
 * operation and that a long status wraps and pushes the buttons down.
 */
#include "PermissionStoreFixture.h"
#include "settings/ScreenRecordingPermissionPanel.h"

#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QTest>

namespace {

// The states the panel shows: Allow and Ready, each with and without a permission check in
// progress, and Restart.
enum class State { allow, allowChecking, relaunch, ready, readyChecking };

// Brings the store into a state through its own operations.
void reach(PermissionStoreFixture &f, State state)
{
    switch (state) {
    case State::allow:
    case State::allowChecking:
        // With preflight false, a refresh starts a check. failProbe ends it in Allow; leaving the
        // check running gives allowChecking.
        f.access.preflightAnswer = false;
        f.store->refresh();
        if (state == State::allow)
            f.access.failProbe();
        return;
    case State::relaunch:
        // Preflight says yes but the probe fails, which leads to the Restart state.
        f.access.preflightAnswer = true;
        f.store->refresh();
        f.access.failProbe();
        return;
    case State::ready:
    case State::readyChecking:
        f.makeReady();
        // A refresh after reaching Ready starts a new check while Ready stays shown.
        if (state == State::readyChecking)
            f.store->refresh();
        return;
    }
}

} // namespace

// Lets State be used as a QTest data column.
Q_DECLARE_METATYPE(State)

class PermissionPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void byState_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("primary"); // empty: the ready label instead
        QTest::addColumn<bool>("primaryEnabled");
        QTest::addColumn<bool>("checking");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("allow") << State::allow << "Allow Screen Recording" << true << false
                               << "rectangle.dashed.badge.record";
        QTest::newRow("allow, checking") << State::allowChecking << "Allow Screen Recording" << false << true
                                         << "rectangle.dashed.badge.record";
        QTest::newRow("restart") << State::relaunch << "Restart Velmorax" << true << false
                                 << "arrow.clockwise.circle.fill";
        QTest::newRow("ready") << State::ready << "" << false << false << "checkmark.seal.fill";
        QTest::newRow("ready, checking") << State::readyChecking << "" << false << true << "checkmark.seal.fill";
    }

    void byState()
    {
        QFETCH(State, state);
        QFETCH(QString, primary);
        QFETCH(bool, primaryEnabled);
        QFETCH(bool, checking);
        QFETCH(QString, symbol);
        PermissionStoreFixture f;
        ScreenRecordingPermissionPanel panel(ScreenRecordingPermissionPanel::Context::settings, f.store.get());
        // heightForWidth returns a non-positive value when the layout has no height-for-width,
        // hence the 240 fallback.
        panel.resize(560, panel.heightForWidth(560) > 0 ? panel.heightForWidth(560) : 240);
        panel.show();
        // The panel is shown before the state changes, so these checks see the panel's updates and
        // not only its initial look.
        reach(f, state);
        QCOMPARE(panel.titleLabel()->text(), f.store->statusTitle());
        QCOMPARE(panel.statusLabel()->text(), f.store->status());
        QCOMPARE(panel.titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(panel.symbolLabel()->property("symbolName").toString(), symbol);
        // Ready shows a label in place of the two buttons.
        QCOMPARE(panel.readyLabel()->isVisible(), primary.isEmpty());
        QCOMPARE(panel.primaryButton()->isVisible(), !primary.isEmpty());
        QCOMPARE(panel.linkButton()->isVisible(), !primary.isEmpty());
        if (!primary.isEmpty()) {
            QCOMPARE(panel.primaryButton()->text(), primary);
            QCOMPARE(panel.primaryButton()->isEnabled(), primaryEnabled);
            QCOMPARE(panel.linkButton()->text(), QStringLiteral("Open Screen Recording settings"));
            QVERIFY(panel.linkButton()->isEnabled());
        }
        QCOMPARE(panel.checkingRow()->isVisible(), checking);
        if (checking) {
            const QList<QLabel *> labels = panel.checkingRow()->findChildren<QLabel *>();
            QCOMPARE(labels.size(), 1);
            QCOMPARE(labels.first()->text(), QStringLiteral("Checking Screen Recording access\u2026"));
        }
        const QString dir = qEnvironmentVariable("VELMORAX_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            // The settings pane paints its gradient behind the panel.
            panel.resize(564, panel.height());
            panel.layout()->activate();
            const int height = panel.heightForWidth(564) > 0 ? panel.heightForWidth(564) : panel.sizeHint().height();
            // The width is 28 + 564 + 28 = 620 and the height adds 28 above and below, so the
            // panel sits on the gradient with a 28-point margin all round.
            QImage shot(QSize(620, height + 56), QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&shot);
            QLinearGradient gradient(0, 0, 0, shot.height());
            gradient.setColorAt(0, QColor(0x17, 0x19, 0x1c));
            gradient.setColorAt(1, QColor(0x24, 0x26, 0x2a));
            painter.fillRect(shot.rect(), gradient);
            panel.resize(564, height);
            panel.render(&painter, QPoint(28, 28), QRegion(), QWidget::DrawChildren);
            painter.end();
            // The data tag becomes the file name: "allow, checking" gives
            // panel-allow-checking.png.
            shot.save(QDir(dir).filePath(QStringLiteral("panel-%1.png").arg(QTest::currentDataTag()).replace(' ', '-').replace(',', "")));
        }
    }

    // Every button calls one store operation at once.
    void buttonsCallTheStore()
    {
        PermissionStoreFixture f;
        ScreenRecordingPermissionPanel panel(ScreenRecordingPermissionPanel::Context::settings, f.store.get());
        panel.show();
        reach(f, State::allow);
        panel.primaryButton()->click(); // startPermissionFlow: a request
        QCOMPARE(f.access.requestCalls, 1);
        // failProbe ends the check started by the request, which leaves the panel in Allow for the
        // link button.
        f.access.failProbe();
        panel.linkButton()->click();
        // The link button presents the guide.
        QCOMPARE(f.guide.count("present"), 1);
        f.access.preflightAnswer = true;
        f.store->refresh();
        f.access.failProbe();
        QCOMPARE(panel.primaryButton()->text(), QStringLiteral("Restart Velmorax"));
        panel.primaryButton()->click(); // relaunchVelmorax
        QCOMPARE(f.launcher.starts.size(), 1);
        // Restart starts a new process and schedules this one to quit.
        QVERIFY(!f.terminator.quitAfterMs.isEmpty());
    }

    void aLongStatusWrapsAndPushesTheButtonsDown()
    {
        PermissionStoreFixture f;
        ScreenRecordingPermissionPanel panel(ScreenRecordingPermissionPanel::Context::settings, f.store.get());
        panel.resize(300, 400);
        panel.show();
        reach(f, State::allow);
        QVERIFY(panel.statusLabel()->wordWrap());
        // QTRY_VERIFY waits for the layout to settle after the status text changes. At 300 wide,
        // the status takes more than two lines.
        QTRY_VERIFY(panel.statusLabel()->height() > panel.statusLabel()->fontMetrics().height() * 2);
        QVERIFY(panel.primaryButton()->y() > panel.statusLabel()->geometry().bottom());
    }
};

QTEST_MAIN(PermissionPanelTest)
#include "tst_permissionpanel.moc"
