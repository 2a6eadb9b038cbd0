/*
 * Checks the account record types against their JSON forms: the auth session, a cloud preset row,
 * shortcut-to-preset assignments and user preferences. Each test builds or parses a record, writes
 * it back through toJson and reads the result again, so reading and writing are held to the same
 * members and the same refusals. Data-driven tests pair an input with whether it may be read, and
 * every failed read must leave a non-empty error text. The tests share nothing but the JSON
 * fixtures in the anonymous namespace.
 */
#include "account/VelmoraxAuthSession.h"
#include "account/VelmoraxCloudPreset.h"
#include "account/VelmoraxShortcutPresetAssignments.h"
#include "account/VelmoraxUserPreferences.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

namespace {

// Invalid JSON or a top-level array gives an empty object rather than an error, so a test that
// feeds bad text through parse sees a read that fails on missing members, not a parse failure.
QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Serialises the ordered object to bytes and parses them back, so tests compare plain QJsonObject
// members whatever order the writer chose.
QJsonObject roundTrip(const StrictJson::OrderedJsonObject &object)
{
    return QJsonDocument::fromJson(object.toJson()).object();
}

// A complete settings object, as a preset row must carry it. presetRows expects pixelationScale 18
// and alignmentKey center to be read back. The line break after the comma before overlayAutoClose
// is part of the raw literal, which lets one test row cut exactly that member out.
const QByteArray editorDefaults = R"({"selectedPresetName":"None","padding":0,"inset":0,"shadow":0,"cornerRadius":0,
"imageCornerRadius":0,"pixelationScale":18,"blurRadius":9,"annotationStroke":5,"spotlightDim":56,"fillOpacity":24,
"textScale":48,"autoBalance":true,"showCursor":true,"showClicks":true,"showKeystrokes":true,"hideDesktopClutter":true,
"clickSize":32,"exportFormat":"PNG","ratio":"Auto","alignmentKey":"center","quickOverlayPosition":"Bottom Right",
"overlayAutoClose":8})";

// Settings come last and extra is appended unchanged before the closing brace, so extra must start
// with a comma, as every caller's does. An empty extra gives a row without is_favorite, and
// passing "null" as settings gives a null settings member.
QByteArray presetRow(const QByteArray &extra, const QByteArray &settings = editorDefaults)
{
    return R"({"id":"p1","user_id":"u1","name":"Look","settings":)" + settings + extra + "}";
}

// Holds only the area, window and fullscreen shortcuts; the preferences tests expect every other
// shortcut to be filled from defaults.
const QByteArray snapshotJson = R"({"area":{"key":"4","command":false,"shift":true,"option":false,"control":true,"keyCode":21},
"window":{"key":"5","command":false,"shift":true,"option":false,"control":true},
"fullscreen":{"key":"3","command":false,"shift":true,"option":false,"control":true}})";

} // namespace

class TestAccountRecords : public QObject
{
    Q_OBJECT

private slots:
    void sessionExpiry_data();
    void sessionExpiry();
    void sessionStoresSecondsSince2001();
    void sessionOmitsAbsentMembers();
    void sessionReading_data();
    void sessionReading();
    void presetRows_data();
    void presetRows();
    void assignmentsIgnoreOverlayTargets();
    void preferencesKeepAbsentAndEmptyAssignmentsApart();
    void preferencesFailOnBadValues_data();
    void preferencesFailOnBadValues();
};

// Each row gives how far ahead of a fixed now the expiry lies, or none at all. An expiry 45 s
// ahead already counts as expired while 46 s ahead does not, one an hour back is expired, and a
// session with no expiry never is.
void TestAccountRecords::sessionExpiry_data()
{
    QTest::addColumn<std::optional<qint64>>("secondsFromNow");
    QTest::addColumn<bool>("expired");
    QTest::newRow("no expiry") << std::optional<qint64>() << false;
    QTest::newRow("45 s ahead") << std::optional<qint64>(45) << true;
    QTest::newRow("46 s ahead") << std::optional<qint64>(46) << false;
    QTest::newRow("in the past") << std::optional<qint64>(-3600) << true;
}

void TestAccountRecords::sessionExpiry()
{
    QFETCH(std::optional<qint64>, secondsFromNow);
    QFETCH(bool, expired);
    // A fixed UTC instant makes the outcome independent of when and where the test runs; the
    // expiry is set relative to it and the same instant is passed to isExpired.
    const QDateTime now(QDate(2025, 6, 1), QTime(12, 0), QTimeZone::utc());
    VelmoraxAuthSession session{"at", "rt", std::nullopt, {"u1", "a@b.c"}};
    if (secondsFromNow)
        session.expiresAt = now.addSecs(*secondsFromNow);
    QCOMPARE(session.isExpired(now), expired);
}

