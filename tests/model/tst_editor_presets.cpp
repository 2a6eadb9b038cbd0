/*
 * Tests how EditorState turns into an EditorPresetSettings record and back. It covers a fresh
 * editor's record, a round trip through JSON, the number and order of notifications
 * applyPresetSettings sends, and which background wins among a wallpaper, a photo path and a named
 * backdrop. It also covers fallbacks for unknown export formats and alignment keys, the properties
 * a record leaves alone, and applyBareScreenshotPreset. initTestCase points ResourceLocator at a
 * temporary folder holding one wallpaper picture, and cleanupTestCase removes the override, so
 * every test sees the same catalogue. The path tests pass directories, a device, oversized or
 * non-picture files and FIFOs as the photo, with FifoRescuer releasing any open that would wait
 * for a writer, and readerLimits checks PictureFileReader's limits directly.
 */
#include "SignalLog.h"

#include "model/ColorHex.h"
#include "model/EditorState.h"
#include "model/PictureFileReader.h"
#include "model/ResourceLocator.h"
#include "model/UploadedWallpapers.h"
#include "model/WallpaperPreset.h"

#include "support/TestSupport.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QImage solid(int w, int h, QColor color)
{
    // Format_RGB32 has no alpha channel, so the fill is opaque and the size is the only thing
    // tests look at.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A record unlike the initial look in every field.
EditorPresetSettings distinctRecord()
{
    // The optional wallpaper ID and photo path are left as the default record has them; tests that
    // need them set them on their copy.
    EditorPresetSettings r;
    r.selectedPresetName = QStringLiteral("Carbon");
    r.padding = 40;
    r.inset = 12;
    r.shadow = 30;
    r.cornerRadius = 18;
    r.imageCornerRadius = 6;
    r.pixelationScale = 20;
    r.blurRadius = 11;
    r.annotationStroke = 7;
    r.spotlightDim = 60;
    r.fillOpacity = 30;
    r.textScale = 50;
    r.autoBalance = false;
    r.showCursor = false;
    r.showClicks = false;
    r.showKeystrokes = false;
    r.hideDesktopClutter = false;
    r.clickSize = 40;
    r.exportFormat = QStringLiteral("TIFF");
    r.ratio = QStringLiteral("16:9");
    r.alignmentKey = QStringLiteral("bottomTrailing");
    r.quickOverlayPosition = QStringLiteral("Top Left");
    r.overlayAutoClose = 3;
    return r;
}

// Opens a FIFO for writing once `after` has passed, so a reader that wrongly
// blocks on it is released (and the test fails on time instead of hanging).
class FifoRescuer
{
public:
    // The thread starts from the initialiser list and may already be running before the
    // constructor body. It captures the path already encoded for ::open and the wait by value.
    FifoRescuer(const QString &path, std::chrono::milliseconds after)
        : m_thread([this, p = QFile::encodeName(path), after] {
            // First it waits out `after`, polling every 10 ms so that finish() can end it early
            // without any open being attempted.
            const auto deadline = std::chrono::steady_clock::now() + after;
            while (!m_stop && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Reached only when finish() has not been called by the deadline. For a FIFO, the open
            // succeeds only while a reader holds it. Any other path that opens also counts as
            // rescued, so past the deadline a successful open marks an apply that ran that long.
            while (!m_stop) {
                // Opens only while a reader has the FIFO open: one that waits
                // for a writer.
                const int fd = ::open(p.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    m_rescued = true;
                    ::close(fd);
                    // One open and close is enough: the reader that waited now has had a writer,
                    // and its reads end once that writer has closed.
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        })
    {
    }
    // Joins the thread on every exit, including a failed QVERIFY that returns before finish() is
    // called.
    ~FifoRescuer() { finish(); }

    // Stops it; whether it had to open the FIFO for a reader that waited.
    bool finish()
    {
        // Setting m_stop ends either loop within about 10 ms; after the join, m_rescued can no
        // longer change.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_rescued;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_rescued{false};
    // Declared after the two flags: members are initialised in declaration order, so the thread
    // never sees the flags before they are constructed.
    std::thread m_thread;
};

} // namespace

class EditorPresetsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void recordOfAFreshEditor();
    void roundTripChangesNothing();
    void plainColourBackdropGetsANewId();
    void applyWritesInRecordOrder();
    void wallpaperWinsOverPhoto();
    void photoWhenWallpaperIsUnknown();
    void backdropWhenNeitherLoads_data();
    void backdropWhenNeitherLoads();
    void exportFormatAndAlignment_data();
    void exportFormatAndAlignment();
    void applyLeavesUncarriedProperties();
    void bareLook();
    void unsafeBackgroundPathsCountAsMissing_data();
    void unsafeBackgroundPathsCountAsMissing();
    void fifoNeverBlocks();
    void readerLimits();

private:
    // Holds resources/Wallpapers for the overridden root. It lives as long as the test object,
    // past cleanupTestCase.
    QTemporaryDir m_resources;
    QTemporaryDir m_files;
    // The 10x10 yellow picture used as a record's photo path.
    QString m_photo;
};

void EditorPresetsTest::initTestCase()
{
    // Our own wallpaper folder: only "liquid-indigo" has a picture.
    QVERIFY(QDir().mkpath(m_resources.filePath("resources/Wallpapers")));
    // 16x9 makes this picture recognisable by its size later: wallpaperWinsOverPhoto expects a
    // 16x9 background image.
    QVERIFY(solid(16, 9, Qt::darkBlue).save(m_resources.filePath("resources/Wallpapers/liquid-indigo.png")));
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(m_resources.path()));
    // Confirms that the override took effect: liquid-indigo loads, while warm-haze is a known
    // preset whose picture is absent.
    QVERIFY(!WallpaperPreset::preset(QStringLiteral("liquid-indigo"))->image().isNull());
    QVERIFY(WallpaperPreset::preset(QStringLiteral("warm-haze"))->image().isNull());

    m_photo = m_files.filePath("Holiday.png");
    QVERIFY(solid(10, 10, Qt::yellow).save(m_photo));
}

void EditorPresetsTest::cleanupTestCase()
{
    // nullopt removes the override, so later code no longer sees the temporary folder.
    ResourceLocator::overrideRoots(std::nullopt);
}

void EditorPresetsTest::recordOfAFreshEditor()
{
    // nullptr means no settings store, so the record can only come from the editor's initial
    // values.
    EditorState s(nullptr);
    EditorPresetSettings expected;
    expected.selectedPresetName = QStringLiteral("None");
    expected.padding = 0;
    expected.inset = 0;
    expected.shadow = 0;
    expected.cornerRadius = 0;
    expected.imageCornerRadius = 0;
    expected.pixelationScale = 18;
    expected.blurRadius = 9;
    expected.annotationStroke = 5;
    expected.spotlightDim = 56;
    expected.fillOpacity = 24;
    expected.textScale = 48;
    expected.autoBalance = true;
    expected.showCursor = true;
    expected.showClicks = true;
    expected.showKeystrokes = true;
    expected.hideDesktopClutter = true;
    expected.clickSize = 32;
    expected.exportFormat = QStringLiteral("PNG");
    expected.ratio = QStringLiteral("Auto");
    expected.alignmentKey = QStringLiteral("center");
    expected.quickOverlayPosition = QStringLiteral("Bottom Right");
    expected.overlayAutoClose = 8;
    QCOMPARE(s.presetSettings(), expected);
    // A fresh editor has neither a wallpaper ID nor a photo path.
    QVERIFY(!s.presetSettings().selectedWallpaperID.has_value());
    QVERIFY(!s.presetSettings().customBackgroundImagePath.has_value());
}

void EditorPresetsTest::roundTripChangesNothing()
{
    testsupport::TempSettings temp;
    EditorState s(temp.settings());
    s.applyPresetSettings(distinctRecord());
    // The video path is not part of the record; it is set to check that applying a record leaves
    // it in place.
    s.setCustomBackgroundVideoPath(QStringLiteral("/videos/loop.mp4"));
    const EditorPresetSettings record = s.presetSettings();
    QCOMPARE(record, distinctRecord());

    // Through the stored JSON form and back.
    const std::optional<QByteArray> json = record.toJson();
    // toJson returns an empty optional when encoding fails; this record must encode.
    QVERIFY(json.has_value());
    const std::optional<EditorPresetSettings> decoded = EditorPresetSettings::fromJson(*json);
    QVERIFY(decoded.has_value());

    const BackdropPreset before = s.selectedPreset();
    SignalLog log(&s);
    s.applyPresetSettings(*decoded);
    QCOMPARE(log.changes(), QStringList()); // every property assigned its own value ...
    QCOMPARE(log.writes(), 4 + 22);        // ... and notified all the same
    // Carbon is a catalogue gradient, so reapplying the same name gives a preset equal to the one
    // before.
    QCOMPARE(s.selectedPreset(), before);
    QCOMPARE(s.presetSettings(), record);
    QCOMPARE(s.customBackgroundVideoPath(), std::optional<QString>(QStringLiteral("/videos/loop.mp4")));
}

void EditorPresetsTest::plainColourBackdropGetsANewId()
{
    EditorState s(nullptr);
    EditorPresetSettings record = distinctRecord();
    // Sky is a plain-colour backdrop, unlike the gradient Carbon.
    record.selectedPresetName = QStringLiteral("Sky");
    s.applyPresetSettings(record);
    const BackdropPreset first = s.selectedPreset();
    QCOMPARE(first.name, QStringLiteral("Sky"));
    QCOMPARE(first.colors, QList<QColor>({colorFromHex(0x99C8ED)}));
    // Applying the editor's own record again rebuilds the plain-colour preset: the name is the
    // same, but the preset is unequal to the first.
    s.applyPresetSettings(s.presetSettings());
    QCOMPARE(s.selectedPreset().name, first.name);
    QVERIFY(s.selectedPreset() != first);
}

void EditorPresetsTest::applyWritesInRecordOrder()
{
    EditorState s(nullptr);
    // The background fields start with values the record will replace, so all of them report a
    // change.
    s.setSelectedWallpaperID(QStringLiteral("old"));
    s.setCustomBackgroundImage(solid(2, 2, Qt::red));
    s.setCustomBackgroundImagePath(QStringLiteral("/gone.png"));
    SignalLog log(&s);
    s.applyPresetSettings(distinctRecord());
    // 4 background writes plus 22 for the remaining fields. Every one changes a value here, so
    // changes() lists all 26 in write order.
    QCOMPARE(log.writes(), 26);
    QCOMPARE(log.changes(),
             QStringList({"customBackgroundImageChanged", "customBackgroundImagePathChanged",
                          "selectedWallpaperIDChanged", "selectedPresetChanged", "paddingChanged", "insetChanged",
                          "shadowChanged", "cornerRadiusChanged", "imageCornerRadiusChanged",
                          "pixelationScaleChanged", "blurRadiusChanged", "annotationStrokeChanged",
                          "spotlightDimChanged", "fillOpacityChanged", "textScaleChanged", "autoBalanceChanged",
                          "showCursorChanged", "showClicksChanged", "showKeystrokesChanged",
                          "hideDesktopClutterChanged", "clickSizeChanged", "exportFormatChanged", "ratioChanged",
                          "alignmentChanged", "quickOverlayPositionChanged", "overlayAutoCloseChanged"}));
    // Every entry is "willChange" followed by its change: notified before storing.
    for (int i = 0; i < log.entries.size(); i += 2)
        QCOMPARE(log.entries[i], QStringLiteral("willChange"));
}

void EditorPresetsTest::wallpaperWinsOverPhoto()
{
    testsupport::TempSettings temp;
    EditorState s(temp.settings());
    EditorPresetSettings record = distinctRecord();
    // Both a loadable wallpaper and an existing photo: the wallpaper is kept and the photo path is
    // dropped.
    record.selectedWallpaperID = QStringLiteral("liquid-indigo");
    record.customBackgroundImagePath = m_photo;
    s.applyPresetSettings(record);
    QCOMPARE(s.selectedWallpaperID(), std::optional<QString>(QStringLiteral("liquid-indigo")));
    QCOMPARE(s.customBackgroundImagePath(), std::nullopt);
    // 16x9 is the liquid-indigo picture, not the 10x10 photo.
    QCOMPARE(s.customBackgroundImage().size(), QSize(16, 9));
    QCOMPARE(s.selectedPreset(), BackdropPreset::none());
    // A photo that was not used is not added to the uploaded list.
    QVERIFY(s.uploadedWallpapers().isEmpty());
}

void EditorPresetsTest::photoWhenWallpaperIsUnknown()
{
    testsupport::TempSettings temp;
    EditorState s(temp.settings());
    // One older upload, so the list order can be checked: the applied photo goes to the front.
    s.addUploadedWallpaper(solid(1, 1, Qt::gray), QStringLiteral("/elsewhere/older.png"));
    EditorPresetSettings record = distinctRecord();
    record.selectedWallpaperID = QStringLiteral("no-such-wallpaper");
    record.customBackgroundImagePath = m_photo;
    SignalLog log(&s);
    s.applyPresetSettings(record);
    // An unknown wallpaper ID is cleared rather than kept.
    QCOMPARE(s.selectedWallpaperID(), std::nullopt);
    QCOMPARE(s.customBackgroundImagePath(), std::optional<QString>(m_photo));
    QCOMPARE(s.customBackgroundImage().size(), QSize(10, 10));
    QCOMPARE(s.selectedPreset(), BackdropPreset::none());
    QCOMPARE(s.uploadedWallpapers().size(), 2);
    QCOMPARE(s.uploadedWallpapers().first().path, m_photo);
    // The list is persisted: a reopened store reads the photo first.
    QCOMPARE(UploadedWallpapers::storedPaths(temp.reopen().get()).first(), m_photo);
    QCOMPARE(log.writes(), 4 + 3 + 22); // background, three list writes, the rest
}

void EditorPresetsTest::backdropWhenNeitherLoads_data()
{
    QTest::addColumn<QString>("wallpaper");
    QTest::addColumn<QString>("backdrop");
    QTest::addColumn<QString>("expectedName");
    QTest::newRow("unknown wallpaper, named backdrop") << "no-such" << "Carbon" << "Carbon";
    // warm-haze exists but has no picture, so it counts as not loading.
    QTest::newRow("wallpaper without picture") << "warm-haze" << "Glacier" << "Glacier";
    // An empty wallpaper cell keeps distinctRecord's ID. carbon in lower case names no backdrop,
    // so the result is None.
    QTest::newRow("unknown backdrop name") << "" << "carbon" << "None";
}

void EditorPresetsTest::backdropWhenNeitherLoads()
{
    QFETCH(QString, wallpaper);
    QFETCH(QString, backdrop);
    QFETCH(QString, expectedName);
    testsupport::TempSettings temp;
    EditorState s(temp.settings());
    // A background is present beforehand, so the test shows that apply clears it rather than
    // leaving it.
    s.setCustomBackgroundImage(solid(3, 3, Qt::red));
    s.setSelectedWallpaperID(QStringLiteral("liquid-indigo"));
    EditorPresetSettings record = distinctRecord();
    if (!wallpaper.isEmpty())
        record.selectedWallpaperID = wallpaper;
    // deleted.png is never created in m_files, so the photo cannot load.
    record.customBackgroundImagePath = m_files.filePath("deleted.png");
    record.selectedPresetName = backdrop;
    s.applyPresetSettings(record);
    QVERIFY(s.customBackgroundImage().isNull());
    QCOMPARE(s.customBackgroundImagePath(), std::nullopt);
    QCOMPARE(s.selectedWallpaperID(), std::nullopt);
    QCOMPARE(s.selectedPreset().name, expectedName);
    if (expectedName == QLatin1String("None"))
        QCOMPARE(s.selectedPreset(), BackdropPreset::none());
    else
        QVERIFY(BackdropPreset::gradients().contains(s.selectedPreset())); // the catalogue's own entry
    QVERIFY(s.uploadedWallpapers().isEmpty());
}

void EditorPresetsTest::exportFormatAndAlignment_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("expectedFormat");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("expectedAlignment");
    // Format names match exactly: jpeg falls back to PNG, not to the mp4 set before, and Center
    // falls back to center.
    QTest::newRow("jpeg lower case") << "jpeg" << int(ExportFormat::png) << "Center" << int(Alignment::center);
    QTest::newRow("JPEG") << "JPEG" << int(ExportFormat::jpeg) << "bottomTrailing" << int(Alignment::bottomTrailing);
    QTest::newRow("Velmorax") << "Velmorax" << int(ExportFormat::velmorax) << "" << int(Alignment::center);
    // GIF is not an export format, so PNG is used; the alignment key is parsed on its own,
    // independently of the format.
    QTest::newRow("unknown") << "GIF" << int(ExportFormat::png) << "topLeading" << int(Alignment::topLeading);
}

void EditorPresetsTest::exportFormatAndAlignment()
{
    QFETCH(QString, format);
    QFETCH(int, expectedFormat);
    QFETCH(QString, key);
    QFETCH(int, expectedAlignment);
    EditorState s(nullptr);
    // mp4 and top are set first, so a fallback to the previous value would show up.
    s.setExportFormat(ExportFormat::mp4);
    s.setAlignment(Alignment::top);
    EditorPresetSettings record = distinctRecord();
    record.exportFormat = format;
    record.alignmentKey = key;
    s.applyPresetSettings(record);
    QCOMPARE(int(s.exportFormat()), expectedFormat);
    QCOMPARE(int(s.alignment()), expectedAlignment);
}

void EditorPresetsTest::applyLeavesUncarriedProperties()
{
    EditorState s(nullptr);
    s.setCustomBackgroundVideoPath(QStringLiteral("/videos/a.mp4"));
    s.setLoopingBackgrounds(true);
    s.setSelectedDeviceFrame(DeviceFrameStyle::iPad);
    s.setMagnificationScale(3);
    s.setExportQuality(70);
    s.setExportSize(50);
    s.setAnnotationText(QStringLiteral("Hi"));
    s.selectTool(AnnotationTool::blur);
    s.commitAnnotation(AnnotationTool::blur, QRectF(0.1, 0.1, 0.2, 0.2), std::nullopt, {});
    // The list and the selection are captured after the commit, so the comparisons below measure
    // the apply step alone.
    const QList<AnnotationElement> annotations = s.annotations();
    const std::optional<QUuid> selection = s.selectedAnnotationID();

    s.applyPresetSettings(distinctRecord());
    QCOMPARE(s.customBackgroundVideoPath(), std::optional<QString>(QStringLiteral("/videos/a.mp4")));
    QCOMPARE(s.loopingBackgrounds(), true);
    QCOMPARE(s.selectedDeviceFrame(), DeviceFrameStyle::iPad);
    QCOMPARE(s.magnificationScale(), 3.0);
    QCOMPARE(s.exportQuality(), 70.0);
    QCOMPARE(s.exportSize(), 50.0);
    QCOMPARE(s.clickColor(), StandardColor::cyan());
    QCOMPARE(s.annotationText(), QStringLiteral("Hi"));
    QCOMPARE(s.selectedTool(), AnnotationTool::cursor);
    QCOMPARE(s.annotations(), annotations);
    QCOMPARE(s.selectedAnnotationID(), selection);
}

void EditorPresetsTest::bareLook()
{
    EditorState s(nullptr);
    s.applyPresetSettings(distinctRecord());
    // The background fields are set after the record, so the bare preset has something to clear in
    // each of them.
    s.setCustomBackgroundImage(solid(2, 2, Qt::red));
    s.setCustomBackgroundImagePath(QStringLiteral("/a.png"));
    s.setCustomBackgroundVideoPath(QStringLiteral("/v.mp4"));
    s.setLoopingBackgrounds(true);
    s.setSelectedDeviceFrame(DeviceFrameStyle::macBook);
    s.setSelectedWallpaperID(QStringLiteral("liquid-indigo"));
    const EditorPresetSettings before = s.presetSettings();

    SignalLog log(&s);
    s.applyBareScreenshotPreset();
    // Fourteen writes: seven background, frame and backdrop properties, five for padding, inset,
    // shadow and the two corner radii, then ratio and alignment.
    QCOMPARE(log.writes(), 14);
    QCOMPARE(log.changes(),
             QStringList({"customBackgroundImageChanged", "customBackgroundImagePathChanged",
                          "customBackgroundVideoPathChanged", "loopingBackgroundsChanged",
                          "selectedDeviceFrameChanged", "selectedWallpaperIDChanged", "selectedPresetChanged",
                          "paddingChanged", "insetChanged", "shadowChanged", "cornerRadiusChanged",
                          "imageCornerRadiusChanged", "ratioChanged", "alignmentChanged"}));
    QCOMPARE(s.selectedPreset(), BackdropPreset::none());
    // Strengths, auto-balance, stored-only settings and the export format stay.
    const EditorPresetSettings after = s.presetSettings();
    QCOMPARE(after.pixelationScale, before.pixelationScale);
    QCOMPARE(after.textScale, before.textScale);
    QCOMPARE(after.autoBalance, before.autoBalance);
    QCOMPARE(after.showCursor, before.showCursor);
    QCOMPARE(after.clickSize, before.clickSize);
    QCOMPARE(after.exportFormat, before.exportFormat);
    QCOMPARE(after.quickOverlayPosition, before.quickOverlayPosition);

    // Once more on a bare editor: fourteen writes, nothing changes.
    log.clear();
    // A second run on an editor that is already bare still writes all fourteen, but none of them
    // changes a value.
    s.applyBareScreenshotPreset();
    QCOMPARE(log.writes(), 14);
    QCOMPARE(log.changes(), QStringList());
}

// A record's photo path can come from the account: whatever is not a regular
// picture file of bounded size counts as a missing photo, and the backdrop
// named in the record applies.
void EditorPresetsTest::unsafeBackgroundPathsCountAsMissing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("directory") << "directory";
    QTest::newRow("character device") << "device";
    QTest::newRow("oversized file") << "oversized";
    QTest::newRow("symlink to a FIFO") << "fifo-link";
    QTest::newRow("not a picture") << "text";
}

