// The preset row: its menu per account state, the naming and replace
// questions, and the account operations it starts, against the account
// server of tools/ on loopback (and a scripted server for failures).
#include "InspectorFixture.h"

#include "inspector/PresetAddButton.h"
#include "inspector/PresetHeader.h"
#include "inspector/PresetMenuButton.h"
#include "inspector/PresetMenuModel.h"
#include "inspector/QtPresetDialogs.h"
#include "model/SignalLog.h"
#include "support/StubHttpServer.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <QTest>

using namespace accounttest;

namespace {

// Builds a preset with the given id and name, the fixed owner "u1" and the editor's default
// settings, so rows and tests differ only by id and name.
VelmoraxCloudPreset preset(const QString &id, const QString &name)
{
    VelmoraxCloudPreset p;
    p.id = id;
    p.userID = QStringLiteral("u1");
    p.name = name;
    p.settings = editorDefaults();
    return p;
}

// The top-level items of a menu, separators as "-", submenus as "<title> >".
QStringList titles(const QMenu *menu)
{
    // Walks only the top-level actions; a menu holding submenu "Second", a separator and "Clear"
    // gives {"Second >", "-", "Clear"}.
    QStringList out;
    for (const QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->menu() ? QStringLiteral(" >") : QString()));
    return out;
}

