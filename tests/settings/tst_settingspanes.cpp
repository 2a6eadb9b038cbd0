// The settings window's panes against the real objects behind them: the
// update checker against a stand-in release host, the account client against
// the account server of tools/, the permission store with hand-completed
// probes, the stored privacy switch; preset choices against a scripted server.
#include "account/LoopbackAccountServer.h"
#include "PermissionStoreFixture.h"
#include "BackendFixture.h"

#include "model/VelmoraxPrivacySettings.h"
#include "platform/KeyMonitor.h"
#include "platform/SettingsStore.h"
#include "settings/AccountSettingsPane.h"
#include "settings/PermissionsSettingsPane.h"
#include "settings/PrivacySettingsPane.h"
#include "settings/ScreenRecordingPermissionStore.h"
#include "settings/SettingsButton.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsLook.h"
#include "settings/SettingsSwitch.h"
#include "settings/SettingsWindow.h"
#include "settings/ShortcutPresetButton.h"
#include "settings/ShortcutRow.h"
#include "settings/ShortcutSettingsView.h"
#include "settings/UpdateSettingsPane.h"
#include "settings/VelmoraxSettingsView.h"
#include "shortcuts/ShortcutSettings.h"
#include "support/FakeScreenCaptureAccess.h"
#include "support/ReleaseServer.h"
#include "support/StubHttpServer.h"
#include "support/TestSupport.h"
#include "update/AppUpdateChecker.h"
#include "update/AppUpdateInstaller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace accounttest;
using testsupport::ReleaseServer;

namespace {

QByteArray manifestJson(const QString &version, qint64 build)
{
    // `.arg(version)` fills %1 and `.arg(build)` then fills both %2 markers. For example,
    // ("1.2.0", 7) gives "build":7 and a download address ending in Velmorax-update-7.tar.gz. That
    // address is never fetched here, because HeldInstaller only records the manifest it is given.
    return QStringLiteral(R"({"version":"%1","build":%2,"minimum_system_version":"1.0",)"
                          R"("released_at":"2025-01-01T00:00:00Z",)"
                          R"("download_url":"http://127.0.0.1:1/Velmorax-update-%2.tar.gz",)"
                          R"("sha256":"00","release_notes":[]})")
        .arg(version)
        .arg(build)
        .toUtf8();
}

// Keeps installations instead of running them.
class HeldInstaller : public AppUpdateInstaller
{
public:
    using AppUpdateInstaller::AppUpdateInstaller;
    // Only records the manifest and emits nothing, so the pane keeps showing the installation as
    // under way. Tests wait on `installed.size()` to know the click reached the installer.
    void install(const VelmoraxUpdateManifest &manifest) override { installed.append(manifest); }
    // A held download ends as a cancelled one does.
    void cancel() override
    {
        // Counts the cancels that reach the installer. After installStarted the count must stay
        // put even when the checker is asked to cancel.
        ++cancelled;
        // The emit is synchronous, so the pane shows the cancelled-download status and offers
        // "Update now" again before cancel() returns. That is why the test reads the status
        // without waiting.
        emit installFailed(InstallError::downloadCancelled().errorDescription());
    }
    // Each manifest passed to install(), in call order.
    QList<VelmoraxUpdateManifest> installed;
    // Number of cancel() calls forwarded by the checker.
    int cancelled = 0;
};

// The update checker of version 1.0.0 (build 1), pointed at a stand-in host.
struct UpdateFixture
{
    // The server starts first because its URL goes into the bundle info. The outcome is kept in
    // `started` so each test asserts it with QVERIFY itself, since a constructor cannot fail the
    // test.
    UpdateFixture()
    {
        started = server.start();
        // Installed version 1.0.0, build 1: each manifest in the tests is compared against these
        // two values.
        info.setValue(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0.0"));
        info.setValue(QStringLiteral("CFBundleVersion"), QStringLiteral("1"));
        info.setValue(QStringLiteral("VelmoraxUpdateManifestURL"), server.url("/manifest.json").toString());
        // Built last, once the info holds every key it reads.
        checker = std::make_unique<AppUpdateChecker>(info, &network, &installer);
    }
    // Blocks until the checker calls back. QTRY_VERIFY runs the event loop while it polls the flag
    // and fails the test after its default timeout if the callback never comes.
    void refreshAndWait()
    {
        bool done = false;
        // `done` is captured by reference, so the callback must run before this function returns,
        // which the wait below ensures.
        checker->refresh([&done] { done = true; });
        QTRY_VERIFY(done);
    }

    // Serves the manifest; setJson and setResponse change its answer between checks.
    ReleaseServer server;
    bool started = false;
    StaticBundleInfo info;
    QNetworkAccessManager network;
    HeldInstaller installer;
    // Declared last so it is destroyed first, before the network manager and installer it was
    // given pointers to.
    std::unique_ptr<AppUpdateChecker> checker;
};

// What a pull-down draws on its fill, left to right: the bounding boxes of
// its marks (pixels well apart from the fill in the band between its top
// and bottom padding), a mark ending where `gap` columns hold nothing.
QList<QRect> marksOn(const QImage &image, int gap)
{
    // The fill is sampled at the middle column, row 4, inside the top padding where nothing is
    // drawn. A pixel counts as ink when any colour channel differs from the fill by more than 40.
    const QColor fill = image.pixelColor(image.width() / 2, 4);
    const auto inked = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return std::max({std::abs(c.red() - fill.red()), std::abs(c.green() - fill.green()),
                         std::abs(c.blue() - fill.blue())}) > 40;
    };
    // `current` is the mark being grown; `blank` counts the empty columns seen since it last got
    // ink.
    QList<QRect> marks;
    QRect current;
    int blank = 0;
    // A 6-pixel border on every side is skipped, so the button's own edge and rounding never count
    // as marks.
    for (int x = 6; x < image.width() - 6; ++x) {
        QRect column;
        for (int y = 6; y < image.height() - 6; ++y) {
            if (inked(x, y))
                column |= QRect(x, y, 1, 1);
        }
        // A QRect unioned with a null rect yields the other rect, so `column` stays null exactly
        // when the column has no ink.
        if (column.isNull()) {
            // `blank` only counts while a mark is open, thanks to the short-circuit. With gap 4,
            // letters 1 to 3 columns apart join into one mark, and a run of 4 empty columns closes
            // it.
            if (!current.isNull() && ++blank >= gap) {
                marks.append(current);
                current = QRect();
            }
            continue;
        }
        // Ink resets the run of blanks, so a short space inside a word does not split the mark.
        blank = 0;
        current |= column;
    }
    // A mark still open at the right border is kept, so a chevron close to the edge is not lost.
    if (!current.isNull())
        marks.append(current);
    return marks;
}

// The width of the ink on row y between left and right.
int inkSpan(const QImage &image, int y, int left, int right)
{
    // Uses the same fill sample and threshold as marksOn, so both helpers agree on what is ink.
    const QColor fill = image.pixelColor(image.width() / 2, 4);
    int first = -1;
    int last = -1;
    for (int x = left; x <= right; ++x) {
        const QColor c = image.pixelColor(x, y);
        if (std::max({std::abs(c.red() - fill.red()), std::abs(c.green() - fill.green()),
                      std::abs(c.blue() - fill.blue())}) > 40) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    // Measured from the first to the last inked pixel inclusive, gaps included. Ink at x=20 and
    // x=24 gives 5; a row with no ink gives 0.
    return first < 0 ? 0 : last - first + 1;
}

QStringList tabTexts(const QTabWidget &tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs.count(); ++i)
        texts << tabs.tabText(i) + QLatin1Char('|') + tabs.widget(i)->property("symbolName").toString();
    return texts;
}

// A presets reply holding one preset per (id, name).
QByteArray presetsJson(const QList<QPair<QString, QString>> &presets)
{
    // The array is built by hand: a comma goes before every preset except the first, and an empty
    // list gives "[]".
    QByteArray json = "[";
    for (const auto &[id, name] : presets) {
        VelmoraxCloudPreset preset;
        preset.id = id;
        // Every preset gets owner u1 and the editor defaults, so only the id and name differ
        // between them.
        preset.userID = QStringLiteral("u1");
        preset.name = name;
        preset.settings = editorDefaults();
        if (json.size() > 1)
            json += ",";
        json += preset.toJson().toJson();
    }
    return json + "]";
}

// The room between the account card's top and bottom edges and the controls
// it shows (fields, labels, the symbol tile, buttons).
QPair<int, int> cardGapsAroundItsControls(const AccountSettingsPane &pane)
{
    const SettingsCard *card = pane.card();
    QRect controls;
    // All descendants of the card are searched, not only direct children, and only labels, line
    // edits and buttons count.
    for (const QWidget *widget : card->findChildren<QWidget *>()) {
        // isVisibleTo(card) leaves out hidden labels and buttons, so the form and the signed-in
        // layouts are each measured by their own controls.
        if (widget->isVisibleTo(card)
            && (qobject_cast<const QLabel *>(widget) || qobject_cast<const QLineEdit *>(widget)
                || qobject_cast<const QAbstractButton *>(widget)))
            controls |= QRect(widget->mapTo(card, QPoint(0, 0)), widget->size());
    }
    // QRect::bottom() is top + height - 1, hence the extra 1. For a card 200 high whose controls
    // end at y 179, the bottom gap is 200 - 1 - 179 = 20.
    return {controls.top(), card->height() - 1 - controls.bottom()};
}

QJsonObject assignmentsIn(const QByteArray &body)
{
    // Reads settings.shortcut_preset_ids from a saved row. A missing key yields an empty object,
    // so a later value("area") gives an empty string instead of an error.
    return QJsonDocument::fromJson(body).object().value("settings").toObject().value("shortcut_preset_ids").toObject();
}

} // namespace