void EditorPresetsTest::unsafeBackgroundPathsCountAsMissing()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path;
    if (kind == "directory") {
        path = dir.path();
    } else if (kind == "device") {
        // A character device: reading it never reaches an end.
        path = QStringLiteral("/dev/zero");
    } else if (kind == "oversized") {
        // A real picture followed by sparse padding past the size cap.
        path = dir.filePath("huge.png");
        QVERIFY(solid(10, 10, Qt::yellow).save(path));
        QFile f(path);
        // One byte over the default maxFileBytes, reached by sparse extension without writing that
        // many bytes.
        QVERIFY(f.resize(PictureFileReader::Limits().maxFileBytes + 1));
    } else if (kind == "fifo-link") {
        const QString fifo = dir.filePath("pipe");
        // mkfifo returns 0 on success; the link then gives the FIFO a picture-like name.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        path = dir.filePath("pipe.png");
        QVERIFY(QFile::link(fifo, path));
    } else {
        path = dir.filePath("notes.png");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A .png name with text contents: the name alone does not make it a picture.
        f.write("not a picture");
    }

    testsupport::TempSettings temp;
    EditorState s(temp.settings());
    EditorPresetSettings record = distinctRecord();
    record.customBackgroundImagePath = path;
    // Armed before the apply with a 10 s deadline. finish() right after the apply stops it, so it
    // acts only if the apply is still running by then.
    FifoRescuer rescuer(path, std::chrono::seconds(10));
    s.applyPresetSettings(record);
    // A true result from finish() means the rescuer had to open the path, because the apply was
    // still running past the deadline.
    QVERIFY2(!rescuer.finish(), "reading the background path blocked");
    QVERIFY(s.customBackgroundImage().isNull());
    QCOMPARE(s.customBackgroundImagePath(), std::nullopt);
    // Carbon, the record's backdrop, applies in place of the missing photo.
    QCOMPARE(s.selectedPreset().name, QStringLiteral("Carbon"));
    QVERIFY(s.uploadedWallpapers().isEmpty());
    // Nothing is written to the stored uploaded list either.
    QVERIFY(UploadedWallpapers::storedPaths(temp.settings()).isEmpty());
}