// Matches the raw action text exactly and does not descend into submenus, so a '&' in a name must
// be searched for doubled; returns null when nothing matches.
QAction *find(const QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// The item `item` of the submenu of the preset shown as `presetTitle`.
QAction *presetItem(const PresetHeader &header, const QString &presetTitle, const QString &item)
{
    // Null when the preset title, its submenu or the item is absent.
    QAction *sub = find(header.menu(), presetTitle);
    return sub && sub->menu() ? find(sub->menu(), item) : nullptr;
}

// Saves presets straight through the client (oldest first, so the last
// ends up at the front).
bool savePresets(VelmoraxBackend &backend, const QStringList &names)
{
    // Each save is awaited before the next starts, so the server order is fixed: {"First",
    // "Second"} leaves "Second" at the front. Stops with false at the first failed save.
    for (const QString &name : names) {
        if (!await([&](auto done) { backend.savePreset(name, editorDefaults(), done); }))
            return false;
    }
    // At least rather than equal, since the backend may already hold presets from before the call.
    return backend.presets().size() >= names.size();
}

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    // Port 0 lets the system pick a free port; closing the probe frees it again, so connections to
    // it are refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name.
class TestPresetHeader : public QObject
{
    Q_OBJECT

private slots:
    void menuModel_data();
    void menuModel();
    void menuFollowsTheAccount();
    void dataShownLiterally();
    void savedNames_data();
    void savedNames();
    void proposalCountsLoadedPresets();
    void cancelSendsNothing_data();
    void cancelSendsNothing();
    void replaceStoresTheLookWhenTheTaskRuns();
    void defaultChanges();
    void failingDefaultChangeKeepsTheChoice();
    void applyWithServerDown();
    void namingDialogTakesTheTypedName_data();
    void namingDialogTakesTheTypedName();
    void dialogsAsBuilt();
};

void TestPresetHeader::menuModel_data()
{
    // Preset i gets id "p<i>", so a defaultID of "p1" names the second entry of this list.
    QTest::addColumn<QStringList>("names");   // loaded presets, ids p0, p1, …
    QTest::addColumn<QString>("defaultID");   // "" = none
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("placeholder"); // "" = none
    QTest::addColumn<bool>("placeholderEnabled");
    QTest::addColumn<QStringList>("marks");   // submenu symbol per preset
    QTest::addColumn<QStringList>("secondItems");
    QTest::addColumn<int>("clearDefault");    // -1 absent, 0 disabled, 1 enabled

    // Signed out, the placeholder stays enabled because it opens the settings window; signed in
    // with no presets, it is only a disabled note.
    QTest::newRow("signed out, none") << QStringList{} << "" << false << "Presets" << "Sign in to sync presets" << true
                                      << QStringList{} << QStringList{} << -1;
    QTest::newRow("signed in, none") << QStringList{} << "" << true << "Presets" << "No saved presets yet" << false
                                     << QStringList{} << QStringList{} << -1;
    // p1 is "B", so the title names B, B carries the seal mark and its second item reads "Default
    // preset" instead of "Set as default".
    QTest::newRow("default loaded") << QStringList{"A", "B"} << "p1" << true << "Default: B" << "" << false
                                    << QStringList{"camera.filters", "checkmark.seal.fill"}
                                    << QStringList{"Set as default", "Default preset"} << 1;
    // The default id "gone" matches no loaded preset: the title falls back to "Presets", yet
    // clearing the default is still offered and enabled.
    QTest::newRow("default not loaded") << QStringList{"A"} << "gone" << true << "Presets" << "" << false
                                        << QStringList{"camera.filters"} << QStringList{"Set as default"} << 1;
    QTest::newRow("no default") << QStringList{"A"} << "" << true << "Presets" << "" << false
                                << QStringList{"camera.filters"} << QStringList{"Set as default"} << 0;
    // Signed out with presets still loaded, the list is shown and the default is still marked.
    QTest::newRow("signed out, loaded") << QStringList{"A"} << "p0" << false << "Default: A" << "" << false
                                        << QStringList{"checkmark.seal.fill"} << QStringList{"Default preset"} << 1;
    // The default matches p0, but its empty name makes the title fall back to "Presets" while the
    // mark still moves to it.
    QTest::newRow("default has empty name") << QStringList{""} << "p0" << true << "Presets" << "" << false
                                            << QStringList{"checkmark.seal.fill"} << QStringList{"Default preset"} << 1;
}

void TestPresetHeader::menuModel()
{
    QFETCH(QStringList, names);
    QFETCH(QString, defaultID);
    QFETCH(bool, signedIn);
    QList<VelmoraxCloudPreset> presets;
    for (int i = 0; i < names.size(); ++i)
        presets << preset(QStringLiteral("p%1").arg(i), names.at(i));
    // The empty column stands for no default, so "" is never passed on as an id.
    const std::optional<QString> id = defaultID.isEmpty() ? std::nullopt : std::optional<QString>(defaultID);

    // The model is built from plain data alone, with no fixture, header or server.
    const PresetMenuModel model = PresetMenuModel::make(presets, id, signedIn);

    // QTEST compares against the column of the same name in the current row.
    QTEST(model.title, "title");
    QFETCH(QString, placeholder);
    QCOMPARE(model.placeholder.has_value(), !placeholder.isEmpty());
    if (model.placeholder) {
        QCOMPARE(model.placeholder->title, placeholder);
        QTEST(model.placeholder->enabled, "placeholderEnabled");
    }
    QStringList marks, secondItems;
    // Each entry must hold exactly Apply, the default item and Replace, in that order. The second
    // item's symbol follows the entry's own mark: the seal for the default, a pin otherwise.
    for (const PresetMenuModel::PresetEntry &entry : model.presets) {
        marks << entry.symbol;
        QCOMPARE(entry.items.size(), 3);
        QCOMPARE(entry.items.at(0).title, QStringLiteral("Apply"));
        QCOMPARE(entry.items.at(0).symbol, QStringLiteral("sparkles"));
        secondItems << entry.items.at(1).title;
        QCOMPARE(entry.items.at(1).symbol, entry.symbol == "checkmark.seal.fill" ? QStringLiteral("checkmark.seal.fill")
                                                                                  : QStringLiteral("pin"));
        QCOMPARE(entry.items.at(2).title, QStringLiteral("Replace with current settings"));
        QCOMPARE(entry.items.at(2).symbol, QStringLiteral("arrow.triangle.2.circlepath"));
        // Items stay enabled even in the signed-out rows.
        for (const PresetMenuModel::Item &item : entry.items)
            QVERIFY(item.enabled);
    }
    QTEST(marks, "marks");
    QTEST(secondItems, "secondItems");
    QFETCH(int, clearDefault);
    // -1 expects no clear item at all; 0 and 1 expect it disabled or enabled.
    QCOMPARE(model.clearDefault.has_value(), clearDefault >= 0);
    if (model.clearDefault) {
        QCOMPARE(model.clearDefault->title, QStringLiteral("Clear default preset"));
        QCOMPARE(model.clearDefault->symbol, QStringLiteral("pin.slash"));
        QCOMPARE(model.clearDefault->enabled, clearDefault == 1);
    }
}

void TestPresetHeader::menuFollowsTheAccount()
{
    // A single header lives through sign-up, saves and sign-out, and its menu is read again after
    // each backend change.
    LoopbackAccountServer server;
    QVERIFY(server.opened);
    InspectorFixture f(server.url());
    PresetHeader header(f.context());

    // Signed out: one enabled item that opens the settings window, and an
    // add button that says so instead of asking for a name.
    QCOMPARE(titles(header.menu()), QStringList{"Sign in to sync presets"});
    QVERIFY(header.menu()->actions().first()->isEnabled());
    QCOMPARE(header.addButton()->toolTip(), QStringLiteral("Sign in to save presets"));
    // The add button's symbol is dimmed to 0.36 while signed out and rises to 0.72 once signed in.
    QCOMPARE(header.addButton()->symbolOpacity(), 0.36);
    // Triggering the placeholder only opens the settings window and leaves the status untouched.
    const QString before = f.store->status();
    header.menu()->actions().first()->trigger();
    QCOMPARE(f.opener.opened, 1);
    QCOMPARE(f.store->status(), before);
    // The add button, while signed out, writes the status and opens settings a second time without
    // asking for a name.
    QTest::mouseClick(header.addButton(), Qt::LeftButton);
    QCOMPARE(f.store->status(), QStringLiteral("Sign in to save presets."));
    QCOMPARE(f.opener.opened, 2);
    QVERIFY(f.dialogs.asked.isEmpty());

    QVERIFY(f.signUp());
    QCOMPARE(titles(header.menu()), QStringList{"No saved presets yet"});
    QVERIFY(!header.menu()->actions().first()->isEnabled());
    QCOMPARE(header.addButton()->toolTip(), QStringLiteral("Save current settings as a preset"));
    QCOMPARE(header.addButton()->symbolOpacity(), 0.72);

    // Saved oldest first, so "Second" is listed first; no default exists yet, so the clear item is
    // disabled.
    QVERIFY(savePresets(f.backend(), {"First", "Second"}));
    QCOMPARE(titles(header.menu()), (QStringList{"Second >", "First >", "-", "Clear default preset"}));
    QVERIFY(!find(header.menu(), "Clear default preset")->isEnabled());
    QAction *second = find(header.menu(), "Second");
    // The mark is kept as the action's dynamic "symbol" property, and an icon is built from it.
    QCOMPARE(second->property("symbol").toString(), QStringLiteral("camera.filters"));
    QVERIFY(!second->icon().isNull());
    QCOMPARE(titles(second->menu()), (QStringList{"Apply", "Set as default", "Replace with current settings"}));

    // Signing out empties the list and the default.
    QVERIFY(await([&](auto done) { f.backend().signOut(done); }));
    QCOMPARE(titles(header.menu()), QStringList{"Sign in to sync presets"});
    QCOMPARE(header.menuButton()->title(), QStringLiteral("Presets"));
}

void TestPresetHeader::dataShownLiterally()
{
    LoopbackAccountServer server;
    InspectorFixture f(server.url());
    PresetHeader header(f.context());
    QVERIFY(f.signUp());
    const QString name = QStringLiteral("<b>R&D</b>");
    QVERIFY(savePresets(f.backend(), {name}));

    // Menu: '&' is no mnemonic, the markup stays text.
    QAction *sub = find(header.menu(), QStringLiteral("<b>R&&D</b>"));
    QVERIFY(sub);
    QVERIFY(sub->menu());
    presetItem(header, "<b>R&&D</b>", "Set as default")->trigger();
    // QTRY_COMPARE because the default change completes asynchronously; the status and the button
    // title use the name undoubled.
    QTRY_COMPARE(f.store->status(), QStringLiteral("<b>R&D</b> is now the default preset."));
    QCOMPARE(header.menuButton()->title(), QStringLiteral("Default: <b>R&D</b>"));

    // Dialog: the name reaches the question unchanged, and the dialog shows it as plain text.
    f.dialogs.replaceAnswer = false;
    presetItem(header, "<b>R&&D</b>", "Replace with current settings")->trigger();
    QCOMPARE(f.dialogs.asked, QStringList{"replace: <b>R&D</b>"});
    // Built with no parent and owned by the unique_ptr, so it is deleted at scope end.
    std::unique_ptr<QMessageBox> box(QtPresetDialogs::buildReplaceConfirmation(name, nullptr));
    QCOMPARE(box->text(), QStringLiteral("Replace <b>R&D</b>?"));
    // Plain text format keeps "<b>" visible instead of rendering bold.
    QCOMPARE(box->textFormat(), Qt::PlainText);

    // Status.
    presetItem(header, "<b>R&&D</b>", "Apply")->trigger();
    QCOMPARE(f.store->status(), QStringLiteral("Applied preset <b>R&D</b>."));
}

void TestPresetHeader::savedNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("as proposed") << "Preset 1" << "Preset 1";
    // Surrounding spaces, tabs and line breaks are stripped while inner spacing is kept; anything
    // that trims to nothing is saved as "Untitled preset".
    QTest::newRow("trimmed") << "  \n Word\t \n" << "Word";
    QTest::newRow("inner spaces kept") << " two  words " << "two  words";
    QTest::newRow("spaces only") << "   " << "Untitled preset";
    QTest::newRow("line breaks only") << "\n\n" << "Untitled preset";
    QTest::newRow("empty") << "" << "Untitled preset";
}