// Qt Test runs each private slot as a test function; a slot ending in _data supplies the rows for
// the slot of the same name.
class TestSettingsPanes : public QObject
{
    Q_OBJECT

private slots:
    void windowHasFiveTabsAtAFixedSize();

    void privacySwitchReadsAndWritesTheStoredValue();

    void updatesPaneFollowsTheChecker_data();
    void updatesPaneFollowsTheChecker();
    void updatesPaneShowsAnInstallation();
    void updatesPaneCancelsADownload();
    void updatesPaneChecksEachTimeItAppears();
    void leavingTheUpdatesPaneLetsItsCheckFinish();

    void permissionsPaneRefreshesEachTimeItAppears();

    void accountPaneSignsUpInAndOut();
    void accountPaneEmptiesThePasswordOnSignInAndOut();
    void accountPaneKeepsThePasswordForAnotherTry_data();
    void accountPaneKeepsThePasswordForAnotherTry();
    void accountPaneFormButtonsWaitWhileBusy();
    void accountPaneShowsTheMissingKeyNote();

    void shortcutsStatusLineShowsItsWholeText_data();
    void shortcutsStatusLineShowsItsWholeText();
    void presetChoicesReachTheServerInOrder();
    void presetMenuShowsNamesAsTheyAre();
    void presetPullDownEndsInAChevron_data();
    void presetPullDownEndsInAChevron();
};

void TestSettingsPanes::windowHasFiveTabsAtAFixedSize()
{
    UpdateFixture updates;
    // The backend points at port 1 on loopback; nothing in this test signs in.
    BackendFixture account(QStringLiteral("http://127.0.0.1:1"));
    testsupport::TempSettings stored;
    SettingsStore settings(stored.settings());
    ShortcutSettings shortcuts(stored.settings());
    PermissionStoreFixture permission;
    KeyMonitor keys(QCoreApplication::instance());
    // The collaborators are locals declared before the window, so they outlive it: locals are
    // destroyed in reverse order.
    SettingsWindow window(
        {&shortcuts, &account.make(), updates.checker.get(), permission.store.get(), &settings, &keys, nullptr});
    window.openSettings();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    VelmoraxSettingsView *view = window.view();
    // Checks the tab order and each tab's symbol, with Account first and selected on opening.
    QCOMPARE(tabTexts(*view), (QStringList{"Account|person.crop.circle", "Privacy|eye.slash", "Shortcuts|keyboard",
                                           "Permissions|lock.shield", "Updates|arrow.down.app"}));
    QCOMPARE(view->currentIndex(), 0);
    for (int i = 0; i < view->count(); ++i) {
        view->setCurrentIndex(i);
        // A short wait lets each page lay out before the sizes are read.
        QTest::qWait(20);
        QCOMPARE(window.size(), QSize(680, 660));
        QCOMPARE(view->size(), QSize(680, 660));
    }
    // The Shortcuts pane is checked on its own: its size differs from the view's fixed 680 by 660.
    QCOMPARE(view->shortcutsPane()->size(), QSize(700, 594));

    // Leaving the Shortcuts tab, or closing the window on it, ends recording.
    for (bool closeWindow : {false, true}) {
        // Index 2 is Shortcuts and index 3 is Permissions, as in the tab order checked above.
        view->setCurrentIndex(2);
        QTest::mouseClick(view->shortcutsPane()->row(ScreenshotShortcutTarget::area)->recordButton(), Qt::LeftButton);
        QVERIFY(view->shortcutsPane()->recordingTarget());
        // Recording registers one key handler with the KeyMonitor; the count going back to 0 shows
        // it was removed.
        QCOMPARE(keys.handlerCount(), 1);
        if (closeWindow)
            window.close();
        else
            view->setCurrentIndex(3);
        QVERIFY(!view->shortcutsPane()->recordingTarget());
        QCOMPARE(keys.handlerCount(), 0);
        // Reopens the window so the second pass starts from a shown window, as the first did.
        window.openSettings();
    }
}

