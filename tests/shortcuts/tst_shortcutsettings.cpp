// The shortcut store: stored layouts v2 ... v7 and their migration, saving,
// the conflict check, reset, the account snapshot and the notices.
#include "support/RestartedSettings.h"
#include "support/TestSupport.h"

#include "shortcuts/ShortcutSettings.h"
#include "shortcuts/StoredShortcuts.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace ShortcutStorageKeys;

namespace {

// Command + a letter, with its key code: easy to tell apart from the defaults.
CaptureShortcut cmd(const QString &letter, std::optional<quint32> code)
{
    // Fields go in the order key text, command, shift, option, control, key code; only command is
    // set, so e.g. cmd("k", 40) is ⌘K with code 40, and std::nullopt gives a shortcut stored
    // without a code.
    return CaptureShortcut{letter, true, false, false, false, code};
}

// Builds the stored JSON text of one such shortcut; extra is spliced in just before the closing
// brace, so it must begin with a comma, e.g. json("b", R"(,"keyCode":11)") ends in
// "control":false,"keyCode":11}. With the default empty extra there is no keyCode member, which
// the loaders read as no code.
QByteArray json(const QString &letter, const char *extra = "")
{
    return QStringLiteral(R"({"key":"%1","command":true,"shift":false,"option":false,"control":false%2})")
        .arg(letter, QLatin1String(extra))
        .toUtf8();
}

// Joins name/value pairs into one JSON object text in the order given, inserting each value
// verbatim, so rows can hold duplicates, unknown members or values of the wrong type: {{"area",
// "1"}} gives {"area":1}.
QByteArray record(const QList<QPair<const char *, QByteArray>> &members)
{
    QByteArray out = "{";
    for (const auto &[name, value] : members) {
        // A size above one means a member already follows the opening brace, so the comma goes
        // before every member except the first.
        if (out.size() > 1)
            out += ',';
        out += '"' + QByteArray(name) + "\":" + value;
    }
    return out + '}';
}

using Shortcuts = QList<CaptureShortcut>;

// Reads the seven targets in the order of allScreenshotShortcutTargets(); the comparisons with
// defaults() and the indexing in v7Bytes rely on that order being area, app, window, full screen,
// timer, launcher, capture history.
Shortcuts current(const ShortcutSettings &store)
{
    Shortcuts list;
    for (ScreenshotShortcutTarget target : allScreenshotShortcutTargets())
        list.append(store.shortcut(target));
    return list;
}

// Same order as current(), so in the data rows d[1] is app, d[4] timer, d[5] launcher and d[6]
// capture history.
Shortcuts defaults()
{
    return {CaptureShortcut::defaultArea(),       CaptureShortcut::defaultApp(),   CaptureShortcut::defaultWindow(),
            CaptureShortcut::defaultFullScreen(), CaptureShortcut::defaultTimer(), CaptureShortcut::defaultLauncher(),
            CaptureShortcut::defaultCaptureHistory()};
}

// Needs at least seven entries; it gives the bytes the store itself would encode, so comparing
// stored bytes with it proves the store wrote exactly these seven.
QByteArray v7Bytes(const Shortcuts &s)
{
    return StoredShortcuts{s[0], s[1], s[2], s[3], s[4], s[5], s[6]}.encode();
}

// A refused registration with alreadyUsedStatus and an empty message, so displayMessage() builds
// its own "already used" text from the target and shortcut.
HotKeyRegistrationResult failure(ScreenshotShortcutTarget target, const CaptureShortcut &shortcut)
{
    return HotKeyRegistrationResult{target, shortcut, false, HotKeyRegistrationResult::alreadyUsedStatus, {}};
}

// A successful registration carries neither a status nor a message.
HotKeyRegistrationResult success(ScreenshotShortcutTarget target, const CaptureShortcut &shortcut)
{
    return HotKeyRegistrationResult{target, shortcut, true, {}, {}};
}

} // namespace