void TestPresetHeader::savedNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    LoopbackAccountServer server;
    InspectorFixture f(server.url());
    PresetHeader header(f.context());
    QVERIFY(f.signUp());
    f.dialogs.nameAnswer = typed;

    QTest::mouseClick(header.addButton(), Qt::LeftButton);
    // With no presets loaded, the proposal is "Preset 1", one more than the count.
    QCOMPARE(f.dialogs.asked, QStringList{"name: Preset 1"});
    QTRY_COMPARE(f.store->status(), QStringLiteral("Saved preset ") + saved + QStringLiteral("."));
    QCOMPARE(f.backend().presets().size(), 1);
    QCOMPARE(f.backend().presets().first().name, saved);
    // The stored settings equal the editor's preset settings at save time.
    QCOMPARE(f.backend().presets().first().settings, f.state.presetSettings());
}

void TestPresetHeader::proposalCountsLoadedPresets()
{
    LoopbackAccountServer server;
    InspectorFixture f(server.url());
    PresetHeader header(f.context());
    QVERIFY(f.signUp());
    // A preset named like the proposal does not change it.
    QVERIFY(savePresets(f.backend(), {"Preset 4", "Other", "Third"}));
    // nullopt answers the naming question as cancelled, so nothing is saved.
    f.dialogs.nameAnswer = std::nullopt;
    QTest::mouseClick(header.addButton(), Qt::LeftButton);
    QCOMPARE(f.dialogs.asked, QStringList{"name: Preset 4"});
}

