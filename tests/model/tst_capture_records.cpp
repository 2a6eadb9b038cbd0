/*
 * Checks the model's closed choices and small records with Qt Test slots. It covers raw-value
 * parsing for capture modes, export formats and device frame styles, together with their case
 * order and symbols. It also covers the device frame artwork table and how its screen rectangle
 * and corner radius scale to a target size, alignment storage keys, fresh ids on capture records
 * and the default of the privacy setting. The _data slots hold the expected values, and each
 * matching slot fetches one row and compares. rawValueParsing chooses which enum to parse from the
 * row's type string, so one table covers all three choices.
 */
#include "model/Alignment.h"
#include "model/CaptureItem.h"
#include "model/CaptureMode.h"
#include "model/ClipboardHistoryItem.h"
#include "model/DeviceFrameStyle.h"
#include "model/ExportFormat.h"
#include "model/QuickCapturePreviewItem.h"
#include "model/VelmoraxPrivacySettings.h"

#include "support/TestSupport.h"

#include <QtTest>

#include <cmath>

class CaptureRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void rawValueParsing_data();
    void rawValueParsing();
    void casesInOrder();
    void artworkTable_data();
    void artworkTable();
    void artworkGeometry_data();
    void artworkGeometry();
    void alignmentKeys_data();
    void alignmentKeys();
    void recordsTakeFreshIds();
    void privacyDefault();
};

// One table for every closed choice: the text, the choice it belongs to, and
// the case expected (-1: nothing).
void CaptureRecordsTest::rawValueParsing_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("Record") << "CaptureMode" << "Record" << int(CaptureMode::recording);
    // Only the label parses: Recording, a label in other capitals or one with a leading space
    // gives no case.
    QTest::newRow("Recording") << "CaptureMode" << "Recording" << -1;
    QTest::newRow("Full Screen") << "CaptureMode" << "Full Screen" << int(CaptureMode::fullscreen);
    QTest::newRow("full screen") << "CaptureMode" << "full screen" << -1;
    QTest::newRow("FULL SCREEN") << "CaptureMode" << "FULL SCREEN" << -1;
    QTest::newRow("OCR") << "CaptureMode" << "OCR" << int(CaptureMode::ocr);
    QTest::newRow("Area padded") << "CaptureMode" << " Area" << -1;
    QTest::newRow("PNG") << "ExportFormat" << "PNG" << int(ExportFormat::png);
    QTest::newRow("png") << "ExportFormat" << "png" << -1;
    QTest::newRow("JPEG") << "ExportFormat" << "JPEG" << int(ExportFormat::jpeg);
    QTest::newRow("jpeg") << "ExportFormat" << "jpeg" << -1;
    QTest::newRow("Velmorax") << "ExportFormat" << "Velmorax" << int(ExportFormat::velmorax);
    QTest::newRow("MP4") << "ExportFormat" << "MP4" << int(ExportFormat::mp4);
    // An empty string matches no format.
    QTest::newRow("empty format") << "ExportFormat" << "" << -1;
    QTest::newRow("MacBook") << "DeviceFrameStyle" << "MacBook" << int(DeviceFrameStyle::macBook);
    QTest::newRow("iPhone") << "DeviceFrameStyle" << "iPhone" << int(DeviceFrameStyle::iPhone);
    QTest::newRow("IPhone") << "DeviceFrameStyle" << "IPhone" << -1;
    QTest::newRow("None") << "DeviceFrameStyle" << "None" << int(DeviceFrameStyle::none);
    QTest::newRow("Browser") << "DeviceFrameStyle" << "Browser" << int(DeviceFrameStyle::browser);
}

void CaptureRecordsTest::rawValueParsing()
{
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(int, expected);
    std::optional<int> got;
    // Any type string other than the two named here falls through to DeviceFrameStyle.
    if (type == "CaptureMode") {
        if (auto v = fromRawValue<CaptureMode>(text))
            got = int(*v);
    } else if (type == "ExportFormat") {
        if (auto v = fromRawValue<ExportFormat>(text))
            got = int(*v);
    } else {
        if (auto v = fromRawValue<DeviceFrameStyle>(text))
            got = int(*v);
    }
    // value_or(-1) turns a missing value into an ordinary comparison failure instead of an
    // exception.
    if (expected < 0)
        QVERIFY(!got.has_value());
    else
        QCOMPARE(got.value_or(-1), expected);
}

