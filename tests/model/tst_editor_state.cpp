/*
 * Unit tests for EditorState, run by Qt Test without a GUI. Each test builds a state on throwaway
 * settings from TempSettings or on a null settings pointer. It then drives the state's setters and
 * checks getters, the order of signals through SignalLog or QSignalSpy, and the paths
 * UploadedWallpapers keeps. The tests pin down several rules: willChange fires on every write
 * before the value is stored, and a property's changed signal fires only when the value differs.
 * Values are kept without clamping, and stored uploaded wallpapers are read in the background
 * after construction. Data rows cover each AnnotationTool's initial strength and slider range.
 */
#include "SignalLog.h"

#include "model/ColorHex.h"
#include "model/EditorState.h"
#include "model/UploadedWallpapers.h"

#include "support/TestSupport.h"

#include <QtTest>

// Qt Test runs each private slot as a test, and a slot ending in _data supplies rows to the slot
// of the same name, which then runs once per row.
class EditorStateTest : public QObject
{
    Q_OBJECT

private slots:
    void initialValues();
    void everyWriteNotifiesBeforeStoring();
    void changedOnlyWhenTheValueChanges();
    void listMutationsNotifyOncePerMutation();
    void valuesStoredUnchanged();
    void uploadedWallpapersReloadedAtConstruction();
    void uploadedWallpapersChangedWhileReading_data();
    void uploadedWallpapersChangedWhileReading();
    void uploadedWallpapersReadingEndsWithTheState();
    void addUploadedWallpaper();
    void strengths_data();
    void strengths();
    void sharedSettings();
    void sliderTable_data();
    void sliderTable();
};

void EditorStateTest::initialValues()
{
    // A fresh temporary settings store means every value below is the built-in default and not a
    // value persisted earlier.
    testsupport::TempSettings temp;
    EditorState s(temp.settings());
    QCOMPARE(s.selectedTool(), AnnotationTool::cursor);
    QCOMPARE(s.selectedPreset(), BackdropPreset::none());
    QCOMPARE(s.selectedPreset().name, QStringLiteral("None"));
    QVERIFY(s.customBackgroundImage().isNull());
    QCOMPARE(s.customBackgroundImagePath(), std::nullopt);
    QCOMPARE(s.customBackgroundVideoPath(), std::nullopt);
    QCOMPARE(s.loopingBackgrounds(), false);
    QCOMPARE(s.selectedDeviceFrame(), DeviceFrameStyle::none);
    QCOMPARE(s.selectedWallpaperID(), std::nullopt);
    QVERIFY(s.uploadedWallpapers().isEmpty());
    QCOMPARE(s.padding(), 0.0);
    QCOMPARE(s.inset(), 0.0);
    QCOMPARE(s.shadow(), 0.0);
    QCOMPARE(s.cornerRadius(), 0.0);
    QCOMPARE(s.imageCornerRadius(), 0.0);
    QCOMPARE(s.pixelationScale(), 18.0);
    QCOMPARE(s.blurRadius(), 9.0);
    QCOMPARE(s.magnificationScale(), 2.0);
    QCOMPARE(s.annotationStroke(), 5.0);
    QCOMPARE(s.spotlightDim(), 56.0);
    QCOMPARE(s.fillOpacity(), 24.0);
    QCOMPARE(s.textScale(), 48.0);
    QCOMPARE(s.autoBalance(), true);
    QCOMPARE(s.showCursor(), true);
    QCOMPARE(s.showClicks(), true);
    QCOMPARE(s.showKeystrokes(), true);
    QCOMPARE(s.hideDesktopClutter(), true);
    QCOMPARE(s.clickSize(), 32.0);
    QCOMPARE(s.clickColor(), StandardColor::cyan());
    QCOMPARE(s.exportFormat(), ExportFormat::png);
    QCOMPARE(s.exportQuality(), 92.0);
    QCOMPARE(s.exportSize(), 100.0);
    QCOMPARE(s.ratio(), QStringLiteral("Auto"));
    QCOMPARE(s.alignment(), Alignment::center);
    QCOMPARE(s.quickOverlayPosition(), QStringLiteral("Bottom Right"));
    QCOMPARE(s.overlayAutoClose(), 8.0);
    QVERIFY(s.annotations().isEmpty());
    QCOMPARE(s.selectedAnnotationID(), std::nullopt);
    QCOMPARE(s.annotationText(), QStringLiteral("Text"));
    // Pins the settings key that holds the uploaded wallpaper paths; changing it would leave paths
    // saved under the old key unread.
    QCOMPARE(EditorState::uploadedWallpaperPathsKey(), QStringLiteral("Velmorax.uploadedWallpaperPaths"));
}