void TestSettingsPanes::privacySwitchReadsAndWritesTheStoredValue()
{
    testsupport::TempSettings stored;
    SettingsStore settings(stored.settings());
    PrivacySettingsPane pane(&settings);
    // The same key the pane writes and the test reads directly from QSettings.
    const QString key = VelmoraxPrivacySettings::autoRedactSensitiveTextKey;

    // Nothing stored: off.
    QVERIFY(!pane.autoRedactSwitch()->isChecked());
    QCOMPARE(pane.caption(), QString("Smart Redact is still available from the editor toolbar."));
    QVERIFY(!stored.settings()->contains(key));

    // Shown at a real size so the click lands on a laid-out switch.
    pane.resize(680, 600);
    pane.show();
    QTest::mouseClick(pane.autoRedactSwitch(), Qt::LeftButton);
    // The click writes straight through to the stored settings, with no separate save step.
    QCOMPARE(stored.settings()->value(key).toBool(), true);
    QCOMPARE(pane.caption(), QString("New captures are checked on-device before the quick preview appears."));

    // A change made elsewhere shows at once; a value written as text after
    // a restart reads like the bool.
    settings.setValue(key, QStringLiteral("false"));
    QVERIFY(!pane.autoRedactSwitch()->isChecked());
    QCOMPARE(pane.caption(), PrivacySettingsPane::offCaption);
}

void TestSettingsPanes::updatesPaneFollowsTheChecker_data()
{
    // earlier: the manifest an earlier check read (none when empty); where:
    // the manifest's address, the stand-in host (""), a closed port, or
    // plain http to another host; code and manifest: the host's answer.
    QTest::addColumn<QByteArray>("earlier");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<bool>("updateButtonShown");
    QTest::addColumn<QString>("status");

    // An empty array stands for "no earlier check" in the first column and for "no body" in the
    // manifest column.
    const QByteArray none;
    const QString failed = QStringLiteral("Update check failed");
    const QString warning = QStringLiteral("exclamationmark.triangle.fill");
    QTest::newRow("up to date") << none << "" << 200 << manifestJson("1.0.0", 1) << "You're up to date"
                                << "checkmark.seal.fill" << "Velmorax V1.0.0" << false
                                << "Velmorax is up to date.";
    QTest::newRow("newer release") << none << "" << 200 << manifestJson("1.2.0", 7) << "Update now"
                                   << "arrow.down.app.fill" << "Velmorax V1.2.0" << true
                                   << "Velmorax V1.2.0 is ready to install.";
    // A check that did not succeed never says "up to date", and names no
    // latest version before a manifest was read.
    const QString unknown = QStringLiteral("No release known yet");
    QTest::newRow("first check: host unreachable") << none << "closed" << 0 << none << failed << warning << unknown
                                                   << false << "Could not check for updates right now.";
    QTest::newRow("first check: not found") << none << "" << 404 << QByteArray("Not Found") << failed << warning
                                            << unknown << false << "Update check failed with status 404.";
    QTest::newRow("first check: a manifest that cannot be read")
        << none << "" << 200 << QByteArray("{\"version\":") << failed << warning << unknown << false
        << "Could not check for updates right now.";
    // The expected status is taken from the checker itself, so its exact wording is set in one
    // place.
    QTest::newRow("manifest address not secure")
        << none << "insecure" << 0 << none << failed << warning << unknown << false
        << AppUpdateChecker::untrustedManifestStatus();
    // The earlier check succeeded, so the latest label keeps 1.0.0 after the failure even though
    // the title turns to the warning.
    QTest::newRow("up to date, then a check that failed")
        << manifestJson("1.0.0", 1) << "" << 404 << QByteArray("Not Found") << failed << warning << "Velmorax V1.0.0"
        << false << "Update check failed with status 404.";
    // The release known from before stays on offer.
    QTest::newRow("newer release known, then a check that failed")
        << manifestJson("1.2.0", 7) << "" << 200 << QByteArray("{") << "Update now" << "arrow.down.app.fill"
        << "Velmorax V1.2.0" << true << "Could not check for updates right now.";
}

void TestSettingsPanes::updatesPaneFollowsTheChecker()
{
    QFETCH(QByteArray, earlier);
    QFETCH(QString, where);
    QFETCH(int, code);
    QFETCH(QByteArray, manifest);
    QFETCH(QString, title);
    QFETCH(QString, symbol);
    QFETCH(QString, latest);
    QFETCH(bool, updateButtonShown);
    QFETCH(QString, status);

    UpdateFixture f;
    QVERIFY(f.started);
    if (where == QLatin1String("closed"))
        f.info.setValue(QStringLiteral("VelmoraxUpdateManifestURL"),
                        ReleaseServer::closedPortUrl("/manifest.json").toString());
    else if (where == QLatin1String("insecure"))
        f.info.setValue(QStringLiteral("VelmoraxUpdateManifestURL"), QStringLiteral("http://192.0.2.2:8765/manifest.json"));
    // Rebuilt so the checker uses the address just set in the info.
    f.checker = std::make_unique<AppUpdateChecker>(f.info, &f.network, &f.installer);
    UpdateSettingsPane pane(f.checker.get());
    // Before any check the pane shows the installed version, no known release and no update
    // button.
    QCOMPARE(pane.title(), QString("You're up to date"));
    QCOMPARE(pane.installedLabel(), QString("Velmorax V1.0.0"));
    QCOMPARE(pane.latestLabel(), QString("No release known yet"));
    QVERIFY(pane.updateButton()->isHidden());

    // The earlier manifest must be read successfully, so the row really tests a failure that
    // follows a success.
    if (!earlier.isEmpty()) {
        f.server.setJson("/manifest.json", earlier);
        f.refreshAndWait();
        QVERIFY(!f.checker->lastCheckFailed());
    }
    // Replaces the host's answer with this row's code and body. The last field is an answer delay
    // in milliseconds, as the in-flight tests below use it; 0 here.
    f.server.setResponse("/manifest.json", {code, manifest, "application/json", {}, 0});
    f.refreshAndWait();
    QCOMPARE(pane.title(), title);
    QCOMPARE(pane.iconSymbol(), symbol);
    QCOMPARE(pane.installedLabel(), QString("Velmorax V1.0.0"));
    QCOMPARE(pane.latestLabel(), latest);
    QCOMPARE(!pane.updateButton()->isHidden(), updateButtonShown);
    // Compared both to the checker and to the expected text, so the pane shows the checker's
    // status word for word.
    QCOMPARE(pane.statusLine(), f.checker->status());
    QCOMPARE(pane.statusLine(), status);
    // Whatever the outcome, the check button ends as "Check again" and can be pressed.
    QCOMPARE(pane.checkButton()->text(), QString("Check again"));
    QVERIFY(pane.checkButton()->isEnabled());

    // The next check that succeeds is believed again, and names the release.
    if (where.isEmpty() && symbol == QLatin1String("exclamationmark.triangle.fill")) {
        f.server.setJson("/manifest.json", manifestJson("1.1.0", 1));
        f.refreshAndWait();
        QCOMPARE(pane.title(), QString("Update now"));
        QCOMPARE(pane.iconSymbol(), QString("arrow.down.app.fill"));
        QCOMPARE(pane.latestLabel(), QString("Velmorax V1.1.0"));
    }
}