void TestAccountRecords::sessionStoresSecondsSince2001()
{
    // Worked number: 2025-01-01T00:00Z is 1735689600 s after the Unix epoch; less 978307200 that
    // is 757382400, the value the written expires_at must hold, counted from the start of 2001 as
    // the test name says.
    const QDateTime expiry(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc());
    const VelmoraxAuthSession session{"at", "rt", expiry, {"u1", "a@b.c"}};
    const QJsonObject json = roundTrip(session.toJson());
    QCOMPARE(json.value("expires_at").toDouble(), 757382400.0);
    QCOMPARE(json.value("expires_at").toDouble(), double(expiry.toSecsSinceEpoch() - 978307200));

    // Reading back the bytes that toJson writes must give an equal session, so every member
    // written is also read.
    const auto read = VelmoraxAuthSession::fromJson(session.toJson().toJson());
    QVERIFY(read);
    QCOMPARE(*read, session);

    // Fractions of a second survive.
    const auto fractional = VelmoraxAuthSession::fromJson(
        QByteArray(R"({"access_token":"a","expires_at":757382400.25,"user":{"id":"u"}})"));
    QVERIFY(fractional);
    // 757382400.25 carries a quarter second; its milliseconds modulo 1000 must be 250, so the
    // reader keeps the fraction instead of cutting to whole seconds.
    QCOMPARE(fractional->expiresAt->toMSecsSinceEpoch() % 1000, 250);
}

void TestAccountRecords::sessionOmitsAbsentMembers()
{
    // With no refresh token, expiry or e-mail, the text holds only the two required members,
    // compared byte for byte, so absent optional members are left out rather than written as null.
    const VelmoraxAuthSession session{"at", std::nullopt, std::nullopt, {"u1", std::nullopt}};
    QCOMPARE(session.toJson().toJson(), QByteArray(R"({"access_token":"at","user":{"id":"u1"}})"));
}

void TestAccountRecords::sessionReading_data()
{
    // Extra members of user are tolerated and a null refresh token reads as absent, while a
    // missing user, a null access token, a member of the wrong JSON type or text that is not JSON
    // fails the whole read. An expiry of 1e300 still reads.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("readable");
    QTest::newRow("no expiry") << QByteArray(R"({"access_token":"a","user":{"id":"u"}})") << true;
    QTest::newRow("extra user members") << QByteArray(R"({"access_token":"a","user":{"id":"u","role":"x","aud":1}})") << true;
    QTest::newRow("null refresh token") << QByteArray(R"({"access_token":"a","refresh_token":null,"user":{"id":"u"}})") << true;
    QTest::newRow("no user") << QByteArray(R"({"access_token":"a"})") << false;
    QTest::newRow("null access token") << QByteArray(R"({"access_token":null,"user":{"id":"u"}})") << false;
    QTest::newRow("numeric refresh token") << QByteArray(R"({"access_token":"a","refresh_token":5,"user":{"id":"u"}})") << false;
    QTest::newRow("text expiry") << QByteArray(R"({"access_token":"a","expires_at":"soon","user":{"id":"u"}})") << false;
    QTest::newRow("numeric e-mail") << QByteArray(R"({"access_token":"a","user":{"id":"u","email":7}})") << false;
    QTest::newRow("not json") << QByteArray("session") << false;
    QTest::newRow("absurd expiry") << QByteArray(R"({"access_token":"a","expires_at":1e300,"user":{"id":"u"}})") << true;
}

void TestAccountRecords::sessionReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, readable);
    QString error;
    // The error text is filled exactly when reading fails. A session read without expires_at must
    // also report not expired when isExpired is called with no argument.
    const auto session = VelmoraxAuthSession::fromJson(json, &error);
    QCOMPARE(session.has_value(), readable);
    QCOMPARE(error.isEmpty(), readable);
    if (session && !json.contains("expires_at"))
        QVERIFY(!session->isExpired());
}

void TestAccountRecords::presetRows_data()
{
    // Time stamps may be missing or null and unknown columns such as sort are ignored. is_favorite
    // is required, settings must be an object holding every editor member (dropping only
    // overlayAutoClose fails the row), and a time stamp must be a string, not a number.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("readable");
    QTest::newRow("complete") << presetRow(R"(,"is_favorite":false,"last_used_at":"2025-01-01T00:00:00Z","created_at":"c","updated_at":"u")") << true;
    QTest::newRow("no time stamps") << presetRow(R"(,"is_favorite":true)") << true;
    QTest::newRow("null time stamps, extra column") << presetRow(R"(,"is_favorite":true,"last_used_at":null,"sort":3)") << true;
    QTest::newRow("no is_favorite") << presetRow("") << false;
    QTest::newRow("null settings") << presetRow(R"(,"is_favorite":true)", "null") << false;
    QTest::newRow("settings without overlayAutoClose")
        << presetRow(R"(,"is_favorite":true)", QByteArray(editorDefaults).replace(",\n\"overlayAutoClose\":8", "")) << false;
    QTest::newRow("numeric time stamp") << presetRow(R"(,"is_favorite":true,"created_at":5)") << false;
}

