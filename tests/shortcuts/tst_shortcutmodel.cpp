// The shortcut vocabulary: targets, the shortcut value and its texts, the
// key-code tables, the stored JSON form of one shortcut and the account's
// shortcut snapshot.
#include "support/TestSupport.h"

#include "platform/KeyCodes.h"
#include "shortcuts/CaptureShortcut.h"
#include "shortcuts/KeyCodeMap.h"
#include "shortcuts/ScreenshotShortcutTarget.h"
#include "shortcuts/VelmoraxShortcutSnapshot.h"

#include <QJsonDocument>
#include <QKeyEvent>
#include <QTest>

namespace {

// Builds a shortcut from modifier letters in any order: 'C' sets command, 'S' shift, 'O' option
// and 'K' control, matching the order of the CaptureShortcut aggregate. For example, shortcut("4",
// "KS") is control+shift+4 with no key code, while shortcut("4", "KS", 21) also carries code 21.
CaptureShortcut shortcut(const QString &key, const QString &modifiers, std::optional<quint32> code = std::nullopt)
{
    return CaptureShortcut{key, modifiers.contains('C'), modifiers.contains('S'), modifiers.contains('O'),
                           modifiers.contains('K'), code};
}

// Turns raw bytes into the value the fromJson readers take. Objects and arrays pass through.
// Invalid JSON and anything else come back as a null QJsonValue, so a reader sees a wrong type
// rather than a parse failure.
QJsonValue parse(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return {};
}

} // namespace

// Checks pure value logic with no X server: target names, shortcut texts, key-code conversion and
// JSON reading and writing. Each *_data slot feeds rows to the slot of the same name without the
// suffix.
class TestShortcutModel : public QObject
{
    Q_OBJECT

private slots:
    void targetTexts();
    void defaults();
    void displayText_data();
    void displayText();
    void keyEquivalentAndModifiers();
    void fromKeyPress_data();
    void fromKeyPress();
    void fromSynthesisedKeyEvent();
    void normalization_data();
    void normalization();
    void sameCombination_data();
    void sameCombination();
    void keyCodeTables();
    void shortcutJsonWritesMembersInOrder();
    void shortcutJsonReading_data();
    void shortcutJsonReading();
    void snapshotReading_data();
    void snapshotReading();
    void snapshotWritesAllSevenMembers();
};

// The seven targets come back in a fixed order, and each raw value maps back to its target. Lookup
// is case-sensitive ("Area" fails). "clipboardHistory" is not a target name even though the
// snapshot reader accepts it as a member. The launcher and capture history have no capture mode.
void TestShortcutModel::targetTexts()
{
    const QStringList raw = {"area", "app", "window", "fullscreen", "timer", "launcher", "captureHistory"};
    const QStringList titles = {"Selected area screenshot", "App screenshot", "Window screenshot", "Full screenshot",
                                "Timer screenshot", "Capture launcher", "Capture history"};
    QCOMPARE(allScreenshotShortcutTargets().size(), 7);
    for (int i = 0; i < 7; ++i) {
        const ScreenshotShortcutTarget target = allScreenshotShortcutTargets().at(i);
        QCOMPARE(rawValue(target), raw.at(i));
        QCOMPARE(title(target), titles.at(i));
        QCOMPARE(screenshotShortcutTargetFromRawValue(raw.at(i)), target);
    }
    QCOMPARE(subtitle(ScreenshotShortcutTarget::launcher), QStringLiteral("Open the floating screenshot options pill"));
    QCOMPARE(symbol(ScreenshotShortcutTarget::captureHistory), QStringLiteral("photo.stack"));
    QCOMPARE(screenshotShortcutTargetFromRawValue("clipboardHistory"), std::nullopt);
    QCOMPARE(fromRawValue<ScreenshotShortcutTarget>("timer"), ScreenshotShortcutTarget::timer);
    QCOMPARE(captureMode(ScreenshotShortcutTarget::fullscreen), CaptureMode::fullscreen);
    QCOMPARE(captureMode(ScreenshotShortcutTarget::timer), CaptureMode::timer);
    QCOMPARE(captureMode(ScreenshotShortcutTarget::launcher), std::nullopt);
    QCOMPARE(captureMode(ScreenshotShortcutTarget::captureHistory), std::nullopt);
    QCOMPARE(screenshotShortcutTargetFromRawValue("Area"), std::nullopt);
}