void TestSettingsPanes::updatesPaneShowsAnInstallation()
{
    UpdateFixture f;
    QVERIFY(f.started);
    f.server.setJson("/manifest.json", manifestJson("2.0.0", 9));
    UpdateSettingsPane pane(f.checker.get());
    // Makes release 2.0.0 known, so the update button is offered before the slow check below.
    f.refreshAndWait();
    QVERIFY(!pane.updateButton()->isHidden());

    // A check in flight: "Checking", disabled; the update button stays usable.
    f.server.setResponse("/manifest.json", {200, manifestJson("2.0.0", 9), "application/json", {}, 500});
    bool done = false;
    // refresh() is called directly rather than through refreshAndWait, so the pane can be
    // inspected before the callback runs.
    f.checker->refresh([&done] { done = true; });
    QCOMPARE(pane.checkButton()->text(), QString("Checking"));
    QVERIFY(!pane.checkButton()->isEnabled());
    QVERIFY(pane.updateButton()->isEnabled());
    QTRY_VERIFY(done);

    QTest::mouseClick(pane.updateButton(), Qt::LeftButton);
    // The click reaches the installer asynchronously, hence the wait.
    QTRY_COMPARE(f.installer.installed.size(), 1);
    QCOMPARE(pane.updateButton()->text(), QString("Installing\u2026"));
    QVERIFY(!pane.updateButton()->isEnabled());
    // While installing, both buttons are disabled, and the check button's text returns from
    // "Checking" to "Check again".
    QVERIFY(!pane.checkButton()->isEnabled());
    QCOMPARE(pane.checkButton()->text(), QString("Check again"));
}

void TestSettingsPanes::updatesPaneCancelsADownload()
{
    UpdateFixture f;
    QVERIFY(f.started);
    f.server.setJson("/manifest.json", manifestJson("2.0.0", 9));
    UpdateSettingsPane pane(f.checker.get());
    f.refreshAndWait();
    QVERIFY(pane.cancelButton()->isHidden());

    // While the package downloads, "Cancel" stops it; "Update now" is
    // offered again with the reason.
    QTest::mouseClick(pane.updateButton(), Qt::LeftButton);
    // Waits until the click has reached HeldInstaller before looking at the cancel button.
    QTRY_COMPARE(f.installer.installed.size(), 1);
    QVERIFY(!pane.cancelButton()->isHidden());
    QVERIFY(pane.cancelButton()->isEnabled());
    QCOMPARE(pane.cancelButton()->text(), QString("Cancel"));
    QTest::mouseClick(pane.cancelButton(), Qt::LeftButton);
    // HeldInstaller::cancel emits the failure synchronously, so the status can be read without
    // waiting.
    QCOMPARE(f.installer.cancelled, 1);
    QCOMPARE(pane.statusLine(), QString("The update download was cancelled."));
    QCOMPARE(pane.updateButton()->text(), QString("Update now"));
    QVERIFY(pane.updateButton()->isEnabled());
    QVERIFY(pane.cancelButton()->isHidden());

    // Once the replacement script runs there is nothing left to cancel.
    QTest::mouseClick(pane.updateButton(), Qt::LeftButton);
    QTRY_COMPARE(f.installer.installed.size(), 2);
    QVERIFY(!pane.cancelButton()->isHidden());
    // Emitted by hand to stand for the replacement script starting.
    emit f.installer.installStarted();
    QVERIFY(pane.cancelButton()->isHidden());
    // After installStarted the checker's cancel no longer reaches the installer, so the count
    // stays at 1 and the button keeps "Installing…".
    f.checker->cancelUpdate();
    QCOMPARE(f.installer.cancelled, 1);
    QCOMPARE(pane.updateButton()->text(), QString("Installing\u2026"));
}

void TestSettingsPanes::updatesPaneChecksEachTimeItAppears()
{
    UpdateFixture f;
    QVERIFY(f.started);
    f.server.setJson("/manifest.json", manifestJson("1.0.0", 1));
    // The Other tab is added first, so it is the current tab and the update pane starts hidden.
    QTabWidget tabs;
    auto *other = new QWidget;
    tabs.addTab(other, "Other");
    tabs.addTab(new UpdateSettingsPane(f.checker.get()), "Updates");
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    // A 200 ms wait with no request shows that merely creating and showing the window does not
    // start a check.
    QTest::qWait(200);
    QCOMPARE(f.server.requestCount("/manifest.json"), 0);

    // Each switch to the Updates tab must add exactly one request: 1 after the first showing, 2
    // after the second.
    for (int shown = 1; shown <= 2; ++shown) {
        tabs.setCurrentIndex(1);
        QTRY_COMPARE(f.server.requestCount("/manifest.json"), shown);
        // Waiting until the check ends means the second showing starts with nothing in flight, so
        // its request can only come from being shown again.
        QTRY_VERIFY(!f.checker->isChecking());
        tabs.setCurrentIndex(0);
    }
}

void TestSettingsPanes::leavingTheUpdatesPaneLetsItsCheckFinish()
{
    UpdateFixture f;
    QVERIFY(f.started);
    // The 600 ms delay keeps the manifest on its way while the tab is left and the window closed.
    f.server.setResponse("/manifest.json", {200, manifestJson("1.3.0", 4), "application/json", {}, 600});
    QTabWidget tabs;
    tabs.addTab(new QWidget, "Other");
    // addTab reparents the pane to the tab widget, which owns it; the raw pointer stays valid
    // until `tabs` is destroyed at the end of the function.
    auto *pane = new UpdateSettingsPane(f.checker.get());
    tabs.addTab(pane, "Updates");
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));

    tabs.setCurrentIndex(1);
    QTRY_VERIFY(f.checker->isChecking());
    tabs.setCurrentIndex(0); // left while the manifest is on its way
    tabs.close();
    QTRY_VERIFY(!f.checker->isChecking());
    // The check must end with the manifest read, not cut off by the pane going away; the failure
    // message prints the status actually reached.
    QVERIFY2(f.checker->status() != "Could not check for updates right now.", qPrintable(f.checker->status()));
    QVERIFY(f.checker->isUpdateAvailable());
    QCOMPARE(pane->title(), QString("Update now"));
}