void TestAccountRecords::presetRows()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, readable);
    QString error;
    const auto preset = VelmoraxCloudPreset::fromJson(parse(json), &error);
    QCOMPARE(preset.has_value(), readable);
    if (!preset) {
        QVERIFY(!error.isEmpty());
        return;
    }
    // Both values come from editorDefaults, so the settings are parsed member by member rather
    // than left at defaults.
    QCOMPARE(preset->settings.pixelationScale, 18.0);
    QCOMPARE(preset->settings.alignmentKey, QString("center"));
    // Written back: the same members, absent ones left out.
    const QJsonObject written = roundTrip(preset->toJson());
    // last_used_at is written only when the row held it as a string; a null or missing one stays
    // out. sort was never a preset member, so it is not written, and reading the written object
    // must give an equal preset.
    QCOMPARE(written.contains("last_used_at"), json.contains(R"("last_used_at":")"));
    QVERIFY(!written.contains("sort"));
    QCOMPARE(*VelmoraxCloudPreset::fromJson(written), *preset);
}

void TestAccountRecords::assignmentsIgnoreOverlayTargets()
{
    VelmoraxShortcutPresetAssignments assignments;
    // Assignments for launcher and captureHistory are dropped: presetID reports none for them and
    // the written object stays empty. A timer assignment is kept and written under the key
    // "timer".
    assignments.setPresetID(QString("p1"), ScreenshotShortcutTarget::launcher);
    assignments.setPresetID(QString("p2"), ScreenshotShortcutTarget::captureHistory);
    QVERIFY(!assignments.presetID(ScreenshotShortcutTarget::launcher));
    QVERIFY(!assignments.presetID(ScreenshotShortcutTarget::captureHistory));
    QCOMPARE(assignments.toJson().toJson(), QByteArray("{}"));

    assignments.setPresetID(QString("p3"), ScreenshotShortcutTarget::timer);
    QCOMPARE(assignments.presetID(ScreenshotShortcutTarget::timer), std::optional<QString>("p3"));
    QCOMPARE(assignments.toJson().toJson(), QByteArray(R"({"timer":"p3"})"));
    // Clearing with nullopt removes the entry, so the assignments compare equal to a
    // default-constructed one again.
    assignments.setPresetID(std::nullopt, ScreenshotShortcutTarget::timer);
    QCOMPARE(assignments, VelmoraxShortcutPresetAssignments());
}

void TestAccountRecords::preferencesKeepAbsentAndEmptyAssignmentsApart()
{
    // With only shortcuts present, both preset members must read as absent rather than empty.
    // Shortcuts missing from snapshotJson, app among them, take their defaults, which is why the
    // written shortcuts object has seven members though only three were read.
    QJsonObject object = parse("{\"shortcuts\":" + snapshotJson + "}");
    const auto without = VelmoraxUserPreferences::fromJson(object);
    QVERIFY(without);
    QVERIFY(!without->shortcutPresetIDs);
    QVERIFY(!without->defaultPresetID);
    QCOMPARE(without->shortcuts.app, CaptureShortcut::defaultApp());
    const QJsonObject written = roundTrip(without->toJson());
    QCOMPARE(written.keys(), QStringList{"shortcuts"});
    QCOMPARE(written.value("shortcuts").toObject().size(), 7);

    // An empty assignments object is kept as present but empty: it makes the preferences unequal
    // to the absent case and is written back as an empty object instead of being dropped.
    object.insert("shortcut_preset_ids", QJsonObject());
    object.insert("default_preset_id", "p1");
    const auto with = VelmoraxUserPreferences::fromJson(object);
    QVERIFY(with);
    QCOMPARE(with->shortcutPresetIDs, std::optional(VelmoraxShortcutPresetAssignments()));
    QVERIFY(!(*with == *without));
    const QJsonObject rewritten = roundTrip(with->toJson());
    QCOMPARE(rewritten.value("shortcut_preset_ids").toObject(), QJsonObject());
    QCOMPARE(rewritten.value("default_preset_id").toString(), QString("p1"));
}

void TestAccountRecords::preferencesFailOnBadValues_data()
{
    // Every row must fail: shortcuts are required and need an area, default_preset_id must be a
    // string, and shortcut_preset_ids must be an object whose values are strings.
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("no shortcuts") << QByteArray(R"({"default_preset_id":"p1"})");
    QTest::newRow("shortcuts without area") << QByteArray(R"({"shortcuts":{"window":{}}})");
    QTest::newRow("numeric default") << QByteArray("{\"shortcuts\":" + snapshotJson + ",\"default_preset_id\":3}");
    QTest::newRow("assignment not a string")
        << QByteArray("{\"shortcuts\":" + snapshotJson + ",\"shortcut_preset_ids\":{\"area\":true}}");
    QTest::newRow("assignments not an object")
        << QByteArray("{\"shortcuts\":" + snapshotJson + ",\"shortcut_preset_ids\":[]}");
}

void TestAccountRecords::preferencesFailOnBadValues()
{
    QFETCH(QByteArray, json);
    QString error;
    QVERIFY(!VelmoraxUserPreferences::fromJson(parse(json), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestAccountRecords)
#include "tst_accountrecords.moc"