void CaptureRecordsTest::casesInOrder()
{
    QStringList modes, modeSymbols;
    for (CaptureMode m : allCases<CaptureMode>()) {
        modes << rawValue(m);
        modeSymbols << symbol(m);
    }
    // The order checked is the order of allCases; toolbarModes below is the first five of it.
    QCOMPARE(modes, QStringList({"Area", "App", "Window", "Full Screen", "Timer", "Scrolling", "OCR", "Record"}));
    QCOMPARE(modeSymbols, QStringList({"rectangle.dashed", "app.dashed", "macwindow", "display", "timer",
                                       "arrow.down.doc", "text.viewfinder", "record.circle"}));
    // Timer is in the toolbar, but Scrolling, OCR and Record are not.
    QCOMPARE(CaptureModes::toolbarModes(), QList<CaptureMode>({CaptureMode::area, CaptureMode::app, CaptureMode::window,
                                                               CaptureMode::fullscreen, CaptureMode::timer}));

    QStringList formats;
    for (ExportFormat f : allCases<ExportFormat>())
        formats << rawValue(f);
    QCOMPARE(formats, QStringList({"PNG", "JPEG", "TIFF", "MP4", "Velmorax"}));

    QStringList styles, styleSymbols;
    for (DeviceFrameStyle s : allCases<DeviceFrameStyle>()) {
        styles << rawValue(s);
        styleSymbols << symbol(s);
    }
    QCOMPARE(styles, QStringList({"None", "MacBook", "iPhone", "iPad", "Browser"}));
    QCOMPARE(styleSymbols, QStringList({"rectangle.slash", "laptopcomputer", "iphone", "ipad", "safari"}));
}

void CaptureRecordsTest::artworkTable_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("overlay");
    QTest::addColumn<QSizeF>("pixelSize");
    QTest::addColumn<QRectF>("screen");
    QTest::addColumn<double>("radius");
    // None and Browser have no artwork, so the remaining columns go unused for them.
    QTest::newRow("none") << "None" << false << QString() << QSizeF() << QRectF() << 0.0;
    QTest::newRow("browser") << "Browser" << false << QString() << QSizeF() << QRectF() << 0.0;
    QTest::newRow("laptop") << "MacBook" << true << "macbook_pro_photoreal_overlay" << QSizeF(2560, 1440)
                            << QRectF(0.159, 0.054, 0.681, 0.771) << 24.0;
    QTest::newRow("phone") << "iPhone" << true << "iphone_17_style_photoreal_overlay" << QSizeF(1248, 1248)
                           << QRectF(0.291, 0.047, 0.409, 0.893) << 52.0;
    QTest::newRow("tablet") << "iPad" << true << "ipad_pro_photoreal_overlay" << QSizeF(1056, 1408)
                            << QRectF(0.124, 0.08, 0.753, 0.836) << 28.0;
}

void CaptureRecordsTest::artworkTable()
{
    QFETCH(QString, style);
    QFETCH(bool, present);
    QFETCH(QString, overlay);
    QFETCH(QSizeF, pixelSize);
    QFETCH(QRectF, screen);
    QFETCH(double, radius);
    // value() relies on every style name in the table parsing, which all five do.
    const std::optional<DeviceFrameArtwork> art = artwork(fromRawValue<DeviceFrameStyle>(style).value());
    QCOMPARE(art.has_value(), present);
    if (!present)
        return;
    QCOMPARE(art->overlayResourceName, overlay);
    QCOMPARE(art->pixelSize, pixelSize);
    // Each coordinate is compared exactly: the stored fractions must come back as written, which a
    // fuzzy QRectF comparison would not prove.
    QVERIFY(art->screenRect.x() == screen.x() && art->screenRect.y() == screen.y()
            && art->screenRect.width() == screen.width() && art->screenRect.height() == screen.height());
    QCOMPARE(art->screenCornerRadius, radius);
}