void TestSettingsPanes::permissionsPaneRefreshesEachTimeItAppears()
{
    PermissionStoreFixture permission;
    // The fixture's fake access completes probes only when the test says so, so each probe can be
    // counted while it is pending.
    FakeScreenCaptureAccess &access = permission.access;
    access.preflightAnswer = true;
    ScreenRecordingPermissionStore &store = *permission.store;
    QTabWidget tabs;
    tabs.addTab(new QWidget, "Other");
    auto *pane = new PermissionsSettingsPane(&store);
    tabs.addTab(pane, "Permissions");
    QVERIFY(pane->panel());
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    // No probe while the pane is hidden.
    QCOMPARE(access.pendingProbes(), 0);

    tabs.setCurrentIndex(1);
    // Showing the pane starts exactly one probe, synchronously, so no wait is needed.
    QCOMPARE(access.pendingProbes(), 1);
    // The probe answers later; the pane read isReady before that.
    QVERIFY(!store.isReady());
    access.completeProbe(1);
    QTRY_VERIFY(store.isReady());

    // Leaving and coming back starts a new probe.
    tabs.setCurrentIndex(0);
    tabs.setCurrentIndex(1);
    QCOMPARE(access.pendingProbes(), 1);
    access.completeProbe(1);
    tabs.close();
    // Once the last probe is completed and the window closed, none stays pending.
    QCOMPARE(access.pendingProbes(), 0);
}

void TestSettingsPanes::accountPaneSignsUpInAndOut()
{
    LoopbackAccountServer server;
    // The loopback account server must have bound a port before the backend is pointed at it.
    QVERIFY(server.opened && server.port != 0);
    BackendFixture f(server.url());
    VelmoraxBackend &backend = f.make();
    AccountSettingsPane pane(&backend);
    // Shown at a set size so the card's layout and heights can be compared across states.
    pane.resize(680, 620);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));

    QVERIFY(!pane.showsSignedIn());
    // The card is as tall as the form: its padding above and below, no more.
    const QPair<int, int> padding(SettingsLook::cardPadding, SettingsLook::cardPadding);
    // QTRY because the card's layout settles after the window is exposed.
    QTRY_COMPARE(cardGapsAroundItsControls(pane), padding);
    // Kept to show the card returns to exactly this height after signing out.
    const int formCardHeight = pane.card()->height();
    QVERIFY(pane.statusLabel()->isHidden()); // empty status: no line
    QVERIFY(pane.noteLabel()->isHidden());
    QCOMPARE(pane.passwordField()->echoMode(), QLineEdit::Password);
    QCOMPARE(pane.emailField()->placeholderText(), QString("Email"));
    QCOMPARE(pane.passwordField()->placeholderText(), QString("Password"));

    // Typing goes straight to the backend; Return starts nothing.
    QTest::keyClicks(pane.emailField(), "ada@example.com");
    QTest::keyClicks(pane.passwordField(), "correct horse");
    QCOMPARE(backend.authEmail(), QString("ada@example.com"));
    QCOMPARE(backend.authPassword(), QString("correct horse"));
    // Return in either field is pressed and 200 ms pass. An idle backend with an empty status
    // shows no request was sent.
    QTest::keyClick(pane.passwordField(), Qt::Key_Return);
    QTest::keyClick(pane.emailField(), Qt::Key_Return);
    QTest::qWait(200);
    QVERIFY(!backend.isBusy());
    QVERIFY(backend.status().isEmpty());

    // Signs up with the typed credentials against the loopback account server.
    QTest::mouseClick(pane.signUpButton(), Qt::LeftButton);
    QTRY_VERIFY(pane.showsSignedIn());
    QCOMPARE(pane.accountLabel()->text(), QString("ada@example.com"));
    // The card shrinks to the account row and its buttons: no empty band
    // under "Refresh" and "Sign out".
    QTRY_COMPARE(cardGapsAroundItsControls(pane), padding);
    QVERIFY(pane.card()->height() < formCardHeight);
    // "Signed in" and the account stand 4 points apart at their own heights.
    const QLabel *title = pane.signedInTitle();
    const QLabel *account = pane.accountLabel();
    // bottom() is inclusive, hence the 1: a title ending at y 39 and an account label starting at
    // y 44 are 44 - 39 - 1 = 4 apart.
    QTRY_COMPARE(account->geometry().top() - title->geometry().bottom() - 1, 4);
    QCOMPARE(title->height(), title->sizeHint().height());
    QCOMPARE(account->height(), account->sizeHint().height());
    QVERIFY(!pane.statusLabel()->isHidden());
    QCOMPARE(pane.statusLabel()->text(), backend.status());
    // Signed in, no copy of the password is left: neither the backend's nor
    // the form's (nor its undo steps); the e-mail stays.
    QVERIFY(backend.authPassword().isEmpty());
    QCOMPARE(pane.passwordField()->text(), QString());
    QVERIFY(!pane.passwordField()->isUndoAvailable());
    QCOMPARE(pane.emailField()->text(), QString("ada@example.com"));

    QVERIFY(pane.refreshButton()->isEnabled());
    QTest::mouseClick(pane.signOutButton(), Qt::LeftButton);
    QTRY_VERIFY(!pane.showsSignedIn());
    QCOMPARE(pane.statusLabel()->text(), QString("Signed out."));
    QTRY_COMPARE(cardGapsAroundItsControls(pane), padding);
    // Signed out, the card shows the form again at its former height.
    QCOMPARE(pane.card()->height(), formCardHeight);

    // The form has the e-mail, not the password. A wrong password: the
    // server's answer in the status line, still signed out.
    QCOMPARE(pane.emailField()->text(), QString("ada@example.com"));
    QCOMPARE(pane.passwordField()->text(), QString());
    // The password carries markup, so a reply that echoes text would show it.
    QTest::keyClicks(pane.passwordField(), "wrong <b>horse</b>");
    QTest::mouseClick(pane.signInButton(), Qt::LeftButton);
    // Waits for the backend to be idle with a new status other than the sign-out message, i.e. the
    // failed sign-in's answer.
    QTRY_VERIFY(!backend.isBusy() && !backend.status().isEmpty() && backend.status() != "Signed out.");
    QVERIFY(!pane.showsSignedIn());
    QCOMPARE(pane.statusLabel()->text(), backend.status());
    // Plain text, so any text from the server is shown literally and never read as rich text.
    QCOMPARE(pane.statusLabel()->textFormat(), Qt::PlainText);
}