// Every default is control+shift with neither command nor option. Each carries a stored key code,
// so it names a physical key. The lower-case "v" is displayed as "V", and the single-space key of
// the launcher is displayed as "Space".
void TestShortcutModel::defaults()
{
    const QList<CaptureShortcut> defaults = {
        CaptureShortcut::defaultArea(),       CaptureShortcut::defaultApp(),   CaptureShortcut::defaultWindow(),
        CaptureShortcut::defaultFullScreen(), CaptureShortcut::defaultTimer(), CaptureShortcut::defaultLauncher(),
        CaptureShortcut::defaultCaptureHistory()};
    const QStringList keys = {"4", "6", "5", "3", "7", " ", "v"};
    const QList<quint32> codes = {21, 22, 23, 20, 26, 49, 9};
    const QStringList texts = {"⌃⇧4", "⌃⇧6", "⌃⇧5", "⌃⇧3", "⌃⇧7", "⌃⇧Space", "⌃⇧V"};
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(defaults[i].key, keys[i]);
        QCOMPARE(defaults[i].keyCode, codes[i]);
        QVERIFY(defaults[i].control && defaults[i].shift && !defaults[i].command && !defaults[i].option);
        QCOMPARE(defaults[i].displayText(), texts[i]);
    }
}

// The glyphs always come out in the order ⌃⌥⇧⌘, whatever order the helper's letters were in. The
// key is upper-cased. Only a key that is exactly one space becomes "Space", so two spaces are
// shown as they are. An empty key leaves only the glyphs.
void TestShortcutModel::displayText_data()
{
    QTest::addColumn<CaptureShortcut>("shortcut");
    QTest::addColumn<QString>("text");
    QTest::newRow("all four, glyph order") << shortcut("k", "CSOK") << QStringLiteral("⌃⌥⇧⌘K");
    QTest::newRow("command only") << shortcut("/", "C") << QStringLiteral("⌘/");
    QTest::newRow("space") << shortcut(" ", "O") << QStringLiteral("⌥Space");
    QTest::newRow("empty key") << shortcut("", "KS") << QStringLiteral("⌃⇧");
    QTest::newRow("no modifiers") << shortcut("a", "") << QStringLiteral("A");
    QTest::newRow("two spaces are not Space") << shortcut("  ", "K") << QStringLiteral("⌃  ");
}

void TestShortcutModel::displayText()
{
    QFETCH(CaptureShortcut, shortcut);
    QFETCH(QString, text);
    QCOMPARE(shortcut.displayText(), text);
}

