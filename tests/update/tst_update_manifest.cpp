/*
 * Checks VelmoraxUpdateManifest::decode, which turns JSON bytes into a manifest that is tested for
 * presence and then read through "->". Three tests pin down what a good manifest yields: every
 * field filled, only the required keys, and optional keys set to null. A data-driven table then
 * feeds single-fault variants of one minimal manifest and expects each to be refused. Taken
 * together, the tests fix which keys are required, which types each key must have, and which URL
 * values count as usable.
 */
#include "update/VelmoraxUpdateManifest.h"

#include <QTest>

class TestUpdateManifest : public QObject
{
    Q_OBJECT

private slots:
    void decodesEveryField();
    void decodesOnlyTheRequiredKeys();
    void optionalNullReadsAsAbsent();
    void refusesBrokenManifests_data();
    void refusesBrokenManifests();
};

void TestUpdateManifest::decodesEveryField()
{
    // Every key is present, plus "channel", which no field is compared against, so decode must
    // accept a key it does not map.
    const QByteArray json = R"json({
        "version": "1.2.0", "display_version": "1.2 (Spring)", "build": 7,
        "minimum_system_version": "12", "released_at": "2025-01-01T00:00:00Z",
        "download_url": "https://velmorax.app/downloads/Velmorax-1.2.0-7.tar.gz",
        "homepage_url": "https://velmorax.app/releases/1.2.0",
        "package_size_bytes": 48211533,
        "sha256": "3F2A000000000000000000000000000000000000000000000000000000000001",
        "release_notes": ["Faster captures", "New wallpapers"],
        "channel": "production"
    })json";
    const auto manifest = VelmoraxUpdateManifest::decode(json);
    QVERIFY(manifest);
    QCOMPARE(manifest->version, QStringLiteral("1.2.0"));
    // Optional keys surface as std::optional members. version, build, minimumSystemVersion,
    // releasedAt, downloadURL and releaseNotes are plain values.
    QCOMPARE(manifest->displayVersion, std::optional<QString>(QStringLiteral("1.2 (Spring)")));
    QCOMPARE(manifest->build, 7);
    QCOMPARE(manifest->minimumSystemVersion, QStringLiteral("12"));
    QCOMPARE(manifest->releasedAt, QStringLiteral("2025-01-01T00:00:00Z"));
    QCOMPARE(manifest->downloadURL, QUrl(QStringLiteral("https://velmorax.app/downloads/Velmorax-1.2.0-7.tar.gz")));
    QCOMPARE(manifest->homepageURL, std::optional<QUrl>(QUrl(QStringLiteral("https://velmorax.app/releases/1.2.0"))));
    QCOMPARE(manifest->packageSizeBytes, std::optional<qint64>(48211533));
    // Carried as written: the installer lower-cases it when comparing.
    QCOMPARE(manifest->sha256->left(4), QStringLiteral("3F2A"));
    QCOMPARE(manifest->releaseNotes, QStringList({"Faster captures", "New wallpapers"}));
}

void TestUpdateManifest::decodesOnlyTheRequiredKeys()
{
    // The required set is version, build, minimum_system_version, released_at, download_url and
    // release_notes. A build of 0, an empty notes array and a loopback http URL with a port are
    // all accepted.
    const auto manifest = VelmoraxUpdateManifest::decode(R"({"version":"1.2.0","build":0,
        "minimum_system_version":"1.0","released_at":"soon",
        "download_url":"http://127.0.0.1:8080/Velmorax-update-0.tar.gz","release_notes":[]})");
    QVERIFY(manifest);
    QCOMPARE(manifest->build, 0);
    QVERIFY(!manifest->displayVersion);
    QVERIFY(!manifest->homepageURL);
    QVERIFY(!manifest->packageSizeBytes);
    QVERIFY(!manifest->sha256);
    QVERIFY(manifest->releaseNotes.isEmpty());
    // "released_at" is carried as text, never parsed as a date.
    QCOMPARE(manifest->releasedAt, QStringLiteral("soon"));
}

void TestUpdateManifest::optionalNullReadsAsAbsent()
{
    // An explicit null on an optional key reads the same as leaving it out. The table below shows
    // that null on a required key is refused.
    const auto manifest = VelmoraxUpdateManifest::decode(R"({"version":"1.2.0","build":7,
        "minimum_system_version":"1.0","released_at":"2025-01-01T00:00:00Z",
        "download_url":"https://velmorax.app/a.tar.gz","release_notes":[],
        "display_version":null,"homepage_url":null,"package_size_bytes":null,"sha256":null})");
    QVERIFY(manifest);
    QVERIFY(!manifest->displayVersion);
    QVERIFY(!manifest->homepageURL);
    QVERIFY(!manifest->packageSizeBytes);
    QVERIFY(!manifest->sha256);
}