// Signing in through the form: the password typed is gone from the field
// once it was right, and stays gone after signing out.
void TestSettingsPanes::accountPaneEmptiesThePasswordOnSignInAndOut()
{
    LoopbackAccountServer server;
    QVERIFY(server.opened && server.port != 0);
    BackendFixture f(server.url());
    VelmoraxBackend &backend = f.make();
    // The account is created and signed out through the backend before the pane exists. Each step
    // must succeed, and the backend keeps the e-mail, so the form opens with it filled in.
    backend.setAuthEmail("grace@example.com");
    backend.setAuthPassword("correct horse");
    QVERIFY(await([&](auto done) { backend.signUp(done); }));
    QVERIFY(await([&](auto done) { backend.signOut(done); }));
    AccountSettingsPane pane(&backend);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QVERIFY(!pane.showsSignedIn());

    // Only the password is typed; the e-mail field already holds the backend's value.
    QTest::keyClicks(pane.passwordField(), "correct horse");
    QTest::mouseClick(pane.signInButton(), Qt::LeftButton);
    QTRY_VERIFY(pane.showsSignedIn());
    QCOMPARE(backend.status(), QString("Signed in."));
    QCOMPARE(pane.passwordField()->text(), QString());
    QVERIFY(!pane.passwordField()->isUndoAvailable());
    QCOMPARE(pane.emailField()->text(), QString("grace@example.com"));

    QTest::mouseClick(pane.signOutButton(), Qt::LeftButton);
    QTRY_VERIFY(!pane.showsSignedIn());
    QCOMPARE(pane.passwordField()->text(), QString());
    QCOMPARE(pane.emailField()->text(), QString("grace@example.com"));
}

void TestSettingsPanes::accountPaneKeepsThePasswordForAnotherTry_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Sign in") << "Sign in";
    QTest::newRow("Create account") << "Create account";
}

void TestSettingsPanes::accountPaneKeepsThePasswordForAnotherTry()
{
    QFETCH(QString, button);
    testsupport::StubHttpServer server;
    QVERIFY(server.listen());
    // Every request gets a 400 with an error_description, whose text the status line must show.
    server.setFallback(testsupport::StubReply::json(400, R"({"error_description":"Invalid login credentials"})"));
    BackendFixture f(server.baseUrl());
    VelmoraxBackend &backend = f.make();
    AccountSettingsPane pane(&backend);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    // The same checks run for both buttons, picked by the row.
    SettingsButton *press = button == "Sign in" ? pane.signInButton() : pane.signUpButton();

    QTest::keyClicks(pane.emailField(), "ada@example.com");
    QTest::keyClicks(pane.passwordField(), "hunter2 typo");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        QTest::mouseClick(press, Qt::LeftButton);
        // Waits for the backend to be idle and the request count to equal the attempt number, so
        // each click sends exactly one request.
        QTRY_VERIFY(!backend.isBusy() && server.requests().size() == attempt);
        QCOMPARE(pane.statusLabel()->text(), QString("Invalid login credentials"));
        // The request had the password; the backend kept no copy, the field did.
        QCOMPARE(QJsonDocument::fromJson(server.requests().last().body)["password"].toString(),
                 QString("hunter2 typo"));
        QVERIFY(backend.authPassword().isEmpty());
        QCOMPARE(pane.passwordField()->text(), QString("hunter2 typo"));
        QCOMPARE(pane.emailField()->text(), QString("ada@example.com"));
    }
}

void TestSettingsPanes::accountPaneFormButtonsWaitWhileBusy()
{
    testsupport::StubHttpServer server;
    QVERIFY(server.listen());
    // The 600 ms delay keeps the backend busy long enough to see the buttons disabled.
    server.setFallback({400, R"({"error_description":"Invalid login credentials"})",
                        testsupport::StubReply::Action::respond, 600});
    BackendFixture f(server.baseUrl());
    VelmoraxBackend &backend = f.make();
    AccountSettingsPane pane(&backend);
    // Values set on the backend show in the fields at once, before the pane is shown.
    backend.setAuthEmail("ada@example.com");
    backend.setAuthPassword("secret");
    QCOMPARE(pane.emailField()->text(), QString("ada@example.com"));
    QCOMPARE(pane.passwordField()->text(), QString("secret"));

    QVERIFY(pane.signInButton()->isEnabled() && pane.signUpButton()->isEnabled());
    pane.show();
    QTest::mouseClick(pane.signInButton(), Qt::LeftButton);
    QTRY_VERIFY(backend.isBusy());
    QVERIFY(!pane.signInButton()->isEnabled());
    QVERIFY(!pane.signUpButton()->isEnabled());
    // While busy only the two buttons wait; the fields stay editable.
    QVERIFY(pane.emailField()->isEnabled() && pane.passwordField()->isEnabled());
    QTRY_VERIFY(!backend.isBusy());
    QVERIFY(pane.signInButton()->isEnabled() && pane.signUpButton()->isEnabled());
    QCOMPARE(pane.statusLabel()->text(), backend.status());
    QVERIFY(!pane.statusLabel()->isHidden());
}

void TestSettingsPanes::accountPaneShowsTheMissingKeyNote()
{
    // The empty second argument leaves the backend unconfigured, as the next check asserts.
    BackendFixture f(QStringLiteral("http://127.0.0.1:1"), QString());
    VelmoraxBackend &backend = f.make();
    QVERIFY(!backend.isConfigured());
    AccountSettingsPane pane(&backend);
    pane.show();
    // The note is shown as soon as the pane is, without waiting for a request.
    QVERIFY(!pane.noteLabel()->isHidden());
    QCOMPARE(pane.noteLabel()->text(), AccountSettingsPane::configurationNote);
    // The note disables nothing; pressing shows the backend's message.
    QVERIFY(pane.signInButton()->isEnabled());
    QTest::mouseClick(pane.signInButton(), Qt::LeftButton);
    QTRY_VERIFY(!pane.statusLabel()->isHidden());
    QCOMPARE(pane.statusLabel()->text(), backend.status());
}