void TestPresetHeader::cancelSendsNothing_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("naming dialog") << false;
    QTest::newRow("replace confirmation") << true;
}

void TestPresetHeader::cancelSendsNothing()
{
    QFETCH(bool, replace);
    // The stub records every request it receives, so an empty list at the end shows that neither
    // the stored session nor the cancelled question reached the server.
    testsupport::StubHttpServer stub;
    QVERIFY(stub.listen());
    InspectorFixture f(stub.baseUrl());
    f.storeSession();
    f.store->setStatus(QStringLiteral("before"));
    // Counts writes to the editor state; none may happen on cancel.
    SignalLog editorLog(&f.state);
    PresetHeader header(f.context());
    QVERIFY(f.backend().isSignedIn());

    if (replace) {
        f.dialogs.replaceAnswer = false;
        header.replacePreset(preset("p0", "Look"));
    } else {
        f.dialogs.nameAnswer = std::nullopt;
        QTest::mouseClick(header.addButton(), Qt::LeftButton);
    }
    QCOMPARE(f.dialogs.asked.size(), 1);
    // Gives any stray request time to arrive before the empty check.
    QTest::qWait(100);
    QVERIFY(stub.requests().isEmpty());
    QCOMPARE(f.store->status(), QStringLiteral("before"));
    QCOMPARE(editorLog.writes(), 0);
}