void TestUpdateManifest::refusesBrokenManifests_data()
{
    QTest::addColumn<QByteArray>("json");
    // Every row is a valid manifest with one thing wrong.
    const QByteArray base = R"({"version":"1.2.0","build":7,"minimum_system_version":"1.0",)"
                            R"("released_at":"2025-01-01T00:00:00Z",)"
                            R"("download_url":"https://velmorax.app/a.tar.gz","release_notes":[]})";
    // The assert catches a row whose search text is missing from base. Without it the row would
    // silently test the valid base and fail for the wrong reason. replace changes every match.
    auto with = [&base](const char *from, const char *to) {
        QByteArray json = base;
        Q_ASSERT(json.contains(from));
        return json.replace(from, to);
    };
    QTest::newRow("not JSON") << QByteArray("<html>Not found</html>");
    QTest::newRow("an array") << QByteArray("[]");
    // release_notes is the last key, so its leading comma goes with it and the JSON stays well
    // formed. The "no ..." rows below drop the trailing comma for the same reason.
    QTest::newRow("no release notes") << with(R"(,"release_notes":[])", "");
    QTest::newRow("release notes null") << with(R"("release_notes":[])", R"("release_notes":null)");
    QTest::newRow("a release note that is a number") << with(R"("release_notes":[])", R"("release_notes":["ok",3])");
    QTest::newRow("build as a string") << with(R"("build":7)", R"("build":"7")");
    QTest::newRow("build with a fraction") << with(R"("build":7)", R"("build":7.5)");
    QTest::newRow("no build") << with(R"("build":7,)", "");
    QTest::newRow("build null") << with(R"("build":7)", R"("build":null)");
    QTest::newRow("build as a boolean") << with(R"("build":7)", R"("build":true)");
    // The value is 2^63, one past the largest qint64, and it must be refused rather than wrapped
    // or rounded.
    QTest::newRow("build beyond 64 bits") << with(R"("build":7)", R"("build":9223372036854775808)");
    QTest::newRow("no download URL") << with(R"("download_url":"https://velmorax.app/a.tar.gz",)", "");
    QTest::newRow("download URL as an object") << with(R"("https://velmorax.app/a.tar.gz")", R"({"href":"https://velmorax.app/a.tar.gz"})");
    QTest::newRow("release notes as text") << with(R"("release_notes":[])", R"("release_notes":"Faster captures")");
    QTest::newRow("minimum system version null") << with(R"("minimum_system_version":"1.0")", R"("minimum_system_version":null)");
    QTest::newRow("release date as a number") << with(R"("released_at":"2025-01-01T00:00:00Z")", R"("released_at":20250101)");
    QTest::newRow("no version") << with(R"("version":"1.2.0",)", "");
    QTest::newRow("version null") << with(R"("version":"1.2.0")", R"("version":null)");
    QTest::newRow("version as a number") << with(R"("version":"1.2.0")", R"("version":1.2)");
    QTest::newRow("no minimum system version") << with(R"("minimum_system_version":"1.0",)", "");
    QTest::newRow("no release date") << with(R"("released_at":"2025-01-01T00:00:00Z",)", "");
    // These three rows edit the text inside the quotes, so the value stays a JSON string: an
    // unclosed IPv6 bracket, an empty string, and text with no scheme are each refused as a
    // download URL.
    QTest::newRow("download URL that does not parse") << with("https://velmorax.app/a.tar.gz", "http://[::1");
    QTest::newRow("download URL empty") << with("https://velmorax.app/a.tar.gz", "");
    QTest::newRow("download URL without a scheme") << with("https://velmorax.app/a.tar.gz", "not a url");
    // Optional keys are appended after release_notes. When present with the wrong type or an
    // unparsable value they are refused, unlike null.
    QTest::newRow("homepage URL that does not parse") << with(R"("release_notes":[])", R"("release_notes":[],"homepage_url":"http://[::1")");
    QTest::newRow("display version as a number") << with(R"("release_notes":[])", R"("release_notes":[],"display_version":2)");
    QTest::newRow("digest as a number") << with(R"("release_notes":[])", R"("release_notes":[],"sha256":12)");
    QTest::newRow("package size as text") << with(R"("release_notes":[])", R"("release_notes":[],"package_size_bytes":"12 MB")");
}

void TestUpdateManifest::refusesBrokenManifests()
{
    QFETCH(QByteArray, json);
    QVERIFY(!VelmoraxUpdateManifest::decode(json));
}

// Generates main() with a QCoreApplication and no GUI, which the platform tests also rely on for
// event loops.
QTEST_GUILESS_MAIN(TestUpdateManifest)
#include "tst_update_manifest.moc"