void EditorStateTest::everyWriteNotifiesBeforeStoring()
{
    // A null settings pointer is accepted here, so this test and others like it exercise only the
    // in-memory state.
    EditorState s(nullptr);
    QList<double> seenAtNotice;
    // Reading padding inside the willChange handler shows what is stored at the moment of notice.
    connect(&s, &EditorState::willChange, this, [&] { seenAtNotice << s.padding(); });
    QList<double> seenAtChange;
    connect(&s, &EditorState::paddingChanged, this, [&] { seenAtChange << s.padding(); });

    s.setPadding(40);
    s.setPadding(40); // the same value: notified all the same
    s.setPadding(12);
    // Trace: the first write is noticed while 0 is stored and the next two while 40 is, and
    // paddingChanged fires only for 0 to 40 and 40 to 12, each time reading the new value.
    QCOMPARE(seenAtNotice, QList<double>({0, 40, 40})); // the old value is still in place
    QCOMPARE(seenAtChange, QList<double>({40, 12}));

    // The log is attached only now, so its entries start with the ratio writes.
    SignalLog log(&s);
    s.setRatio(QStringLiteral("16:9"));
    s.setRatio(QStringLiteral("16:9"));
    s.setSelectedAnnotationID(std::nullopt);
    s.setCustomBackgroundImage(QImage());
    // Four writes give four willChange entries, but only the first ratio write differs from what
    // is stored; the repeated ratio, the already empty annotation id and the already null image
    // add no changed signal.
    QCOMPARE(log.entries, QStringList({"willChange", "ratioChanged", "willChange", "willChange", "willChange"}));
}

void EditorStateTest::changedOnlyWhenTheValueChanges()
{
    EditorState s(nullptr);
    SignalLog log(&s);
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    s.setCustomBackgroundImage(picture);
    s.setCustomBackgroundImage(picture); // the same picture
    QImage other(4, 4, QImage::Format_ARGB32);
    other.fill(Qt::blue);
    s.setCustomBackgroundImage(other);
    s.setCustomBackgroundImagePath(QStringLiteral("/a.png"));
    s.setCustomBackgroundImagePath(QStringLiteral("/a.png"));
    s.setCustomBackgroundImagePath(std::nullopt);
    s.setSelectedPreset(BackdropPreset::none()); // the same backdrop (same id)
    s.setSelectedPreset(BackdropPreset::plain(QStringLiteral("Sky"), colorFromHex(0x99C8ED)));
    s.setAlignment(Alignment::center);
    s.setAlignment(Alignment::bottom);
    // Ten setter calls are ten writes, but the repeated picture, the repeated path, the already
    // selected none preset and the default center alignment change nothing, leaving six changed
    // signals.
    QCOMPARE(log.writes(), 10);
    QCOMPARE(log.changes(), QStringList({"customBackgroundImageChanged", "customBackgroundImageChanged",
                                         "customBackgroundImagePathChanged", "customBackgroundImagePathChanged",
                                         "selectedPresetChanged", "alignmentChanged"}));
}

void EditorStateTest::listMutationsNotifyOncePerMutation()
{
    EditorState s(nullptr);
    SignalLog log(&s);
    const AnnotationElement e(AnnotationTool::blur, QRectF(0.1, 0.1, 0.2, 0.2), std::nullopt);
    s.appendAnnotation(e);
    // Appending one element gives exactly one notice and one annotationsChanged.
    QCOMPARE(log.entries, QStringList({"willChange", "annotationsChanged"}));
    QCOMPARE(s.annotations().last(), e);

    log.clear();
    s.clearAnnotations();
    s.clearAnnotations(); // already empty: still written
    QCOMPARE(log.writes(), 4);
    // The second clear finds the list empty, so only the first produces annotationsChanged.
    QCOMPARE(log.changes(), QStringList({"annotationsChanged"}));
}