void TestPresetHeader::replaceStoresTheLookWhenTheTaskRuns()
{
    LoopbackAccountServer server;
    InspectorFixture f(server.url());
    PresetHeader header(f.context());
    QVERIFY(f.signUp());
    QVERIFY(savePresets(f.backend(), {"Look", "Other"}));

    // Changed while the question is open, and again after it was answered
    // but before the task ran: the task stores the latter.
    f.dialogs.replaceAnswer = true;
    // Runs while the question is open and moves padding to 77.
    f.dialogs.whileOpen = [&] { f.state.setPadding(77); };
    presetItem(header, "Look", "Replace with current settings")->trigger();
    QCOMPARE(f.dialogs.asked, QStringList{"replace: Look"});
    // Changed again after the answer but before the task ran; the stored 88 shows settings are
    // read when the task runs, not when the question is answered.
    f.state.setPadding(88);
    QTRY_COMPARE(f.store->status(), QStringLiteral("Updated preset Look."));
    QCOMPARE(f.backend().presets().size(), 2);
    // "Look" was saved first, so it sits behind "Other" at index 1 and stays there after the
    // replace.
    QCOMPARE(f.backend().presets().at(1).name, QStringLiteral("Look")); // replaced in place
    QCOMPARE(f.backend().presets().at(1).settings.padding, 88.0);
}

void TestPresetHeader::defaultChanges()
{
    LoopbackAccountServer server;
    InspectorFixture f(server.url());
    PresetHeader header(f.context());
    QVERIFY(f.signUp());
    QVERIFY(savePresets(f.backend(), {"Look", "Other"}));

    QAction *setDefault = presetItem(header, "Look", "Set as default");
    setDefault->trigger();
    // Nothing happens in the click itself.
    QCOMPARE(f.backend().defaultPresetID(), std::nullopt);
    QTRY_COMPARE(f.store->status(), QStringLiteral("Look is now the default preset."));
    QCOMPARE(header.menuButton()->title(), QStringLiteral("Default: Look"));
    QCOMPARE(find(header.menu(), "Look")->property("symbol").toString(), QStringLiteral("checkmark.seal.fill"));
    QCOMPARE(find(header.menu(), "Other")->property("symbol").toString(), QStringLiteral("camera.filters"));
    QVERIFY(find(header.menu(), "Clear default preset")->isEnabled());

    // Choosing the default again stores it again.
    f.store->setStatus(QString());
    // Once default, the second item is retitled "Default preset" and carries the seal.
    QAction *again = presetItem(header, "Look", "Default preset");
    QVERIFY(again);
    QCOMPARE(again->property("symbol").toString(), QStringLiteral("checkmark.seal.fill"));
    again->trigger();
    QTRY_COMPARE(f.store->status(), QStringLiteral("Look is now the default preset."));

    find(header.menu(), "Clear default preset")->trigger();
    QTRY_COMPARE(f.store->status(), QStringLiteral("Default preset cleared."));
    QCOMPARE(header.menuButton()->title(), QStringLiteral("Presets"));
    QVERIFY(!find(header.menu(), "Clear default preset")->isEnabled());

    // The account kept what was chosen last.
    VelmoraxPreferencesLoad load;
    // Reloading preferences from the server and then checking the default shows the clear was
    // stored on the account, not only in memory.
    QVERIFY(await([&](auto done) { f.backend().loadPreferences([&, done](auto r) { load = r; done(); }); }));
    QCOMPARE(f.backend().defaultPresetID(), std::nullopt);
}