// keyEquivalent gives "3" for an empty key and only the first character of a longer key.
// eventModifiers maps command to Meta and option to Alt, so all four flags give all four Qt
// modifiers. includesModifier is false only when no flag is set.
void TestShortcutModel::keyEquivalentAndModifiers()
{
    QCOMPARE(shortcut("", "K").keyEquivalent(), QStringLiteral("3"));
    QCOMPARE(shortcut("ab", "K").keyEquivalent(), QStringLiteral("a"));
    QCOMPARE(CaptureShortcut::defaultLauncher().keyEquivalent(), QStringLiteral(" "));
    QCOMPARE(shortcut("a", "").eventModifiers(), Qt::KeyboardModifiers());
    QCOMPARE(shortcut("a", "CSOK").eventModifiers(),
             Qt::MetaModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    QVERIFY(!shortcut("a", "").includesModifier());
    QVERIFY(shortcut("a", "O").includesModifier());
}

// Rows of a stored key code and Qt modifiers, and whether a shortcut is made. No shortcut comes
// from: no modifier; the keypad modifier alone; return, tab, escape, delete or keypad enter even
// with control+shift; or a code outside the table (200). Shift does not change the key text: code
// 18 with shift stays "1". Keypad 1 is code 83 and is still shown as "1". F1 and the arrow keys
// get private-use characters as their key.
void TestShortcutModel::fromKeyPress_data()
{
    QTest::addColumn<quint32>("vk");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("made");
    QTest::addColumn<CaptureShortcut>("expected");
    const int cs = int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("v position") << 9u << cs << true << CaptureShortcut::defaultCaptureHistory();
    QTest::newRow("shift+1 keeps 1") << 18u << int(Qt::ShiftModifier) << true << shortcut("1", "S", 18);
    QTest::newRow("super is command") << 0u << int(Qt::MetaModifier) << true << shortcut("a", "C", 0);
    QTest::newRow("alt is option") << 49u << int(Qt::AltModifier) << true << shortcut(" ", "O", 49);
    QTest::newRow("no modifier") << 0u << 0 << false << CaptureShortcut{};
    QTest::newRow("keypad only") << 9u << int(Qt::KeypadModifier) << false << CaptureShortcut{};
    QTest::newRow("return") << 36u << cs << false << CaptureShortcut{};
    QTest::newRow("tab") << 48u << cs << false << CaptureShortcut{};
    QTest::newRow("escape") << 53u << cs << false << CaptureShortcut{};
    QTest::newRow("delete") << 51u << cs << false << CaptureShortcut{};
    QTest::newRow("keypad enter") << 76u << cs << false << CaptureShortcut{};
    QTest::newRow("keypad 1") << 83u << int(Qt::ControlModifier) << true << shortcut("1", "K", 83);
    QTest::newRow("F1 private-use character")
        << 122u << int(Qt::ControlModifier) << true << shortcut(QString(QChar(0xF704)), "K", 122);
    QTest::newRow("left arrow") << 123u << int(Qt::AltModifier) << true << shortcut(QString(QChar(0xF702)), "O", 123);
    QTest::newRow("unknown code") << 200u << cs << false << CaptureShortcut{};
}

// The expected shortcut is only compared when one was made, because the rows without one hold an
// empty placeholder.
void TestShortcutModel::fromKeyPress()
{
    QFETCH(quint32, vk);
    QFETCH(int, modifiers);
    QFETCH(bool, made);
    QFETCH(CaptureShortcut, expected);
    const auto result = CaptureShortcut::fromKeyPress(vk, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(result.has_value(), made);
    if (made)
        QCOMPARE(*result, expected);
}

// Without a native code, the Qt key and text are read as a US layout. Key_Dollar with
// control+shift therefore becomes "4" with code 21, which is the default area shortcut. A modifier
// key on its own makes nothing.
void TestShortcutModel::fromSynthesisedKeyEvent()
{
    // Events without a native code fall back to the Qt key on a US layout.
    const QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("V"));
    QCOMPARE(CaptureShortcut::from(press), CaptureShortcut::defaultCaptureHistory());
    const QKeyEvent dollar(QEvent::KeyPress, Qt::Key_Dollar, Qt::ControlModifier | Qt::ShiftModifier, "$");
    QCOMPARE(CaptureShortcut::from(dollar), CaptureShortcut::defaultArea());
    const QKeyEvent control(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QCOMPARE(CaptureShortcut::from(control), std::nullopt);
    // A native X11 code names the physical key, whatever the Qt key says:
    // X 55 is the "v" position (X 9 would be Escape).
    const QKeyEvent native(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier, 55, 0, 0);
    QCOMPARE(CaptureShortcut::from(native), CaptureShortcut::defaultCaptureHistory());
    const QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::ControlModifier, 9, 0, 0);
    QCOMPARE(CaptureShortcut::from(escape), std::nullopt);
}

// normalizedForSystemHotKey fills in a code only for a shortcut that has none. A shifted symbol is
// replaced by its base key: "!" becomes "1" with code 18. Shift is not added when it is missing,
// so "$" with control only becomes control+4 with code 21. A plain digit or letter keeps its text
// and gets no code, but systemHotKeyCode still derives one: 21 for "4", 9 for "V". A code already
// present (83) wins over the text. Text outside the map, and an empty key, give no code.
void TestShortcutModel::normalization_data()
{
    QTest::addColumn<CaptureShortcut>("stored");
    QTest::addColumn<CaptureShortcut>("normalized");
    QTest::addColumn<std::optional<quint32>>("hotKeyCode");
    QTest::newRow("shifted symbol") << shortcut("!", "KS") << shortcut("1", "KS", 18) << std::optional<quint32>(18);
    QTest::newRow("dollar, shift not added") << shortcut("$", "K") << shortcut("4", "K", 21)
                                             << std::optional<quint32>(21);
    QTest::newRow("plain digit stays") << shortcut("4", "KS") << shortcut("4", "KS") << std::optional<quint32>(21);
    QTest::newRow("upper case stays") << shortcut("V", "KS") << shortcut("V", "KS") << std::optional<quint32>(9);
    QTest::newRow("with code unchanged") << shortcut("!", "KS", 83) << shortcut("!", "KS", 83)
                                         << std::optional<quint32>(83);
    QTest::newRow("outside the map") << shortcut("é", "K") << shortcut("é", "K") << std::optional<quint32>();
    QTest::newRow("empty key") << shortcut("", "K") << shortcut("", "K") << std::optional<quint32>();
}

// Besides the rows, plain equality is memberwise. "V" with no code therefore differs from the
// default capture history ("v", code 9), even though both derive the same hot key code.
void TestShortcutModel::normalization()
{
    QFETCH(CaptureShortcut, stored);
    QFETCH(CaptureShortcut, normalized);
    QFETCH(std::optional<quint32>, hotKeyCode);
    QCOMPARE(stored.normalizedForSystemHotKey(), normalized);
    QCOMPARE(stored.systemHotKeyCode(), hotKeyCode);
    QVERIFY(shortcut("V", "KS") != CaptureShortcut::defaultCaptureHistory());
}

// Two shortcuts are the same combination when their modifiers match and their derived hot key
// codes match. A stored "4", "V" or "$" without a code therefore equals the recorded default.
// Codes 83 and 18 both read "1" but differ. When neither side yields a code, as with "é", the key
// texts are compared instead.
void TestShortcutModel::sameCombination_data()
{
    QTest::addColumn<CaptureShortcut>("a");
    QTest::addColumn<CaptureShortcut>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("stored without code vs recorded") << shortcut("4", "KS") << CaptureShortcut::defaultArea() << true;
    QTest::newRow("upper-case letter") << shortcut("V", "KS") << CaptureShortcut::defaultCaptureHistory() << true;
    QTest::newRow("shifted symbol") << shortcut("$", "KS") << CaptureShortcut::defaultArea() << true;
    QTest::newRow("other modifiers") << shortcut("4", "K", 21) << CaptureShortcut::defaultArea() << false;
    QTest::newRow("keypad 1 is another key") << shortcut("1", "KS", 83) << shortcut("1", "KS", 18) << false;
    QTest::newRow("unregistrable, same text") << shortcut("é", "K") << shortcut("é", "K") << true;
    QTest::newRow("unregistrable, other text") << shortcut("é", "K") << shortcut("è", "K") << false;
}

// Each row is checked in both directions, so hasSameCombination must be symmetric.
void TestShortcutModel::sameCombination()
{
    QFETCH(CaptureShortcut, a);
    QFETCH(CaptureShortcut, b);
    QFETCH(bool, same);
    QCOMPARE(a.hasSameCombination(b), same);
    QCOMPARE(b.hasSameCombination(a), same);
}

// The character table has 48 entries, and each one reads back through KeyCodeMap::key. Each also
// maps to an X11 key code and back to the same stored code. The fixed pairs below cover codes
// whose numbers mean different keys on the two sides. The mapping is not always symmetric: stored
// 105 goes out as X 107, while X 191 comes back as 105. Stored 10 and anything past the table
// (0x10000) have no X key.
void TestShortcutModel::keyCodeTables()
{
    QCOMPARE(KeyCodeMap::codes().size(), 48);
    for (auto it = KeyCodeMap::codes().constBegin(); it != KeyCodeMap::codes().constEnd(); ++it) {
        QCOMPARE(KeyCodeMap::key(quint16(it.value())), it.key());
        // Every character key has a physical X key that reads back as itself.
        const auto x11 = KeyCodes::x11FromVk(it.value());
        QVERIFY2(x11, qPrintable(it.key()));
        QCOMPARE(KeyCodes::vkFromX11(*x11), it.value());
    }
    QCOMPARE(KeyCodeMap::key(10), std::nullopt);
    // Codes that mean different keys on the two sides.
    QCOMPARE(KeyCodes::x11FromVk(9), 55u);    // v, while X 9 is Escape
    QCOMPARE(KeyCodes::vkFromX11(9), 53u);    // Escape
    QCOMPARE(KeyCodes::x11FromVk(21), 13u);   // 4
    QCOMPARE(KeyCodes::x11FromVk(49), 65u);   // space
    QCOMPARE(KeyCodes::x11FromVk(83), 87u);   // keypad 1
    QCOMPARE(KeyCodes::x11FromVk(105), 107u); // F13 is grabbed as Print
    QCOMPARE(KeyCodes::vkFromX11(191), 105u);
    QCOMPARE(KeyCodes::x11FromVk(10), std::nullopt); // ISO section key
    QCOMPARE(KeyCodes::x11FromVk(0x10000), std::nullopt);
    QVERIFY(KeyCodes::isFunctionKey(122) && KeyCodes::isFunctionKey(105) && !KeyCodes::isFunctionKey(0));
}

// Members are written in the order key, command, shift, option, control, then keyCode. keyCode is
// left out entirely when there is no code. A quote in the key is escaped. The largest quint32 is
// written as a plain integer.
void TestShortcutModel::shortcutJsonWritesMembersInOrder()
{
    QCOMPARE(CaptureShortcut::defaultArea().toJson().toJson(),
             QByteArray(R"({"key":"4","command":false,"shift":true,"option":false,"control":true,"keyCode":21})"));
    QCOMPARE(shortcut("\"/", "C").toJson().toJson(),
             QByteArray("{\"key\":\"\\\"/\",\"command\":true,\"shift\":false,\"option\":false,\"control\":false}"));
    QCOMPARE(shortcut("a", "", 4294967295u).toJson().toJson(),
             QByteArray(R"({"key":"a","command":false,"shift":false,"option":false,"control":false,"keyCode":4294967295})"));
}

void TestShortcutModel::shortcutJsonReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<CaptureShortcut>("expected");
    const QByteArray base = R"("key":"4","command":false,"shift":true,"option":false,"control":true)";
    QTest::newRow("with code") << "{" + base + R"(,"keyCode":21})" << true << CaptureShortcut::defaultArea();
    QTest::newRow("no code") << "{" + base + "}" << true << shortcut("4", "KS");
    QTest::newRow("null code") << "{" + base + R"(,"keyCode":null})" << true << shortcut("4", "KS");
    QTest::newRow("21.0 is 21") << "{" + base + R"(,"keyCode":21.0})" << true << CaptureShortcut::defaultArea();
    QTest::newRow("largest code") << "{" + base + R"(,"keyCode":4294967295})" << true
                                  << shortcut("4", "KS", 4294967295u);
    QTest::newRow("unknown member ignored") << "{" + base + R"(,"extra":[1]})" << true << shortcut("4", "KS");
    QTest::newRow("escaped slash") << QByteArray(R"({"key":"\/","command":true,"shift":false,"option":false,"control":false})")
                                   << true << shortcut("/", "C");
    QTest::newRow("code -1") << "{" + base + R"(,"keyCode":-1})" << false << CaptureShortcut{};
    QTest::newRow("code 2^32") << "{" + base + R"(,"keyCode":4294967296})" << false << CaptureShortcut{};
    QTest::newRow("code 21.5") << "{" + base + R"(,"keyCode":21.5})" << false << CaptureShortcut{};
    QTest::newRow("code as text") << "{" + base + R"(,"keyCode":"21"})" << false << CaptureShortcut{};
    QTest::newRow("no shift") << QByteArray(R"({"key":"4","command":false,"option":false,"control":true})") << false
                              << CaptureShortcut{};
    QTest::newRow("bool as number") << QByteArray(R"({"key":"4","command":0,"shift":true,"option":false,"control":true})")
                                    << false << CaptureShortcut{};
    QTest::newRow("key null") << QByteArray(R"({"key":null,"command":false,"shift":true,"option":false,"control":true})")
                              << false << CaptureShortcut{};
    QTest::newRow("array") << QByteArray("[1]") << false << CaptureShortcut{};
}