void EditorStateTest::valuesStoredUnchanged()
{
    EditorState s(nullptr);
    // Each input lies outside what the sliders offer: negative padding, an arbitrary ratio string,
    // a quality above 100, and a dim far above the spotlight's 78.
    s.setPadding(-25);
    s.setRatio(QStringLiteral("7:3"));
    s.setExportQuality(250);
    s.setSpotlightDim(1000);
    QCOMPARE(s.padding(), -25.0);
    QCOMPARE(s.ratio(), QStringLiteral("7:3"));
    QCOMPARE(s.exportQuality(), 250.0);
    // The highlighter's strength is read from spotlightDim, so the 1000 written there comes back
    // through it.
    QCOMPARE(s.strength(AnnotationTool::highlighter), 1000.0);
}

void EditorStateTest::uploadedWallpapersReloadedAtConstruction()
{
    testsupport::TempSettings temp;
    QTemporaryDir dir;
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QImage large(1000, 500, QImage::Format_RGB32);
    large.fill(Qt::blue);
    // The space and the double extension check how names are derived: only the last suffix is
    // dropped, so "archive.tar.png" becomes "archive.tar".
    const QString a = dir.filePath("Beach Day.jpeg");
    // This path is stored but never written to disk, so reading it fails.
    const QString gone = dir.filePath("gone.png");
    const QString b = dir.filePath("archive.tar.png");
    QVERIFY(picture.save(a, "JPEG"));
    QVERIFY(large.save(b, "PNG"));
    UploadedWallpapers::savePaths(temp.settings(), {a, gone, b});

    // Reopening after saving makes the new state read the list back from the settings store, not
    // from memory.
    auto reopened = temp.reopen();
    EditorState s(reopened.get());
    // Read in the background: nothing yet, then the whole list at once.
    QVERIFY(s.isLoadingUploadedWallpapers());
    QVERIFY(s.uploadedWallpapers().isEmpty());
    // The spy is created before the event loop runs, so it still catches the single delivery of
    // the background result.
    QSignalSpy arrived(&s, &EditorState::uploadedWallpapersChanged);
    // QTRY_VERIFY keeps processing events until the condition holds or it times out, which lets
    // the background result arrive.
    QTRY_VERIFY(!s.isLoadingUploadedWallpapers());
    QCOMPARE(arrived.count(), 1);
    // Three paths were stored, and the missing file is skipped while the order of the other two is
    // kept.
    QCOMPARE(s.uploadedWallpapers().size(), 2);
    QCOMPARE(s.uploadedWallpapers()[0].path, a);
    QCOMPARE(s.uploadedWallpapers()[0].name, QStringLiteral("Beach Day"));
    QCOMPARE(s.uploadedWallpapers()[1].path, b);
    QCOMPARE(s.uploadedWallpapers()[1].name, QStringLiteral("archive.tar"));
    // Each holds only its tile's picture: a small one as it is, a large one
    // with its shorter side cut down to the tile's need.
    QCOMPARE(s.uploadedWallpapers()[0].image.size(), QSize(8, 6));
    // Trace: the 1000 by 500 picture has its shorter side of 500 reduced to 128, and the width is
    // scaled by the same factor to 256.
    QCOMPARE(s.uploadedWallpapers()[1].image.size(), QSize(256, 128));
    // A point inside the scaled picture is still blue, so the scaling kept the content.
    QCOMPARE(s.uploadedWallpapers()[1].image.pixelColor(100, 60), QColor(Qt::blue));
    // The missing file stays stored until the next addition.
    QCOMPARE(UploadedWallpapers::storedPaths(reopened.get()), QStringList({a, gone, b}));
}

// A change of the list while the stored photos are still being read: an
// addition goes in front of them, a list set outright replaces them.
void EditorStateTest::uploadedWallpapersChangedWhileReading_data()
{
    // Chooses between addUploadedWallpaper and setUploadedWallpapers as the change made during the
    // read.
    QTest::addColumn<bool>("add");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("added photo") << true << QStringList{"new", "a", "b"};
    QTest::newRow("list set") << false << QStringList{"new"};
}