void TestSettingsPanes::presetChoicesReachTheServerInOrder()
{
    // The first save is answered slowly: a second save sent at once would
    // reach the server before the first one ends and could be overtaken.
    testsupport::StubHttpServer server;
    QVERIFY(server.listen());
    // Arrival and answer times are in milliseconds from this start.
    QElapsedTimer clock;
    clock.start();
    QList<qint64> arrivals;
    QList<qint64> answered;
    const QByteArray presets = presetsJson({{"p1", "Bright"}, {"p2", "Dark"}});
    // Saves to the preferences path are timed and echoed back as a one-element array; every other
    // request gets the two presets.
    server.setHandler([&](const testsupport::RecordedRequest &request) {
        if (request.method == "POST" && request.path().endsWith("/velmorax_user_preferences")) {
            arrivals.append(clock.elapsed());
            // Only the first save is delayed. If it arrives at 50 ms it is answered at 750, so the
            // second save must arrive at 750 or later.
            const int delay = arrivals.size() == 1 ? 700 : 0;
            answered.append(clock.elapsed() + delay);
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            return testsupport::StubReply{
                200, "[" + QJsonDocument(body).toJson(QJsonDocument::Compact) + "]",
                testsupport::StubReply::Action::respond, delay};
        }
        return testsupport::StubReply::json(200, presets);
    });

    BackendFixture f(server.baseUrl());
    // A session valid for an hour makes the backend start signed in without a sign-in request.
    f.storeSession(session("token", QDateTime::currentDateTimeUtc().addSecs(3600)));
    VelmoraxBackend &backend = f.make();
    QVERIFY(backend.isSignedIn());
    // Presets are loaded before the view is built, so the rows' menus list them from the start.
    QVERIFY(await([&](auto done) { backend.loadPresets(done); }));
    QCOMPARE(backend.presets().size(), 2);

    testsupport::TempSettings stored;
    ShortcutSettings shortcuts(stored.settings());
    KeyMonitor keys(QCoreApplication::instance());
    ShortcutSettingsView view(&shortcuts, &backend, &keys, nullptr);
    ShortcutRow *area = view.row(ScreenshotShortcutTarget::area);
    QVERIFY(area->presetButton()->isEnabled());
    // Finds a row's menu item by its presetID property; returns nullptr when no item has that id.
    auto item = [&](ScreenshotShortcutTarget target, const QString &id) -> QAction * {
        for (QAction *action : view.row(target)->presetMenu()->actions()) {
            if (action->property("presetID").toString() == id)
                return action;
        }
        return nullptr;
    };
    // Checked before triggering, since trigger() on nullptr would crash the test.
    QVERIFY(item(ScreenshotShortcutTarget::area, "p1"));
    item(ScreenshotShortcutTarget::area, "p1")->trigger();
    // The menu follows the choice before the server has answered.
    QCOMPARE(area->presetButton()->text(), QString("Bright"));
    // Triggered at once, while the first save is still unanswered.
    item(ScreenshotShortcutTarget::window, "p2")->trigger();

    QTRY_COMPARE(arrivals.size(), 2);
    QVERIFY2(arrivals[1] >= answered[0], "the second save went out before the first was answered");
    // Only POST requests are saves; the preset loads are GETs to the same server.
    const QList<testsupport::RecordedRequest> saves = [&] {
        QList<testsupport::RecordedRequest> list;
        for (const auto &request : server.requests()) {
            if (request.method == "POST")
                list.append(request);
        }
        return list;
    }();
    QCOMPARE(saves.size(), 2);
    QCOMPARE(assignmentsIn(saves[0].body).value("area").toString(), QString("p1"));
    // The last row the server keeps holds both choices.
    QCOMPARE(assignmentsIn(saves[1].body).value("area").toString(), QString("p1"));
    QCOMPARE(assignmentsIn(saves[1].body).value("window").toString(), QString("p2"));
    // The notice names the last choice and appears only once the save is answered, hence the wait.
    QTRY_COMPARE(shortcuts.notice(), QString("Window screenshot now uses Dark."));
    QCOMPARE(view.statusText(), shortcuts.notice());
}

void TestSettingsPanes::presetMenuShowsNamesAsTheyAre()
{
    testsupport::StubHttpServer server;
    QVERIFY(server.listen());
    // One preset whose name holds an ampersand and markup, to test that the menu shows names
    // literally.
    server.setFallback(testsupport::StubReply::json(200, presetsJson({{"p1", "R&D <b>x</b>"}})));
    BackendFixture f(server.baseUrl());
    testsupport::TempSettings stored;
    ShortcutSettings shortcuts(stored.settings());
    KeyMonitor keys(QCoreApplication::instance());

    // Signed out: dimmed, no separator, only the default item.
    VelmoraxBackend &signedOut = f.make();
    {
        ShortcutSettingsView view(&shortcuts, &signedOut, &keys, nullptr);
        ShortcutRow *area = view.row(ScreenshotShortcutTarget::area);
        QVERIFY(!area->presetButton()->isEnabled());
        QCOMPARE(area->presetButton()->toolTip(), QString("Sign in and save a preset first"));
        QCOMPARE(area->presetButton()->text(), QString("Default preset"));
        QCOMPARE(area->presetMenu()->actions().size(), 1);
        QCOMPARE(area->presetMenu()->actions().first()->text(), QString("Use default preset"));
        // The launcher and capture-history rows have no preset button at all.
        QVERIFY(!view.row(ScreenshotShortcutTarget::launcher)->presetButton());
        QVERIFY(!view.row(ScreenshotShortcutTarget::captureHistory)->presetButton());
    }

    f.storeSession(session("token", QDateTime::currentDateTimeUtc().addSecs(3600)));
    VelmoraxBackend &backend = f.make();
    QVERIFY(await([&](auto done) { backend.loadPresets(done); }));
    ShortcutSettingsView view(&shortcuts, &backend, &keys, nullptr);
    ShortcutRow *area = view.row(ScreenshotShortcutTarget::area);
    QVERIFY(area->presetButton()->isEnabled());
    QCOMPARE(area->presetButton()->toolTip(), QString("Choose the preset this shortcut applies before capture"));
    const QList<QAction *> actions = area->presetMenu()->actions();
    QCOMPARE(actions.size(), 3);
    // The first item is the default with a checkmark: nothing has been chosen yet.
    QCOMPARE(actions[0]->property("symbolName").toString(), QString("checkmark"));
    QVERIFY(actions[1]->isSeparator());
    // The menu text doubles the ampersand so QMenu shows it instead of taking it as a mnemonic
    // marker. iconText keeps the name exactly as given, markup included.
    QCOMPARE(actions[2]->text(), QString("R&&D <b>x</b>"));
    QCOMPARE(actions[2]->iconText(), QString("R&D <b>x</b>"));
}

