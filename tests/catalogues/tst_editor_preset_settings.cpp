/*
 * Tests how EditorPresetSettings records are written to and read from JSON. initialRecord and
 * initialBytes form a fixed pair: the record must write exactly those bytes, so key order and
 * number spelling are pinned down. The other tests start from that pair, change a field or a JSON
 * member, and check toJson, fromJson, the error text and operator==. Writing gives an empty
 * optional when any number is not finite. Reading fails on a missing, null or mistyped required
 * key and names that key in the error, while a null optional key reads as absent and unknown keys
 * are dropped.
 */
#include "model/EditorPresetSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// The record the editor makes from its initial settings.
EditorPresetSettings initialRecord()
{
    // Fields left unset here must still write as initialBytes shows them: the five geometry
    // numbers as 0, and both optional strings left out entirely.
    EditorPresetSettings s;
    s.selectedPresetName = QStringLiteral("None");
    s.pixelationScale = 18;
    s.blurRadius = 9;
    s.annotationStroke = 5;
    s.spotlightDim = 56;
    s.fillOpacity = 24;
    s.textScale = 48;
    // The chained assignment sets all five flags to true.
    s.autoBalance = s.showCursor = s.showClicks = s.showKeystrokes = s.hideDesktopClutter = true;
    s.clickSize = 32;
    s.exportFormat = QStringLiteral("PNG");
    s.ratio = QStringLiteral("Auto");
    s.alignmentKey = QStringLiteral("center");
    s.quickOverlayPosition = QStringLiteral("Bottom Right");
    s.overlayAutoClose = 8;
    return s;
}

// The expected output, byte for byte: compact, keys in field order, and whole numbers with no
// fraction (18, not 18.0). Adjacent raw literals join into one string.
const QByteArray initialBytes =
    R"({"selectedPresetName":"None","padding":0,"inset":0,"shadow":0,"cornerRadius":0,)"
    R"("imageCornerRadius":0,"pixelationScale":18,"blurRadius":9,"annotationStroke":5,)"
    R"("spotlightDim":56,"fillOpacity":24,"textScale":48,"autoBalance":true,"showCursor":true,)"
    R"("showClicks":true,"showKeystrokes":true,"hideDesktopClutter":true,"clickSize":32,)"
    R"("exportFormat":"PNG","ratio":"Auto","alignmentKey":"center",)"
    R"("quickOverlayPosition":"Bottom Right","overlayAutoClose":8})";

// QJsonObject keeps its keys sorted, so records read from this object arrive in sorted rather than
// field order.
QJsonObject initialObject()
{
    return QJsonDocument::fromJson(initialBytes).object();
}

} // namespace

class TestEditorPresetSettings : public QObject
{
    Q_OBJECT

private slots:
    void initialRecordWritesEveryRequiredKeyInFieldOrder()
    {
        // toJson returns an empty optional when encoding fails, so the QVERIFY has to pass before
        // the value is read.
        const std::optional<QByteArray> bytes = initialRecord().toJson();
        QVERIFY(bytes);
        QCOMPARE(*bytes, initialBytes);
    }

    // The two optional keys, once present, sit right after selectedPresetName and before padding,
    // and a fractional number such as 42.5 keeps its fraction.
    void optionalKeysAreWrittenInTheirPlaceWhenPresent()
    {
        EditorPresetSettings s = initialRecord();
        s.selectedWallpaperID = QStringLiteral("warm-haze");
        s.customBackgroundImagePath = QStringLiteral("/home/me/Pictures/Beach Day.jpeg");
        s.padding = 42.5;
        // value() throws if encoding failed; every number here is finite.
        const QByteArray bytes = s.toJson().value();
        QVERIFY(bytes.startsWith(R"({"selectedPresetName":"None","selectedWallpaperID":"warm-haze",)"
                                 R"("customBackgroundImagePath":"/home/me/Pictures/Beach Day.jpeg","padding":42.5,)"));
    }

    // All four combinations of the two optional strings being present or absent.
    void roundTrip_data()
    {
        QTest::addColumn<bool>("withWallpaper");
        QTest::addColumn<bool>("withPath");
        QTest::newRow("neither optional") << false << false;
        QTest::newRow("wallpaper only") << true << false;
        QTest::newRow("path only") << false << true;
        QTest::newRow("both") << true << true;
    }

    void roundTrip()
    {
        QFETCH(bool, withWallpaper);
        QFETCH(bool, withPath);
        EditorPresetSettings s = initialRecord();
        s.selectedPresetName = QStringLiteral("Prism Air");
        if (withWallpaper)
            s.selectedWallpaperID = QStringLiteral("soft-spectrum");
        if (withPath)
            s.customBackgroundImagePath = QString(); // present, even though empty
        // In double arithmetic 0.1 + 0.2 is 0.30000000000000004, and operator== compares exactly.
        // The round trip therefore holds only if enough digits are written; 1e-7 also exercises
        // very small values.
        s.padding = 0.1 + 0.2;
        s.shadow = -3.75;
        s.clickSize = 1e-7;
        s.showClicks = false;
        s.ratio = QStringLiteral("16:9");

        QString error;
        // Encodes, then parses the bytes back; on failure, error holds the reason.
        const std::optional<EditorPresetSettings> back = EditorPresetSettings::fromJson(s.toJson().value(), &error);
        QVERIFY2(back, qPrintable(error));
        // Every field is compared, so a single lost digit or flag fails here.
        QCOMPARE(*back == s, true);
        QCOMPARE(back->customBackgroundImagePath.has_value(), withPath);
    }