void EditorStateTest::uploadedWallpapersChangedWhileReading()
{
    QFETCH(bool, add);
    QFETCH(QStringList, names);
    testsupport::TempSettings temp;
    QTemporaryDir dir;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString a = dir.filePath("a.png");
    const QString b = dir.filePath("b.png");
    QVERIFY(picture.save(a, "PNG"));
    QVERIFY(picture.save(b, "PNG"));
    UploadedWallpapers::savePaths(temp.settings(), {a, b});

    EditorState s(temp.settings());
    QVERIFY(s.isLoadingUploadedWallpapers());
    const QString fresh = dir.filePath("new.png");
    // The change happens before any event is processed, so the background read is still pending
    // when it lands.
    if (add)
        s.addUploadedWallpaper(picture, fresh);
    else
        s.setUploadedWallpapers({UploadedWallpaper::make(fresh, picture)});
    // Either change ends the loading state at once, without waiting for the read.
    QVERIFY(!s.isLoadingUploadedWallpapers());
    // Nothing arrives later to undo it.
    QTest::qWait(100);
    QStringList shown;
    for (const UploadedWallpaper &entry : s.uploadedWallpapers())
        shown << entry.name;
    QCOMPARE(shown, names);
    if (add)
        QCOMPARE(UploadedWallpapers::storedPaths(temp.reopen().get()), (QStringList{fresh, a, b}));
}