void CaptureRecordsTest::artworkGeometry_data()
{
    QTest::addColumn<QString>("overlay");
    QTest::addColumn<QSizeF>("pixelSize");
    QTest::addColumn<QRectF>("screen");
    QTest::addColumn<double>("radius");
    QTest::addColumn<QSizeF>("target");
    QTest::addColumn<double>("aspect");
    QTest::addColumn<QRectF>("screenIn");
    QTest::addColumn<double>("radiusIn");
    // Dereferenced directly, because these three styles have artwork, as artworkTable checks.
    const auto laptop = *artwork(DeviceFrameStyle::macBook);
    const auto phone = *artwork(DeviceFrameStyle::iPhone);
    const auto tablet = *artwork(DeviceFrameStyle::iPad);
    // The laptop at half its pixel size: both scale factors are 0.5, so radius 24 becomes 12, and
    // each screen fraction is multiplied by 1280 or 720.
    QTest::newRow("laptop 1280x720") << laptop.overlayResourceName << laptop.pixelSize << laptop.screenRect
                                     << laptop.screenCornerRadius << QSizeF(1280, 720) << 2560.0 / 1440.0
                                     << QRectF(0.159 * 1280, 0.054 * 720, 0.681 * 1280, 0.771 * 720) << 12.0;
    QTest::newRow("phone 1248x1248") << phone.overlayResourceName << phone.pixelSize << phone.screenRect
                                     << phone.screenCornerRadius << QSizeF(1248, 1248) << 1.0
                                     << QRectF(363.168, 58.656, 510.432, 1114.464) << 52.0;
    // The phone into 600x300: the scale factors are 600/1248 and 300/1248. The radius uses the
    // smaller one, 52 x 300 / 1248 = 12.5, while the rectangle scales each axis on its own.
    QTest::newRow("phone 600x300") << phone.overlayResourceName << phone.pixelSize << phone.screenRect
                                   << phone.screenCornerRadius << QSizeF(600, 300) << 1.0
                                   << QRectF(0.291 * 600, 0.047 * 300, 0.409 * 600, 0.893 * 300) << 12.5;
    // The tablet at half size in both directions gives 28 x 0.5 = 14; its aspect is 1056 / 1408 =
    // 0.75.
    QTest::newRow("tablet 528x704") << tablet.overlayResourceName << tablet.pixelSize << tablet.screenRect
                                    << tablet.screenCornerRadius << QSizeF(528, 704) << 0.75
                                    << QRectF(0.124 * 528, 0.08 * 704, 0.753 * 528, 0.836 * 704) << 14.0;
    // A zero pixel size gives an aspect of 0 / 1 = 0, and the radius is scaled as if divided by 1,
    // 10 x min(3, 2) = 20. The rectangle is (0.1, 0.1, 0.5, 0.5) multiplied by (3, 2).
    QTest::newRow("zero pixel size divides by 1") << "x" << QSizeF(0, 0) << QRectF(0.1, 0.1, 0.5, 0.5) << 10.0
                                                  << QSizeF(3, 2) << 0.0 << QRectF(0.3, 0.2, 1.5, 1.0) << 20.0;
    // (0.6, 0.6, -0.5, -0.5) standardises to (0.1, 0.1, 0.5, 0.5), and times (100, 200) that gives
    // (10, 20, 50, 100). The radius scales by min(1, 2) = 1 and stays 10.
    QTest::newRow("negative screen size standardised") << "x" << QSizeF(100, 100) << QRectF(0.6, 0.6, -0.5, -0.5)
                                                       << 10.0 << QSizeF(100, 200) << 1.0
                                                       << QRectF(10, 20, 50, 100) << 10.0;
}