// Each valid shortcut is also written and read again, to check the round trip. An absent code must
// not come back written as null.
void TestShortcutModel::shortcutJsonReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    QFETCH(CaptureShortcut, expected);
    const auto result = CaptureShortcut::fromJson(parse(json));
    QCOMPARE(result.has_value(), valid);
    if (valid) {
        QCOMPARE(*result, expected);
        // Written again, an absent code stays absent (never null).
        QCOMPARE(CaptureShortcut::fromJson(parse(result->toJson().toJson())), expected);
        QVERIFY(!result->toJson().toJson().contains("null"));
    }
}

// Only area, window and fullscreen are required, and a missing or null required member fails the
// snapshot. app, timer, launcher and captureHistory fall back to their defaults when missing or
// null. clipboardHistory is read as the capture history only when captureHistory is missing or
// null. When captureHistory is given, clipboardHistory is never parsed, so a broken one passes. A
// present but invalid optional member, or one of the wrong type, fails the whole snapshot.
void TestShortcutModel::snapshotReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("captureHistoryKey");
    QTest::addColumn<QString>("appKey");
    const QByteArray a = R"({"key":"a","command":true,"shift":false,"option":false,"control":false})";
    const QByteArray b = R"({"key":"b","command":true,"shift":false,"option":false,"control":false})";
    const QByteArray bad = R"({"key":"c","command":true,"option":false,"control":false})";
    const QByteArray required = R"("area":)" + a + R"(,"window":)" + a + R"(,"fullscreen":)" + a;
    QTest::newRow("only the required three") << "{" + required + "}" << true << "v" << "6";
    QTest::newRow("app given") << "{" + required + R"(,"app":)" + b + "}" << true << "v" << "b";
    QTest::newRow("app null is default") << "{" + required + R"(,"app":null})" << true << "v" << "6";
    QTest::newRow("clipboardHistory") << "{" + required + R"(,"clipboardHistory":)" + b + "}" << true << "b" << "6";
    QTest::newRow("captureHistory null, clipboardHistory")
        << "{" + required + R"(,"captureHistory":null,"clipboardHistory":)" + b + "}" << true << "b" << "6";
    QTest::newRow("captureHistory wins") << "{" + required + R"(,"captureHistory":)" + a + R"(,"clipboardHistory":)" + b
                                                + "}"
                                         << true << "a" << "6";
    QTest::newRow("bad clipboardHistory unread") << "{" + required + R"(,"captureHistory":)" + a
                                                        + R"(,"clipboardHistory":)" + bad + "}"
                                                 << true << "a" << "6";
    QTest::newRow("bad clipboardHistory read") << "{" + required + R"(,"clipboardHistory":)" + bad + "}" << false << ""
                                               << "";
    QTest::newRow("no area") << QByteArray(R"({"window":)" + a + R"(,"fullscreen":)" + a + "}") << false << "" << "";
    QTest::newRow("area null") << QByteArray(R"({"area":null,"window":)" + a + R"(,"fullscreen":)" + a + "}") << false
                               << "" << "";
    QTest::newRow("bad optional app") << "{" + required + R"(,"app":)" + bad + "}" << false << "" << "";
    QTest::newRow("app of wrong type") << "{" + required + R"(,"app":"x"})" << false << "" << "";
    QTest::newRow("not an object") << QByteArray("[]") << false << "" << "";
}