// Each slot ending in _data fills a table, and the slot of the same name runs once per row,
// reading the columns with QFETCH.
class TestShortcutSettings : public QObject
{
    Q_OBJECT

private slots:
    void loadsEachStoredVersion_data();
    void loadsEachStoredVersion();
    void readsTheIniFileAsWritten();
    void recordReading_data();
    void recordReading();
    void undecodableNewestFallsBack();
    void version7IsWrittenOnlyWhenNormalizationChangesIt();
    void migrationWritesVersion7Once();
    void conflictCheck_data();
    void conflictCheck();
    void resetAndSnapshotAssignSevenTimes();
    void snapshotRoundTrip();
    void displayMessages();
    void registrationNotices_data();
    void registrationNotices();
    void failedRegistrationNoticeIsKept_data();
    void failedRegistrationNoticeIsKept();
};

// Each row stores bytes under key, then expects these seven shortcuts from a fresh store, and says
// whether loading must also write a v7 record.
void TestShortcutSettings::loadsEachStoredVersion_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Shortcuts>("expected");
    QTest::addColumn<bool>("writesVersion7");

    const Shortcuts d = defaults();
    // Letters a to h are distinct from all defaults, so each target shows which member it came
    // from; h alone has no keyCode.
    const QByteArray a = json("a", R"(,"keyCode":0)"), b = json("b", R"(,"keyCode":11)"),
                     c = json("c", R"(,"keyCode":8)"), e = json("e", R"(,"keyCode":14)"),
                     f = json("f", R"(,"keyCode":3)"), g = json("g", R"(,"keyCode":5)"), h = json("h");
    const CaptureShortcut A = cmd("a", 0), B = cmd("b", 11), C = cmd("c", 8), E = cmd("e", 14), F = cmd("f", 3),
                          G = cmd("g", 5), H = cmd("h", std::nullopt);

    // A v7 record is read as stored and never rewritten, so writesVersion7 is false.
    QTest::newRow("v7") << storageKey
                        << record({{"area", a}, {"app", b}, {"window", c}, {"fullscreen", e}, {"timer", f},
                                   {"launcher", g}, {"captureHistory", h}})
                        << Shortcuts{A, B, C, E, F, G, H} << false;
    // v6 names its last member clipboardHistory; the store loads it into capture history and
    // writes v7.
    QTest::newRow("v6 clipboardHistory") << v6StorageKey
                                         << record({{"area", a}, {"app", b}, {"window", c}, {"fullscreen", e},
                                                    {"timer", f}, {"launcher", g}, {"clipboardHistory", h}})
                                         << Shortcuts{A, B, C, E, F, G, H} << true;
    // v5 has no history member, so capture history falls back to its default d[6].
    QTest::newRow("v5") << v5StorageKey
                        << record({{"area", a}, {"app", b}, {"window", c}, {"fullscreen", e}, {"timer", f},
                                   {"launcher", g}})
                        << Shortcuts{A, B, C, E, F, G, d[6]} << true;
    // v4 also lacks timer, so d[4] fills that slot.
    QTest::newRow("v4") << v4StorageKey
                        << record({{"area", a}, {"app", b}, {"window", c}, {"fullscreen", e}, {"launcher", g}})
                        << Shortcuts{A, B, C, E, d[4], G, d[6]} << true;
    // v3 also lacks app.
    QTest::newRow("v3") << v3StorageKey << record({{"area", a}, {"window", c}, {"fullscreen", e}, {"launcher", g}})
                        << Shortcuts{A, d[1], C, E, d[4], G, d[6]} << true;
    // v2 holds only area and full screen, listed here in reverse to show member order does not
    // matter.
    QTest::newRow("v2") << legacyStorageKey << record({{"fullscreen", e}, {"area", a}})
                        << Shortcuts{A, d[1], d[2], E, d[4], d[5], d[6]} << true;
    // Symbol keys stored without a code load as the digits and codes the row expects, and that
    // normalized result is what the v7 record must hold.
    QTest::newRow("v2 normalized") << legacyStorageKey
                                   << record({{"fullscreen", json("#")}, {"area", json("!")}})
                                   << Shortcuts{cmd("1", 18), d[1], d[2], cmd("3", 20), d[4], d[5], d[6]} << true;
    // An empty key means the test stores nothing: the defaults load and no v7 record appears.
    QTest::newRow("nothing stored") << QString() << QByteArray() << d << false;
}