    void readingFails_data()
    {
        QTest::addColumn<QString>("key");
        // Rows holding Undefined remove the key; every other value replaces the key's value.
        QTest::addColumn<QJsonValue>("value"); // Undefined = remove the key
        QTest::newRow("missing number") << "overlayAutoClose" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("missing string") << "selectedPresetName" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("missing bool") << "hideDesktopClutter" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null number") << "clickSize" << QJsonValue(QJsonValue::Null);
        QTest::newRow("null string") << "alignmentKey" << QJsonValue(QJsonValue::Null);
        QTest::newRow("number as text") << "padding" << QJsonValue(QStringLiteral("0"));
        QTest::newRow("bool as number") << "autoBalance" << QJsonValue(1);
        QTest::newRow("bool as text") << "showCursor" << QJsonValue(QStringLiteral("true"));
        QTest::newRow("string as number") << "exportFormat" << QJsonValue(0);
        QTest::newRow("string as object") << "ratio" << QJsonValue(QJsonObject{{"w", 16}});
        // Optional keys may be null (see readingSucceeds), but any other type besides a string is
        // rejected.
        QTest::newRow("mistyped optional") << "selectedWallpaperID" << QJsonValue(7);
        QTest::newRow("optional as array") << "customBackgroundImagePath" << QJsonValue(QJsonArray{"/a"});
    }

    void readingFails()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject object = initialObject();
        // insert overwrites the member that initialObject already holds.
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        QString error;
        QVERIFY(!EditorPresetSettings::fromJson(object, &error));
        // The error message must name the offending key.
        QVERIFY2(error.contains(key), qPrintable(error));
    }

    void readingSucceeds_data()
    {
        // A JSON object whose members overwrite or add to the initial object before reading.
        QTest::addColumn<QByteArray>("edit"); // members merged into the initial object
        QTest::addColumn<QByteArray>("writtenBack");
        QTest::newRow("null wallpaper id is absent")
            << QByteArray(R"({"selectedWallpaperID":null})") << initialBytes;
        QTest::newRow("null path is absent")
            << QByteArray(R"({"customBackgroundImagePath":null})") << initialBytes;
        // Unknown keys, even ones holding null, are read past and do not come back out of toJson.
        QTest::newRow("extra keys are ignored and not written back")
            << QByteArray(R"({"deviceFrame":"macbook","id":3,"extra":null})") << initialBytes;
        // 18.0 and 18 parse to the same double, so they write back as 18.
        QTest::newRow("whole numbers with a fraction")
            << QByteArray(R"({"pixelationScale":18.0,"overlayAutoClose":8.0})") << initialBytes;
        // The format string is stored as given, not normalised.
        QTest::newRow("lower-case format kept as it is")
            << QByteArray(R"({"exportFormat":"png"})")
            << QByteArray(initialBytes).replace(R"("exportFormat":"PNG")", R"("exportFormat":"png")");
    }

    void readingSucceeds()
    {
        QFETCH(QByteArray, edit);
        QFETCH(QByteArray, writtenBack);
        QJsonObject object = initialObject();
        const QJsonObject changes = QJsonDocument::fromJson(edit).object();
        for (auto it = changes.begin(); it != changes.end(); ++it)
            object.insert(it.key(), it.value());
        QString error;
        const std::optional<EditorPresetSettings> record = EditorPresetSettings::fromJson(object, &error);
        QVERIFY2(record, qPrintable(error));
        // Comparing the rewritten bytes checks both the values read and that nothing extra was
        // kept.
        QCOMPARE(record->toJson().value(), writtenBack);
    }

    void notAnObjectFails_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Valid JSON that is not an object, JSON missing its closing brace, and no bytes at all.
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("truncated") << initialBytes.left(initialBytes.size() - 1);
        QTest::newRow("empty") << QByteArray();
    }

    void notAnObjectFails()
    {
        QFETCH(QByteArray, bytes);
        // The error pointer is omitted here; only failure is checked.
        QVERIFY(!EditorPresetSettings::fromJson(bytes));
    }

    void nonFiniteNumberFailsToEncode_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("nan padding") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("inf padding") << std::numeric_limits<double>::infinity();
        QTest::newRow("-inf padding") << -std::numeric_limits<double>::infinity();
    }

    void nonFiniteNumberFailsToEncode()
    {
        QFETCH(double, value);
        EditorPresetSettings s = initialRecord();
        s.padding = value;
        QVERIFY(!s.toJson());
        // toOrderedJson reports the same failure through isValid.
        QVERIFY(!s.toOrderedJson().isValid());

        // overlayAutoClose is the last key written, so a bad number is caught at the end of the
        // record as well as near its start.
        EditorPresetSettings last = initialRecord();
        last.overlayAutoClose = value;
        QVERIFY(!last.toJson());
    }

    void equalityComparesEveryField()
    {
        const EditorPresetSettings a = initialRecord();
        EditorPresetSettings b = a;
        QVERIFY(a == b);
        // 8.5 against 8 shows that numbers are compared exactly.
        b.overlayAutoClose = 8.5;
        QVERIFY(!(a == b));
        b = a;
        b.selectedWallpaperID = QString();
        QVERIFY(!(a == b)); // present-but-empty differs from absent
        b = a;
        b.hideDesktopClutter = false;
        QVERIFY(!(a == b));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestEditorPresetSettings)
#include "tst_editor_preset_settings.moc"