void CaptureRecordsTest::artworkGeometry()
{
    QFETCH(QString, overlay);
    QFETCH(QSizeF, pixelSize);
    QFETCH(QRectF, screen);
    QFETCH(double, radius);
    QFETCH(QSizeF, target);
    QFETCH(double, aspect);
    QFETCH(QRectF, screenIn);
    QFETCH(double, radiusIn);
    // Built from the row rather than from artwork(), so the rows with made-up sizes test the
    // arithmetic alone.
    const DeviceFrameArtwork art{overlay, pixelSize, screen, radius};
    // QCOMPARE on doubles is fuzzy, so 2560 / 1440 matches however the division is carried out.
    QCOMPARE(art.aspectRatio(), aspect);
    const QRectF got = art.screenRectIn(target);
    auto eq = [](double a, double b) { return std::abs(a - b) < 1e-9; };
    QVERIFY2(eq(got.x(), screenIn.x()) && eq(got.y(), screenIn.y()) && eq(got.width(), screenIn.width())
                 && eq(got.height(), screenIn.height()),
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
    QVERIFY(eq(art.screenCornerRadiusIn(target), radiusIn));
}

void CaptureRecordsTest::alignmentKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("storedAgain");
    QTest::newRow("bottomTrailing") << "bottomTrailing" << int(Alignment::bottomTrailing) << "bottomTrailing";
    QTest::newRow("topLeading") << "topLeading" << int(Alignment::topLeading) << "topLeading";
    QTest::newRow("top") << "top" << int(Alignment::top) << "top";
    QTest::newRow("leading") << "leading" << int(Alignment::leading) << "leading";
    QTest::newRow("center") << "center" << int(Alignment::center) << "center";
    // Keys match exactly: Center, an empty key and TOP are all unknown and fall back to center,
    // which then stores as center.
    QTest::newRow("Center") << "Center" << int(Alignment::center) << "center";
    QTest::newRow("empty") << "" << int(Alignment::center) << "center";
    QTest::newRow("TOP") << "TOP" << int(Alignment::center) << "center";
}

void CaptureRecordsTest::alignmentKeys()
{
    QFETCH(QString, key);
    QFETCH(int, alignment);
    QFETCH(QString, storedAgain);
    const Alignment a = alignmentFromStorageKey(key);
    QCOMPARE(int(a), alignment);
    // storageKey must give back a key that parses to the same case, so only known keys round-trip
    // unchanged.
    QCOMPARE(storageKey(a), storedAgain);
}

void CaptureRecordsTest::recordsTakeFreshIds()
{
    // A placeholder image only; its pixel contents play no part in any comparison.
    const QImage image(4, 4, QImage::Format_ARGB32);
    const QUrl url = QUrl::fromLocalFile("/tmp/a.png");
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);

    const QuickCapturePreviewItem a(image, url, date);
    const QuickCapturePreviewItem b(image, url, date);
    // Built from the same values, two items still differ, because each construction takes a new
    // id.
    QVERIFY(a != b);
    const QuickCapturePreviewItem copy = a;
    QVERIFY(copy == a);
    QuickCapturePreviewItem changed = a;
    changed.fileURL = QUrl::fromLocalFile("/tmp/other.png");
    QVERIFY(changed == a); // equal by id only

    const CaptureItem c1("Area", url, date, image, CaptureMode::area);
    const CaptureItem c2("Area", url, date, image, CaptureMode::area);
    // CaptureItem is checked only for distinct, non-null ids, not for equality.
    QVERIFY(c1.id != c2.id && !c1.id.isNull());
    QCOMPARE(c1.mode, CaptureMode::area);

    // fromText and fromFile set the payload kind, and only the field that matches that kind is
    // checked.
    const ClipboardHistoryItem t("Text", date, image, ClipboardHistoryPayload::fromText("hello"));
    QCOMPARE(t.payload.kind, ClipboardHistoryPayload::Kind::text);
    QCOMPARE(t.payload.text, QStringLiteral("hello"));
    const ClipboardHistoryItem f("File", date, image, ClipboardHistoryPayload::fromFile(url));
    QCOMPARE(f.payload.kind, ClipboardHistoryPayload::Kind::file);
    QCOMPARE(f.payload.file, url);
    QVERIFY(t.id != f.id);
}

void CaptureRecordsTest::privacyDefault()
{
    // The key string is checked literally, because values stored under it are read back by that
    // exact key.
    QCOMPARE(VelmoraxPrivacySettings::autoRedactSensitiveTextKey, QStringLiteral("Velmorax.autoRedactSensitiveText"));
    testsupport::TempSettings temp;
    // The read falls back to the declared default; this test writes nothing to the temporary store
    // and expects the setting to be off.
    const bool on = temp.settings()
                        ->value(VelmoraxPrivacySettings::autoRedactSensitiveTextKey,
                                VelmoraxPrivacySettings::defaultAutoRedactSensitiveText)
                        .toBool();
    QVERIFY(!on);
}

QTEST_GUILESS_MAIN(CaptureRecordsTest)
#include "tst_capture_records.moc"