void TestShortcutSettings::loadsEachStoredVersion()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, bytes);
    QFETCH(Shortcuts, expected);
    QFETCH(bool, writesVersion7);

    // Bytes are written first and the store reads them through a reopened settings object, so it
    // sees what was persisted.
    testsupport::TempSettings temp;
    if (!key.isEmpty())
        temp.settings()->setValue(key, bytes);
    auto stored = temp.reopen();
    {
        ShortcutSettings store(stored.get());
        QCOMPARE(current(store), expected);
        // Loading, migration included, sets no notice.
        QCOMPARE(store.notice(), QString());
    }
    // Three outcomes: a migration writes v7 as the encoding of the expected seven; nothing stored
    // writes nothing; a v7 record given as input keeps its exact bytes.
    auto restarted = temp.reopen();
    if (writesVersion7)
        QCOMPARE(restarted->value(storageKey).toByteArray(), v7Bytes(expected));
    else if (key != storageKey)
        QVERIFY(!restarted->contains(storageKey));
    else
        QCOMPARE(restarted->value(storageKey).toByteArray(), bytes);
    // The older record stays where it was.
    if (!key.isEmpty())
        QCOMPARE(restarted->value(key).toByteArray(), bytes);
    // A restart reads the same seven back, also from the file's text.
    ShortcutSettings again(restarted.get());
    // A second store over the rewritten settings must agree, so migration result and reload match.
    QCOMPARE(current(again), expected);
    // Rereading through RestartedSettings checks that the record also survives as the file's text.
    testsupport::RestartedSettings fromDisk(temp.settings());
    ShortcutSettings rereadFromDisk(fromDisk.settings());
    QCOMPARE(current(rereadFromDisk), expected);
}