void TestSettingsPanes::presetPullDownEndsInAChevron_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("default preset") << "Default preset" << true;
    QTest::newRow("a preset's name") << "Bright" << true;
    QTest::newRow("signed out") << "Default preset" << false;
    // Long enough to need eliding at the button's fixed width.
    QTest::newRow("name longer than the button") << "Presentation slides, dark, rounded corners" << true;
}

void TestSettingsPanes::presetPullDownEndsInAChevron()
{
    QFETCH(QString, title);
    QFETCH(bool, enabled);
    // On the pane's dark fill, as in the settings window.
    QWidget pane;
    // The pane gets the settings window's dark fill and paints it, so the grab has a known
    // background to compare ink against.
    QPalette dark = pane.palette();
    dark.setColor(QPalette::Window, SettingsLook::paneTop);
    pane.setPalette(dark);
    pane.setAutoFillBackground(true);
    auto *row = new ShortcutRow(ScreenshotShortcutTarget::area, &pane);
    ShortcutRow::State state;
    state.presetTitle = title;
    state.isPresetPickerEnabled = enabled;
    // The row gets only a title and an enabled flag; the drawn button must follow them.
    row->setState(state);
    pane.resize(640, 58);
    row->resize(640, 58);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    ShortcutPresetButton *button = row->presetButton();
    // Without focus no focus ring is drawn, so the ring cannot be counted as ink.
    button->clearFocus();
    QCOMPARE(button->size(), QSize(154, 34));
    const QRect place(button->mapTo(&pane, QPoint(0, 0)), button->size());
    // RGB32 gives opaque pixels, so pixelColor compares plain colours.
    const QImage drawn = pane.grab(place).toImage().convertToFormat(QImage::Format_RGB32);

    // The symbol, the title (a word or more), then the chevron, apart.
    const QList<QRect> marks = marksOn(drawn, 4);
    QVERIFY2(marks.size() >= 3, qPrintable(QString::number(marks.size())));
    const QRect symbol = marks.first();
    const QRect chevron = marks.last();
    const QRect titleEnd = marks.at(marks.size() - 2);
    // 11 is the side padding these checks use; the symbol may start one column before it.
    QVERIFY2(symbol.width() <= 13 && symbol.left() >= 11 - 1, qPrintable(QString::number(symbol.width())));
    QVERIFY2(chevron.left() >= titleEnd.right() + 5,
             qPrintable(QStringLiteral("%1 %2").arg(chevron.left()).arg(titleEnd.right())));
    // Within the padding, whatever the title's length.
    QVERIFY2(chevron.right() <= button->width() - 11, qPrintable(QString::number(chevron.right())));
    // A chevron pointing down: wide at its top, narrow at its bottom, and
    // small beside the title's letters.
    QVERIFY2(chevron.width() >= 5 && chevron.width() <= 11 && chevron.height() <= 7,
             qPrintable(QStringLiteral("%1 x %2").arg(chevron.width()).arg(chevron.height())));
    // Finds the widest inked row of the chevron and where it lies.
    int widest = 0;
    int widestRow = chevron.top();
    for (int y = chevron.top(); y <= chevron.bottom(); ++y) {
        const int span = inkSpan(drawn, y, chevron.left(), chevron.right());
        if (span > widest) {
            widest = span;
            widestRow = y;
        }
    }
    const int bottom = inkSpan(drawn, chevron.bottom(), chevron.left(), chevron.right());
    // Pointing down means the widest row is in the upper half and the bottom row is at most 2
    // wide. For example, a chevron 5 high might be 7 wide at its top row and 1 wide at its bottom
    // row.
    QVERIFY2(widest >= 4 && widestRow - chevron.top() <= chevron.height() / 2 && bottom <= 2,
             qPrintable(QStringLiteral("widest %1 at row %2 of %3, bottom %4")
                            .arg(widest)
                            .arg(widestRow - chevron.top())
                            .arg(chevron.height())
                            .arg(bottom)));

    // A title too long keeps its first letters and ends in "…"; one that
    // fits with the parts a little closer shows whole.
    const QString shown = button->shownTitle();
    // Room for the title is 154 - 2×11 - 12 - 10 - 2×4 = 102 pixels. A title wider than that must
    // be elided.
    if (QFontMetricsF(button->font()).horizontalAdvance(title) > button->width() - 2 * 11 - 12 - 10 - 2 * 4) {
        // The shown title minus its final "…" must be a prefix of the full title.
        QVERIFY2(shown.endsWith(QChar(0x2026)) && title.startsWith(shown.chopped(1)), qPrintable(shown));
    } else {
        QCOMPARE(shown, title);
    }
    // Eliding changes only what is drawn; text() still holds the whole title.
    QCOMPARE(button->text(), title);
}

void TestSettingsPanes::shortcutsStatusLineShowsItsWholeText_data()
{
    QTest::addColumn<QString>("status");
    QTest::newRow("short") << "Signed in.";
    QTest::newRow("keyring note") << ("Signed in. " + VelmoraxBackend::keychainNotKeptNote());
    // Long enough to need more than the width of one line.
    QTest::newRow("server error") << QString("Could not sync shortcuts: the account server answered with an error "
                                             "that explains at length what went wrong and what to try next.");
}

void TestSettingsPanes::shortcutsStatusLineShowsItsWholeText()
{
    QFETCH(QString, status);
    BackendFixture f(QStringLiteral("http://127.0.0.1:1"));
    VelmoraxBackend &backend = f.make();
    testsupport::TempSettings stored;
    ShortcutSettings shortcuts(stored.settings());
    KeyMonitor keys(QCoreApplication::instance());
    ShortcutSettingsView view(&shortcuts, &backend, &keys, nullptr);
    // The notice is set before the view is shown, so the first layout already has to fit it.
    shortcuts.setNotice(status);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Runs pending events so the label's layout is final before it is measured.
    QCoreApplication::processEvents();

    const QLabel *line = view.statusLabel();
    QCOMPARE(line->text(), status);
    QVERIFY(line->isVisible());
    const QRect box(line->mapTo(&view, QPoint(0, 0)), line->size());
    // Inside the pane's padding, and tall enough for every line of the text.
    QVERIFY2(box.right() < view.width() - 28 + 1, qPrintable(QString::number(box.right())));
    QVERIFY(box.bottom() < view.height() - 28 + 1);
    // A wrapping label must be tall enough for its height at its own width; a single line must be
    // at least as wide as its minimum size.
    if (line->wordWrap())
        QVERIFY(line->heightForWidth(line->width()) <= line->height());
    else
        QVERIFY(line->minimumSizeHint().width() <= line->width());
}

// QTEST_MAIN creates the application object and runs each private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSettingsPanes)
#include "tst_settingspanes.moc"