void TestPresetHeader::failingDefaultChangeKeepsTheChoice()
{
    const VelmoraxCloudPreset look = preset(QStringLiteral("11111111-1111-1111-1111-111111111111"),
                                            QStringLiteral("Look"));
    testsupport::StubHttpServer stub;
    QVERIFY(stub.listen());
    // Only the preset list GET succeeds and returns the one preset; every other request, including
    // the default change, gets a 500.
    stub.setHandler([&](const testsupport::RecordedRequest &request) {
        if (request.method == "GET" && request.path().startsWith("/rest/v1/velmorax_presets"))
            return testsupport::StubReply::json(200, "[" + look.toJson().toJson() + "]");
        return testsupport::StubReply::json(500, R"({"message":"database is down"})");
    });
    InspectorFixture f(stub.baseUrl());
    f.storeSession();
    PresetHeader header(f.context());
    // Signed in from the stored session, the presets come from the stub's list reply.
    QVERIFY(await([&](auto done) { f.backend().loadPresets(done); }));
    QCOMPARE(titles(header.menu()), (QStringList{"Look >", "-", "Clear default preset"}));

    presetItem(header, "Look", "Set as default")->trigger();
    QTRY_VERIFY(f.store->status().startsWith(QStringLiteral("Could not sync shortcuts: ")));
    // The header's status copies the backend's error text word for word.
    QCOMPARE(f.store->status(), f.backend().status());
    // Despite the failure, the choice stays in place: backend default id, button title and seal
    // mark all keep "Look".
    QCOMPARE(f.backend().defaultPresetID(), std::optional<QString>(look.id));
    QCOMPARE(header.menuButton()->title(), QStringLiteral("Default: Look"));
    QCOMPARE(find(header.menu(), "Look")->property("symbol").toString(), QStringLiteral("checkmark.seal.fill"));
}

void TestPresetHeader::applyWithServerDown()
{
    // Nothing listens on this port, so every request to the account fails.
    InspectorFixture f(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
    f.storeSession();
    VelmoraxCloudPreset look = preset(QStringLiteral("p0"), QStringLiteral("Look"));
    look.settings.padding = 42;
    look.settings.ratio = QStringLiteral("4:3");
    PresetHeader header(f.context());
    QVERIFY(f.backend().isSignedIn());

    // The status is written after the look is in place.
    bool lookInPlaceAtStatus = false;
    // At the moment the status changes, records whether padding and ratio were already applied;
    // the header as context drops the connection when the header goes.
    connect(f.store.get(), &CaptureStore::statusChanged, &header,
            [&] { lookInPlaceAtStatus = f.state.presetSettings().padding == 42 && f.state.ratio() == "4:3"; });
    header.applyPreset(look);
    // applyPreset sets the status before it returns, with no event loop turn.
    QCOMPARE(f.store->status(), QStringLiteral("Applied preset Look."));
    QVERIFY(lookInPlaceAtStatus);
    QCOMPARE(f.videoLoadCancels, 0);
    // The use is recorded afterwards, and its failure is not copied.
    QCOMPARE(f.backend().status(), QString());
    QTRY_COMPARE(f.backend().status(), QStringLiteral("Preset applied locally; sync update failed."));
    QTest::qWait(50);
    // After the failure the header's status and the applied padding stay as they were.
    QCOMPARE(f.store->status(), QStringLiteral("Applied preset Look."));
    QCOMPARE(f.state.padding(), 42.0);
}

void TestPresetHeader::namingDialogTakesTheTypedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::newRow("typed name replaces the proposal") << "Blue look" << std::optional<QString>("Blue look");
    // With nothing typed, Return accepts the prefilled proposal as it stands.
    QTest::newRow("nothing typed keeps the proposal") << "" << std::optional<QString>("Preset 4");
}