void TestShortcutSettings::readsTheIniFileAsWritten()
{
    // A settings file as another run wrote it: a v3 record as bytes, and a
    // valid v7 record stored as text, which does not count.
    testsupport::TempSettings temp;
    // The INI text is written by hand, bypassing QSettings, as another run would have left it.
    QFile file(temp.path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The v3 record is wrapped as @ByteArray so it reads as bytes; the v7 value is a plain string,
    // which the v7 decoder rejects ("v7 as text" below), so the store falls back to v3.
    file.write(R"ini([General]
Velmorax.shortcut-settings.v3="@ByteArray({\"area\":{\"key\":\"a\",\"command\":true,\"shift\":false,\"option\":false,\"control\":false},\"window\":{\"key\":\"s\",\"command\":true,\"shift\":false,\"option\":false,\"control\":false,\"keyCode\":1},\"fullscreen\":{\"key\":\"\\/\",\"command\":true,\"shift\":false,\"option\":false,\"control\":false},\"launcher\":{\"key\":\" \",\"command\":true,\"shift\":false,\"option\":false,\"control\":false}})"
Velmorax.shortcut-settings.v7="{\"area\":{\"key\":\"z\",\"command\":true,\"shift\":false,\"option\":false,\"control\":false}}"
)ini");
    file.close();
    auto settings = std::make_unique<QSettings>(temp.path(), QSettings::IniFormat);
    // Confirms the file is read as intended before the store sees it; otherwise the test would
    // prove nothing about byte arrays.
    QCOMPARE(settings->value(v3StorageKey).typeId(), QMetaType::QByteArray);
    ShortcutSettings store(settings.get());
    // Members without keyCode load with no code, while window keeps its code 1.
    QCOMPARE(store.areaShortcut(), cmd("a", std::nullopt));
    QCOMPARE(store.windowShortcut(), cmd("s", 1));
    QCOMPARE(store.fullscreenShortcut(), cmd("/", std::nullopt));
    QCOMPARE(store.launcherShortcut(), cmd(" ", std::nullopt));
    // v3 has no app member, so app stays at its default.
    QCOMPARE(store.appShortcut(), CaptureShortcut::defaultApp());
    // After sync the migrated v7 record is a byte array, replacing the text value written by hand.
    settings->sync();
    QCOMPARE(settings->value(storageKey).typeId(), QMetaType::QByteArray);
}

void TestShortcutSettings::recordReading_data()
{
    // version picks the decoder; readable says whether decode returns a value.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("readable");
    const QByteArray ok = json("a");
    // The same shortcut with the control member left out, which makes a member unreadable where it
    // is required.
    const QByteArray noControl = R"({"key":"a","command":true,"shift":false,"option":false})";
    // A complete v7 record with only the timer member varied, so each row tests one member's
    // rules.
    const auto v7 = [&](const QByteArray &timer) {
        return record({{"area", ok}, {"app", ok}, {"window", ok}, {"fullscreen", ok}, {"timer", timer},
                       {"launcher", ok}, {"captureHistory", ok}});
    };
    QTest::newRow("v7 valid") << QVariant(v7(ok)) << 7 << true;
    // A single bad member makes the whole v7 record unreadable.
    QTest::newRow("v7 timer without control") << QVariant(v7(noControl)) << 7 << false;
    // A null keyCode counts as absent.
    QTest::newRow("v7 keyCode null") << QVariant(v7(json("a", R"(,"keyCode":null)"))) << 7 << true;
    // keyCode must be an integer from 0 to 2^32-1: -1, 2^32 and 21.5 are each refused.
    QTest::newRow("v7 keyCode -1") << QVariant(v7(json("a", R"(,"keyCode":-1)"))) << 7 << false;
    QTest::newRow("v7 keyCode 2^32") << QVariant(v7(json("a", R"(,"keyCode":4294967296)"))) << 7 << false;
    QTest::newRow("v7 keyCode 21.5") << QVariant(v7(json("a", R"(,"keyCode":21.5)"))) << 7 << false;
    // A member that is null rather than an object is refused.
    QTest::newRow("v7 member null") << QVariant(v7("null")) << 7 << false;
    // Only byte arrays are decoded; the same JSON as a QString or a number is refused.
    QTest::newRow("v7 as text") << QVariant(QString::fromUtf8(v7(ok))) << 7 << false;
    QTest::newRow("v7 as number") << QVariant(7) << 7 << false;
    // Truncated JSON and a top-level array are both refused: the record must parse to an object.
    QTest::newRow("not JSON") << QVariant(QByteArray("{\"area\":")) << 7 << false;
    QTest::newRow("top-level array") << QVariant(QByteArray("[]")) << 7 << false;
    // Unknown members are ignored.
    QTest::newRow("v7 extra member ignored")
        << QVariant(record({{"area", ok}, {"app", ok}, {"window", ok}, {"fullscreen", ok}, {"timer", ok},
                            {"launcher", ok}, {"captureHistory", ok}, {"bogus", "17"}}))
        << 7 << true;
    // The v6 decoder reads clipboardHistory, so a record holding only captureHistory is refused.
    QTest::newRow("v6 only captureHistory")
        << QVariant(record({{"area", ok}, {"app", ok}, {"window", ok}, {"fullscreen", ok}, {"timer", ok},
                            {"launcher", ok}, {"captureHistory", ok}}))
        << 6 << false;
    // With both present, captureHistory is not even validated.
    QTest::newRow("v6 both, bad captureHistory ignored")
        << QVariant(record({{"area", ok}, {"app", ok}, {"window", ok}, {"fullscreen", ok}, {"timer", ok},
                            {"launcher", ok}, {"captureHistory", noControl}, {"clipboardHistory", ok}}))
        << 6 << true;
    // The v2 decoder reads only area and full screen, so broken app or window members do not
    // matter.
    QTest::newRow("v2 with invalid extras") << QVariant(record({{"area", ok}, {"fullscreen", ok}, {"app", "1"},
                                                                {"window", noControl}}))
                                            << 2 << true;
    // area is required in v2.
    QTest::newRow("v2 missing area") << QVariant(record({{"fullscreen", ok}})) << 2 << false;
}

void TestShortcutSettings::recordReading()
{
    QFETCH(QVariant, stored);
    QFETCH(int, version);
    QFETCH(bool, readable);
    bool read = false;
    switch (version) {
    case 7: read = StoredShortcuts::decode(stored).has_value(); break;
    case 6: read = V6StoredShortcuts::decode(stored).has_value(); break;
    case 2: read = LegacyStoredShortcuts::decode(stored).has_value(); break;
    // Fails the row rather than silently comparing false with readable.
    default: QFAIL("no such version in this table");
    }
    QCOMPARE(read, readable);
}

void TestShortcutSettings::undecodableNewestFallsBack()
{
    // Valid JSON but area is not an object, so the v7 decoder refuses it.
    const QByteArray broken = "{\"area\": 1}";
    {
        // A v6 record under a broken v7: v6 wins and v7 is replaced.
        testsupport::TempSettings temp;
        temp.settings()->setValue(storageKey, broken);
        const Shortcuts d = defaults();
        temp.settings()->setValue(v6StorageKey, record({{"area", json("a")}, {"app", json("b")}, {"window", json("c")},
                                                        {"fullscreen", json("e")}, {"timer", json("f")},
                                                        {"launcher", json("g")}, {"clipboardHistory", json("h")}}));
        auto settings = temp.reopen();
        ShortcutSettings store(settings.get());
        // The history shortcut comes from v6's clipboardHistory member.
        QCOMPARE(store.captureHistoryShortcut(), cmd("h", std::nullopt));
        // The broken v7 bytes are overwritten with the v6 contents.
        QCOMPARE(settings->value(storageKey).toByteArray(), v7Bytes(current(store)));
    }
    {
        // Nothing else: the defaults, and the broken bytes stay until a change.
        testsupport::TempSettings temp;
        temp.settings()->setValue(storageKey, broken);
        auto settings = temp.reopen();
        ShortcutSettings store(settings.get());
        QCOMPARE(current(store), defaults());
        // With no older record to migrate, loading writes nothing, so the broken bytes stay.
        QCOMPARE(settings->value(storageKey).toByteArray(), broken);
        // The first change saves the whole record, which then decodes and holds the new timer.
        store.setShortcut(cmd("k", 40), ScreenshotShortcutTarget::timer);
        QCOMPARE(StoredShortcuts::decode(settings->value(storageKey))->timer, cmd("k", 40));
    }
}

void TestShortcutSettings::version7IsWrittenOnlyWhenNormalizationChangesIt()
{
    // Written by hand, with spaces: any rewrite would change these bytes.
    const QByteArray d7 = v7Bytes(defaults());
    // Same meaning, different bytes: if the bytes survive, loading did not rewrite the record.
    const QByteArray spaced = QByteArray(d7).replace(",", ", ");
    testsupport::TempSettings temp;
    temp.settings()->setValue(storageKey, spaced);
    {
        auto settings = temp.reopen();
        ShortcutSettings store(settings.get());
        QCOMPARE(current(store), defaults());
        QCOMPARE(settings->value(storageKey).toByteArray(), spaced);
    }
    // Control+Shift+"$" without code under the timer: loads as "4"/21 and is
    // rewritten at once.
    const QByteArray dollar = QByteArray(d7).replace(
        R"("timer":{"key":"7","command":false,"shift":true,"option":false,"control":true,"keyCode":26})",
        R"("timer":{"key":"$","command":false,"shift":true,"option":false,"control":true})");
    // Without this guard a failed replace would store the defaults again and the final check would
    // pass without testing anything.
    QVERIFY(dollar != d7);
    temp.settings()->setValue(storageKey, dollar);
    auto settings = temp.reopen();
    ShortcutSettings store(settings.get());
    // "$" with Control+Shift and no code loads as "4" with code 21.
    QCOMPARE(store.timerShortcut(), (CaptureShortcut{"4", false, true, false, true, 21}));
    // Because loading changed the value, the record is rewritten at once.
    QCOMPARE(settings->value(storageKey).toByteArray(), v7Bytes(current(store)));
}

void TestShortcutSettings::migrationWritesVersion7Once()
{
    testsupport::TempSettings temp;
    const QByteArray v3 = record({{"area", json("a")}, {"window", json("c")}, {"fullscreen", json("e")},
                                  {"launcher", json("g")}});
    temp.settings()->setValue(v3StorageKey, v3);
    QByteArray first;
    {
        auto settings = temp.reopen();
        ShortcutSettings store(settings.get());
        // Constructing the store over a v3 record writes v7 immediately.
        first = settings->value(storageKey).toByteArray();
        QVERIFY(!first.isEmpty());
    }
    // Make the written record look different but mean the same: a second
    // start must find it and leave it alone rather than migrate v3 again.
    const QByteArray spaced = QByteArray(first).replace(",", " , ");
    temp.settings()->setValue(storageKey, spaced);
    auto settings = temp.reopen();
    ShortcutSettings store(settings.get());
    QCOMPARE(store.areaShortcut(), cmd("a", std::nullopt));
    QCOMPARE(settings->value(storageKey).toByteArray(), spaced);
    // Migration leaves the older record in place.
    QCOMPARE(settings->value(v3StorageKey).toByteArray(), v3);
}

void TestShortcutSettings::conflictCheck_data()
{
    // Each row assigns one shortcut on a fresh store and gives the notice expected and whether it
    // was taken.
    QTest::addColumn<ScreenshotShortcutTarget>("target");
    QTest::addColumn<CaptureShortcut>("shortcut");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("assigned");
    using T = ScreenshotShortcutTarget;
    const CaptureShortcut ctrlShift4NoCode{"4", false, true, false, true, std::nullopt};
    // Area may not take app's default combination.
    QTest::newRow("app's combination") << T::area << CaptureShortcut::defaultApp()
                                       << "That shortcut is already used for app screenshot." << false;
    // An upper-case letter without code still matches capture history's default, ⌃⇧V.
    QTest::newRow("upper-case letter without code")
        << T::area << CaptureShortcut{"V", false, true, false, true, std::nullopt}
        << "That shortcut is already used for capture history." << false;
    // "$" without code is taken as area's key, as it loads as "4" above.
    QTest::newRow("shifted symbol without code")
        << T::window << CaptureShortcut{"$", false, true, false, true, std::nullopt}
        << "That shortcut is already used for selected area screenshot." << false;
    // A shortcut without code matches one with a code when the keys agree.
    QTest::newRow("same key without code") << T::window << ctrlShift4NoCode
                                           << "That shortcut is already used for selected area screenshot." << false;
    // Assigning a target its own shortcut again is no conflict, and the notice names the shortcut.
    QTest::newRow("own shortcut again") << T::area << CaptureShortcut::defaultArea()
                                        << "Selected area screenshot uses ⌃⇧4." << true;
    // With its own key code "3" is accepted for area; the row expects no conflict.
    QTest::newRow("keypad digit is another key")
        << T::area << CaptureShortcut{"3", false, true, false, true, 85}
        << "Selected area screenshot uses ⌃⇧3." << true;
    // Space with Command differs from the launcher default ⌃⇧Space, so it is accepted.
    QTest::newRow("other modifiers") << T::launcher << CaptureShortcut{" ", true, false, false, false, 49}
                                     << "Capture launcher uses ⌘Space." << true;
}

void TestShortcutSettings::conflictCheck()
{
    QFETCH(ScreenshotShortcutTarget, target);
    QFETCH(CaptureShortcut, shortcut);
    QFETCH(QString, notice);
    QFETCH(bool, assigned);
    testsupport::TempSettings temp;
    ShortcutSettings store(temp.settings());
    // The spy counts shortcutChanged signals: one per accepted assignment, none for a refusal.
    QSignalSpy changes(&store, &ShortcutSettings::shortcutChanged);
    const CaptureShortcut before = store.shortcut(target);
    store.setShortcut(shortcut, target);
    QCOMPARE(store.notice(), notice);
    QCOMPARE(store.shortcut(target), assigned ? shortcut : before);
    QCOMPARE(changes.size(), assigned ? 1 : 0);
    // A refused shortcut writes nothing (on first start nothing was written).
    QCOMPARE(temp.settings()->contains(storageKey), assigned);
}

void TestShortcutSettings::resetAndSnapshotAssignSevenTimes()
{
    testsupport::TempSettings temp;
    ShortcutSettings store(temp.settings());
    // Two targets sharing a combination: a snapshot is taken as it comes.
    VelmoraxShortcutSnapshot snapshot = store.snapshot();
    snapshot.app = cmd("a", 0);
    snapshot.window = cmd("a", 0);
    // "@" without code is normalized on assignment; the test expects "2" with code 19 below.
    snapshot.timer = CaptureShortcut{"@", false, true, false, true, std::nullopt};

    // Each assignment is published with the new value in place, and saved
    // after it: a subscriber sees the record as it was before.
    QList<ScreenshotShortcutTarget> published;
    int savedBefore = 0;
    // Runs inside each emission: the target's new value must already be in place and normalized,
    // while the stored record must not yet contain it.
    connect(&store, &ShortcutSettings::shortcutChanged, this, [&](ScreenshotShortcutTarget target) {
        published.append(target);
        QCOMPARE(store.shortcut(target), snapshot.shortcut(target).normalizedForSystemHotKey());
        const auto saved = StoredShortcuts::decode(temp.settings()->value(storageKey));
        // The area signal comes first, before any save on this fresh store; each later signal
        // finds the record saved after the previous assignment.
        if (target == ScreenshotShortcutTarget::area)
            QVERIFY(!saved); // first start: nothing stored yet
        else if (saved && saved->area == store.areaShortcut())
            ++savedBefore;
    });
    store.applySnapshot(snapshot);
    QCOMPARE(published, allScreenshotShortcutTargets());
    // Six of seven signals found an earlier save, so each save follows its own publication.
    QCOMPARE(savedBefore, 6);
    QCOMPARE(store.notice(), QStringLiteral("Synced shortcuts from your account."));
    QCOMPARE(store.timerShortcut(), (CaptureShortcut{"2", false, true, false, true, 19}));
    // The duplicate from the snapshot is kept.
    QCOMPARE(store.appShortcut(), store.windowShortcut());

    // Reset publishes all seven, even those already at their default.
    published.clear();
    // The checking handler is removed because its comparisons against the snapshot would fail once
    // reset restores the defaults.
    disconnect(&store, &ShortcutSettings::shortcutChanged, this, nullptr);
    connect(&store, &ShortcutSettings::shortcutChanged, this,
            [&](ScreenshotShortcutTarget target) { published.append(target); });
    // Reset publishes all seven, even targets already at their default.
    store.resetDefaults();
    QCOMPARE(published, allScreenshotShortcutTargets());
    QCOMPARE(current(store), defaults());
    QCOMPARE(store.notice(), QStringLiteral("Shortcuts reset."));
    // Reset saves the default record.
    QCOMPARE(temp.reopen()->value(storageKey).toByteArray(), v7Bytes(defaults()));
}

void TestShortcutSettings::snapshotRoundTrip()
{
    testsupport::TempSettings temp;
    ShortcutSettings store(temp.settings());
    store.setShortcut(cmd("k", 40), ScreenshotShortcutTarget::captureHistory);
    const VelmoraxShortcutSnapshot snapshot = store.snapshot();
    QCOMPARE(snapshot.captureHistory, cmd("k", 40));
    QCOMPARE(snapshot.area, CaptureShortcut::defaultArea());
    // Serialize, parse strictly and rebuild; value() assumes the parse succeeds, and the result
    // must equal the original snapshot.
    const auto decoded = VelmoraxShortcutSnapshot::fromJson(StrictJson::parseObject(snapshot.toJson().toJson()).value());
    QCOMPARE(decoded, snapshot);
}

void TestShortcutSettings::displayMessages()
{
    using T = ScreenshotShortcutTarget;
    // alreadyUsedStatus yields the "already used" text naming the shortcut and the target.
    QCOMPARE(failure(T::area, CaptureShortcut::defaultArea()).displayMessage(),
             QStringLiteral("⌃⇧4 is already used by the desktop or another program. Choose a different shortcut for selected "
                            "area screenshot."));
    // Another status yields the general "could not register" text.
    QCOMPARE((HotKeyRegistrationResult{T::launcher, CaptureShortcut::defaultLauncher(), false, -50, {}}).displayMessage(),
             QStringLiteral("Velmorax could not register ⌃⇧Space for capture launcher."));
    // A message given with the result is returned as is.
    QCOMPARE((HotKeyRegistrationResult{T::app, CaptureShortcut::defaultApp(), false, {}, QStringLiteral("Ready.")})
                 .displayMessage(),
             QStringLiteral("Ready."));
}

void TestShortcutSettings::registrationNotices_data()
{
    // A notice set before, the results applied, the notice expected after, and what
    // applyRegistrationResults returns: nothing when the notice stays.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QList<HotKeyRegistrationResult>>("results");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<std::optional<QString>>("returned");
    using T = ScreenshotShortcutTarget;
    const QList<HotKeyRegistrationResult> allGood = {success(T::area, CaptureShortcut::defaultArea()),
                                                     success(T::app, CaptureShortcut::defaultApp())};
    const QString issue = QStringLiteral("System-wide shortcut issue: ⌃⇧4 is already used by the desktop or another program. "
                                         "Choose a different shortcut for selected area screenshot.");
    // Successes leave an ordinary notice alone and return nothing.
    QTest::newRow("successes keep a notice") << "Shortcuts reset." << allGood << "Shortcuts reset."
                                             << std::optional<QString>();
    QTest::newRow("empty list") << "Shortcuts reset." << QList<HotKeyRegistrationResult>() << "Shortcuts reset."
                                << std::optional<QString>();
    // Successes after an issue notice replace it with "System-wide shortcuts are active." and
    // return that text.
    QTest::newRow("successes after an issue") << issue << allGood << "System-wide shortcuts are active."
                                              << std::optional<QString>("System-wide shortcuts are active.");
    // A failure becomes "System-wide shortcut issue: " followed by its message, which is also
    // returned.
    QTest::newRow("one failure") << "" << QList<HotKeyRegistrationResult>{failure(T::area, CaptureShortcut::defaultArea())}
                                 << issue << std::optional<QString>(issue);
    // The prefix appears once; later failure messages follow after one space, successes in between
    // are skipped, and this row's status adds the sentence about an X11 session.
    const QString two = issue
        + QStringLiteral(" Velmorax could not register ⌃⇧V for capture history. System-wide shortcuts need an X11"
                         " session.");
    QTest::newRow("two failures, one space")
        << "x"
        << QList<HotKeyRegistrationResult>{failure(T::area, CaptureShortcut::defaultArea()),
                                           success(T::app, CaptureShortcut::defaultApp()),
                                           HotKeyRegistrationResult{T::captureHistory,
                                                                    CaptureShortcut::defaultCaptureHistory(), false,
                                                                    -9868, {}}}
        << two << std::optional<QString>(two);
}

void TestShortcutSettings::registrationNotices()
{
    QFETCH(QString, before);
    QFETCH(QList<HotKeyRegistrationResult>, results);
    QFETCH(QString, notice);
    QFETCH(std::optional<QString>, returned);
    testsupport::TempSettings temp;
    ShortcutSettings store(temp.settings());
    // Sets the notice that the results may keep or replace.
    store.setNotice(before);
    QCOMPARE(store.applyRegistrationResults(results), returned);
    QCOMPARE(store.notice(), notice);
}

void TestShortcutSettings::failedRegistrationNoticeIsKept_data()
{
    // Which operation changes timer to ⌘K, whether timer registration fails, and the final notice
    // expected.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("registrationFails");
    QTest::addColumn<QString>("notice");
    const QString issue = QStringLiteral("System-wide shortcut issue: ⌘K is already used by the desktop or another program. "
                                         "Choose a different shortcut for timer screenshot.");
    QTest::newRow("set, failing") << "set" << true << issue;
    QTest::newRow("set, working") << "set" << false << "Timer screenshot uses ⌘K.";
    QTest::newRow("reset, failing") << "reset" << true << issue;
    QTest::newRow("reset, working") << "reset" << false << "Shortcuts reset.";
    QTest::newRow("snapshot, failing") << "snapshot" << true << issue;
    QTest::newRow("snapshot, working") << "snapshot" << false << "Synced shortcuts from your account.";
}

void TestShortcutSettings::failedRegistrationNoticeIsKept()
{
    QFETCH(QString, operation);
    QFETCH(bool, registrationFails);
    QFETCH(QString, notice);
    testsupport::TempSettings temp;
    ShortcutSettings store(temp.settings());
    // As the coordinator does: every change registers the hot keys again
    // within the assignment and hands the results to the store.
    const CaptureShortcut taken = cmd("k", 40);
    // Registration runs inside each shortcutChanged emission, so results arrive before the
    // operation finishes.
    connect(&store, &ShortcutSettings::shortcutChanged, this, [&] {
        QList<HotKeyRegistrationResult> results;
        for (ScreenshotShortcutTarget target : allScreenshotShortcutTargets()) {
            // The failure always names ⌘K, even after reset where timer holds its default.
            results.append(registrationFails && target == ScreenshotShortcutTarget::timer
                               ? failure(target, taken)
                               : success(target, store.shortcut(target)));
        }
        store.applyRegistrationResults(results);
    });
    if (operation == "set") {
        store.setShortcut(taken, ScreenshotShortcutTarget::timer);
    } else if (operation == "reset") {
        store.resetDefaults();
    } else {
        VelmoraxShortcutSnapshot snapshot = store.snapshot();
        snapshot.timer = taken;
        store.applySnapshot(snapshot);
    }
    // A registration failure outlasts the operation's own notice; without one, the operation's
    // notice remains.
    QCOMPARE(store.notice(), notice);
}

// Generates main(), running every slot in declaration order.
QTEST_MAIN(TestShortcutSettings)
#include "tst_shortcutsettings.moc"