// Going away while the stored photos are read waits only for the files in
// hand, and nothing arrives afterwards.
void EditorStateTest::uploadedWallpapersReadingEndsWithTheState()
{
    testsupport::TempSettings temp;
    QTemporaryDir dir;
    // Eight large pictures keep the read busy long enough for the state to be destroyed in the
    // middle of it.
    QImage picture(800, 800, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QStringList paths;
    for (int i = 0; i < 8; ++i) {
        paths << dir.filePath(QStringLiteral("%1.png").arg(i));
        QVERIFY(picture.save(paths.last(), "PNG"));
    }
    UploadedWallpapers::savePaths(temp.settings(), paths);
    auto s = std::make_unique<EditorState>(temp.settings());
    QVERIFY(s->isLoadingUploadedWallpapers());
    s.reset();
    // The wait lets any late delivery run; the test only passes if none touches the destroyed
    // state.
    QTest::qWait(50);
}

void EditorStateTest::addUploadedWallpaper()
{
    testsupport::TempSettings temp;
    EditorState s(temp.settings());
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Eight distinct paths fill the list, with each addition placed first, giving the order 7, 6,
    // 5, 4, 3, 2, 1, 0.
    for (int i = 0; i < 8; ++i)
        s.addUploadedWallpaper(picture, QStringLiteral("/pictures/%1.png").arg(i));
    QCOMPARE(s.uploadedWallpapers().size(), 8);

    SignalLog log(&s);
    QImage newer(2, 2, QImage::Format_RGB32);
    newer.fill(Qt::black);
    s.addUploadedWallpaper(newer, QStringLiteral("/pictures/3.png")); // known path: moves to the front
    QCOMPARE(log.writes(), 3);
    // Re-adding a known path replaces its picture with the newer one and does not duplicate the
    // entry, so the count stays 8.
    QCOMPARE(s.uploadedWallpapers().size(), 8);
    QCOMPARE(s.uploadedWallpapers().first().path, QStringLiteral("/pictures/3.png"));
    QCOMPARE(s.uploadedWallpapers().first().image.pixelColor(0, 0), QColor(Qt::black));

    s.addUploadedWallpaper(picture, QStringLiteral("/pictures/new.png")); // a ninth: the oldest goes
    QCOMPARE(s.uploadedWallpapers().size(), 8);
    // Trace: after the move the order is 3, 7, 6, 5, 4, 2, 1, 0, and adding "new" drops 0, the
    // oldest, leaving 1 last.
    QCOMPARE(s.uploadedWallpapers().last().path, QStringLiteral("/pictures/1.png"));
    const QStringList stored = UploadedWallpapers::storedPaths(temp.reopen().get());
    // The stored paths follow the trimmed list, so 0 is gone from settings too.
    QCOMPARE(stored.size(), 8);
    QCOMPARE(stored.first(), QStringLiteral("/pictures/new.png"));
    QVERIFY(!stored.contains(QStringLiteral("/pictures/0.png")));
}

void EditorStateTest::strengths_data()
{
    // The tool is carried as an int and cast back to AnnotationTool in strengths().
    QTest::addColumn<int>("tool");
    QTest::addColumn<double>("initial");
    using T = AnnotationTool;
    // Tools that share a setting share an initial value: 0 from padding, 18 pixelation, 5 stroke,
    // 24 fill, 48 text, 9 blur, 2 magnification and 56 dim, matching initialValues.
    const QList<QPair<T, double>> rows{
        {T::cursor, 0},      {T::crop, 0},          {T::smartRedact, 18}, {T::pixelate, 18},   {T::rectangle, 5},
        {T::ellipse, 5},     {T::line, 5},          {T::arrow, 5},        {T::cursorStamp, 5}, {T::pencil, 5},
        {T::filledRectangle, 24}, {T::text, 48},    {T::counter, 48},     {T::blur, 9},        {T::magnify, 2},
        {T::spotlight, 56},  {T::highlighter, 56}};
    for (const auto &[tool, value] : rows)
        QTest::newRow(qPrintable(rawValue(tool))) << int(tool) << value;
}

void EditorStateTest::strengths()
{
    QFETCH(int, tool);
    QFETCH(double, initial);
    EditorState s(nullptr);
    QCOMPARE(s.strength(AnnotationTool(tool)), initial);
}

void EditorStateTest::sharedSettings()
{
    EditorState s(nullptr);
    // The six stroke tools all read this one stroke setting.
    s.setAnnotationStroke(9);
    for (AnnotationTool t : {AnnotationTool::rectangle, AnnotationTool::ellipse, AnnotationTool::line,
                             AnnotationTool::arrow, AnnotationTool::cursorStamp, AnnotationTool::pencil})
        QCOMPARE(s.strength(t), 9.0);
    // Out of the highlighter's range, returned unchanged all the same.
    s.setSpotlightDim(70);
    QCOMPARE(s.strength(AnnotationTool::spotlight), 70.0);
    QCOMPARE(s.strength(AnnotationTool::highlighter), 70.0);
    s.setTextScale(70);
    QCOMPARE(s.strength(AnnotationTool::counter), 70.0);
    s.setPadding(33);
    // Crop reads padding, as cursor does.
    QCOMPARE(s.strength(AnnotationTool::crop), 33.0);
    // Committed annotations keep the strength they were made with.
    s.commitAnnotation(AnnotationTool::text, QRectF(0.1, 0.1, 0.2, 0.2), std::nullopt, {});
    s.setTextScale(30);
    // The later change to 30 leaves the committed value at 70.
    QCOMPARE(s.annotations().first().strength, 70.0);
}

void EditorStateTest::sliderTable_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<QString>("help");
    using T = AnnotationTool;
    // Adds one row per tool, named after its raw value, with the expected title, bounds and help
    // text.
    auto row = [](T t, const char *title, double lo, double hi, const char *help) {
        QTest::newRow(qPrintable(rawValue(t))) << int(t) << QString(title) << lo << hi << QString(help);
    };
    row(T::cursor, "Padding", 0, 180, "Screenshot padding");
    row(T::crop, "Padding", 0, 180, "Screenshot padding");
    row(T::smartRedact, "Redact", 4, 44, "Redaction strength");
    row(T::pixelate, "Pixelate", 4, 44, "Pixelation amount");
    // The six stroke tools share one slider configuration.
    for (T t : {T::rectangle, T::ellipse, T::line, T::arrow, T::cursorStamp, T::pencil})
        row(t, "Stroke", 2, 14, "Annotation stroke width");
    row(T::filledRectangle, "Fill", 8, 62, "Fill opacity");
    row(T::text, "Text", 28, 76, "Text size");
    row(T::counter, "Step", 24, 56, "Step marker size");
    row(T::blur, "Blur", 1, 28, "Blur amount");
    row(T::magnify, "Zoom", 1.4, 3.2, "Magnification amount");
    row(T::spotlight, "Dim", 18, 78, "Background dim amount");
    row(T::highlighter, "Highlight", 12, 64, "Highlight strength");
}

void EditorStateTest::sliderTable()
{
    QFETCH(int, tool);
    QFETCH(QString, title);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(QString, help);
    EditorState s(nullptr);
    const ToolSliderConfiguration c = s.sliderConfiguration(AnnotationTool(tool));
    QCOMPARE(c.title, title);
    QCOMPARE(c.range.lowerBound, lower);
    QCOMPARE(c.range.upperBound, upper);
    QCOMPARE(c.help, help);
    // Every initial strength lies inside the range of every tool that reads it.
    QVERIFY(s.strength(AnnotationTool(tool)) >= lower && s.strength(AnnotationTool(tool)) <= upper);
}

// QTEST_GUILESS_MAIN runs the tests under QCoreApplication without widgets, and the moc include is
// needed because a Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(EditorStateTest)
#include "tst_editor_state.moc"