void EditorPresetsTest::fifoNeverBlocks()
{
    QTemporaryDir dir;
    // A FIFO named like a picture, opened directly with no link in between.
    const QString fifo = dir.filePath("background.png");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    FifoRescuer rescuer(fifo, std::chrono::seconds(10));
    EditorState s(nullptr);
    EditorPresetSettings record = distinctRecord();
    record.customBackgroundImagePath = fifo;
    s.applyPresetSettings(record);
    QVERIFY2(!rescuer.finish(), "opening a FIFO blocked");
    QCOMPARE(s.customBackgroundImagePath(), std::nullopt);
    QVERIFY(s.customBackgroundImage().isNull());
}

void EditorPresetsTest::readerLimits()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.png");
    QVERIFY(solid(1200, 1000, Qt::white).save(path)); // about 4.6 MB decoded, a small file
    // The default limits admit this picture.
    QVERIFY(!PictureFileReader::read(path).isNull());

    PictureFileReader::Limits tight;
    tight.allocationLimitMB = 1;
    // A 1 MB allocation limit is below the roughly 4.6 MB the decoded picture needs, so reading
    // fails.
    QVERIFY(PictureFileReader::read(path, tight).isNull());

    PictureFileReader::Limits small;
    small.maxFileBytes = 16;
    // 16 bytes is smaller than this file, so it is refused by its size alone.
    QVERIFY(PictureFileReader::read(path, small).isNull());

    // An empty path and a missing file both give a null image rather than an error.
    QVERIFY(PictureFileReader::read(QString()).isNull());
    QVERIFY(PictureFileReader::read(dir.filePath("missing.png")).isNull());

    // A symbolic link to a regular picture is followed.
    const QString link = dir.filePath("link.png");
    QVERIFY(QFile::link(path, link));
    // The link resolves to the full 1200x1000 picture, unlike the FIFO link in the path test,
    // which is refused.
    QCOMPARE(PictureFileReader::read(link).size(), QSize(1200, 1000));
}

QTEST_GUILESS_MAIN(EditorPresetsTest)
#include "tst_editor_presets.moc"