// A failed read must also fill in the error text. Successful rows check the capture history and
// app keys chosen above, and that the unlisted timer and launcher are their defaults.
void TestShortcutModel::snapshotReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    QFETCH(QString, captureHistoryKey);
    QFETCH(QString, appKey);
    QString error;
    const auto snapshot = VelmoraxShortcutSnapshot::fromJson(parse(json), &error);
    QCOMPARE(snapshot.has_value(), valid);
    if (!valid) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(snapshot->captureHistory.key, captureHistoryKey);
    QCOMPARE(snapshot->app.key, appKey);
    if (appKey == "6")
        QCOMPARE(snapshot->app, CaptureShortcut::defaultApp());
    QCOMPARE(snapshot->timer, CaptureShortcut::defaultTimer());
    QCOMPARE(snapshot->launcher, CaptureShortcut::defaultLauncher());
}

// Writing always emits all seven members in the order area, app, window, fullscreen, timer,
// launcher, captureHistory, with defaults filled in. A shortcut read from clipboardHistory is
// therefore written back under captureHistory, and the written form reads back to an equal
// snapshot. The six-argument memberwise form gives the default capture history.
void TestShortcutModel::snapshotWritesAllSevenMembers()
{
    const QByteArray a = R"({"key":"a","command":true,"shift":false,"option":false,"control":false})";
    const auto snapshot = VelmoraxShortcutSnapshot::fromJson(
        parse(R"({"area":)" + a + R"(,"window":)" + a + R"(,"fullscreen":)" + a + R"(,"clipboardHistory":)" + a + "}"));
    QVERIFY(snapshot);
    const QByteArray written = snapshot->toJson().toJson();
    QCOMPARE(written,
             R"({"area":)" + a + R"(,"app":{"key":"6","command":false,"shift":true,"option":false,"control":true,"keyCode":22})"
                 + R"(,"window":)" + a + R"(,"fullscreen":)" + a
                 + R"(,"timer":{"key":"7","command":false,"shift":true,"option":false,"control":true,"keyCode":26})"
                 + R"(,"launcher":{"key":" ","command":false,"shift":true,"option":false,"control":true,"keyCode":49})"
                 + R"(,"captureHistory":)" + a + "}");
    QCOMPARE(VelmoraxShortcutSnapshot::fromJson(parse(written)), snapshot);
    // The memberwise form defaults the capture history.
    const VelmoraxShortcutSnapshot memberwise{CaptureShortcut::defaultArea(), CaptureShortcut::defaultApp(),
                                              CaptureShortcut::defaultWindow(), CaptureShortcut::defaultFullScreen(),
                                              CaptureShortcut::defaultTimer(), CaptureShortcut::defaultLauncher()};
    QCOMPARE(memberwise.captureHistory, CaptureShortcut::defaultCaptureHistory());
}

QTEST_MAIN(TestShortcutModel)
#include "tst_shortcutmodel.moc"