void TestPresetHeader::namingDialogTakesTheTypedName()
{
    QFETCH(QString, typed);
    QFETCH(std::optional<QString>, answer);
    // Typed at once into whatever has the keyboard, then Return.
    QString focused;
    // A zero timer fires once askPresetName's modal loop is running, so the active modal widget is
    // the naming dialog; without one, focused stays empty and the final check fails.
    QTimer::singleShot(0, this, [&] {
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Keys go to the focused widget only once the window is active.
        if (!QTest::qWaitForWindowActive(dialog))
            qWarning("the naming dialog did not become active");
        QWidget *keyboard = QApplication::focusWidget() ? QApplication::focusWidget() : dialog.data();
        focused = QString::fromLatin1(keyboard->metaObject()->className());
        QTest::keyClicks(keyboard, typed);
        QTest::keyClick(keyboard, Qt::Key_Return);
        // If Return left the dialog open, rejecting it ends the modal loop; QPointer guards
        // against the dialog having been deleted when it closed.
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
    QtPresetDialogs dialogs;
    QCOMPARE(dialogs.askPresetName(QStringLiteral("Preset 4")), answer);
    // The text field must hold keyboard focus as soon as the dialog opens.
    QCOMPARE(focused, QStringLiteral("QLineEdit"));
}

void TestPresetHeader::dialogsAsBuilt()
{
    QtPresetDialogs::NamingDialog naming = QtPresetDialogs::buildNamingDialog(QStringLiteral("Preset 4"), nullptr);
    // The builder returns widgets without a parent; the dialog is owned here and its field and
    // buttons go with it.
    std::unique_ptr<QDialog> owner(naming.dialog);
    QCOMPARE(naming.field->text(), QStringLiteral("Preset 4"));
    QCOMPARE(naming.field->size(), QSize(260, 28));
    QCOMPARE(naming.save->text(), QStringLiteral("Save"));
    QCOMPARE(naming.cancel->text(), QStringLiteral("Cancel"));
    // Save is the default button, so Return saves.
    QVERIFY(naming.save->isDefault());
    QStringList labels;
    for (const QLabel *label : naming.dialog->findChildren<QLabel *>())
        labels << label->text();
    QVERIFY(labels.contains("Save preset"));
    QVERIFY(labels.contains("Name this set of Velmorax settings."));

    std::unique_ptr<QMessageBox> box(QtPresetDialogs::buildReplaceConfirmation(QStringLiteral("Look"), nullptr));
    QCOMPARE(box->text(), QStringLiteral("Replace Look?"));
    QCOMPARE(box->informativeText(), QStringLiteral("This updates the saved preset to match your current Velmorax settings."));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QStringList buttons;
    for (const QAbstractButton *b : box->buttons())
        buttons << b->text();
    // Buttons in order Replace then Cancel, with Replace as the default.
    QCOMPARE(buttons, (QStringList{"Replace", "Cancel"}));
    QCOMPARE(box->defaultButton()->text(), QStringLiteral("Replace"));
}

// QTEST_MAIN creates the QApplication the menus and dialogs need; the moc include supplies the
// meta-object code for a Q_OBJECT class defined in a .cpp.
QTEST_MAIN(TestPresetHeader)
#include "tst_presetheader.moc"
