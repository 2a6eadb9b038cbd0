/*
 * Tests the colour helper, the backdrop and plain-swatch catalogues, the built-in wallpapers and
 * the uploaded-wallpaper list, mostly through data-driven Qt Test slots. Helpers in the anonymous
 * namespace build small filled images, write them as PNG files and pull paths out of wallpaper
 * lists in order. Backdrop tests fix the catalogue order and colours, and they show that equality
 * includes a generated id. Wallpaper tests point ResourceLocator at a temporary or build folder
 * and reset the override to nullopt afterwards. Upload tests write through TempSettings and reread
 * through RestartedSettings, so they check what actually persists.
 */
#include "model/BackdropPreset.h"
#include "model/ColorHex.h"
#include "model/ResourceLocator.h"
#include "model/UploadedWallpaper.h"
#include "model/UploadedWallpapers.h"
#include "model/WallpaperPreset.h"

#include "support/RestartedSettings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include <sys/stat.h>

namespace {

// Gives a 4 × 3 ARGB32 image by default. It serves both as an in-memory picture passed to add()
// and, through writePicture, as a file on disk.
QImage filled(QColor color, int width = 4, int height = 3)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The parent folder is created first because saving into a missing folder fails. The result is
// false when the PNG can't be written, so callers wrap it in QVERIFY. The height is always the
// default 3.
bool writePicture(const QString &path, QColor color, int width = 4)
{
    QDir().mkpath(QFileInfo(path).path());
    return filled(color, width).save(path, "PNG");
}

// Keeps the list order, so comparing the results checks ordering as well as membership.
QStringList pathsOf(const QList<UploadedWallpaper> &entries)
{
    QStringList paths;
    for (const UploadedWallpaper &entry : entries)
        paths.append(entry.path);
    return paths;
}

} // namespace

// The slots are grouped into colours, backdrops, built-in wallpapers and uploaded wallpapers; each
// _data slot feeds the slot of the same name.
class TestCatalogues : public QObject
{
    Q_OBJECT

private slots:
    // ---- colours ----

    void colorFromHex_data()
    {
        QTest::addColumn<quint64>("hex");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::addColumn<double>("opacity");
        // The expected channels are the hex bytes read high to low: 0x1A = 26, 0x1C = 28, 0x20 =
        // 32.
        QTest::newRow("inset dark") << quint64(0x1A1C20) << 1.0 << 26 << 28 << 32 << 1.0;
        // Only the low 24 bits count, so the 0xAB above them leaves the colour the same as the row
        // before.
        QTest::newRow("bits above 24 ignored") << quint64(0xAB001A1C20) << 1.0 << 26 << 28 << 32 << 1.0;
        QTest::newRow("byte order") << quint64(0x010203) << 1.0 << 1 << 2 << 3 << 1.0;
        QTest::newRow("white") << quint64(0xFFFFFF) << 1.0 << 255 << 255 << 255 << 1.0;
        QTest::newRow("half opacity") << quint64(0x99C8ED) << 0.5 << 0x99 << 0xC8 << 0xED << 0.5;
        // Opacity is clamped into 0..1: 1.5 becomes 1.0, -0.25 becomes 0.0, and NaN counts as
        // fully opaque.
        QTest::newRow("opacity above 1 clamps") << quint64(0x2A2D31) << 1.5 << 0x2A << 0x2D << 0x31 << 1.0;
        QTest::newRow("negative opacity clamps") << quint64(0x2A2D31) << -0.25 << 0x2A << 0x2D << 0x31 << 0.0;
        QTest::newRow("nan opacity is opaque")
            << quint64(0x2A2D31) << std::numeric_limits<double>::quiet_NaN() << 0x2A << 0x2D << 0x31 << 1.0;
    }

    void colorFromHex()
    {
        QFETCH(quint64, hex);
        QFETCH(double, alpha);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        QFETCH(double, opacity);
        const QColor color = ::colorFromHex(hex, alpha);
        QVERIFY(color.isValid());
        // The comparison holds only if the colour already uses the RGB spec, since toRgb() would
        // convert any other model.
        QCOMPARE(color.toRgb(), color); // an RGB colour, not another colour model
        QCOMPARE(color.red(), red);
        QCOMPARE(color.green(), green);
        QCOMPARE(color.blue(), blue);
        // Alpha is compared to three decimals so that the rounding of the stored alpha doesn't
        // fail the match.
        QCOMPARE(qRound(color.alphaF() * 1000), qRound(opacity * 1000));
    }

    void defaultOpacityIsOne()
    {
        QCOMPARE(::colorFromHex(0x1A1C20), ::colorFromHex(0x1A1C20, 1.0));
        // Compared with a float literal because QColor::alphaF returns float here.
        QCOMPARE(::colorFromHex(0x1A1C20).alphaF(), 1.0f);
    }

    // ---- backdrops ----

    void noneBackdrop()
    {
        const BackdropPreset &none = BackdropPreset::none();
        QCOMPARE(none.name, QStringLiteral("None"));
        QCOMPARE(none.colors.size(), 1);
        QCOMPARE(none.colors.first().alpha(), 0);
        QVERIFY(none.isPlain);
        QCOMPARE(BackdropPreset::none().id, none.id);
        const BackdropPreset copy = none;
        QVERIFY(copy == none);
        // A default-constructed preset equals none(), so it carries the same id. Since equality
        // includes the id, the default backdrop is "None".
        QVERIFY(BackdropPreset() == none);
    }

    void gradientCatalogue()
    {
        const QList<BackdropPreset> &list = BackdropPreset::gradients();
        QStringList names;
        QList<int> counts;
        for (const BackdropPreset &entry : list) {
            names.append(entry.name);
            counts.append(int(entry.colors.size()));
            // For every entry, isPlain is set exactly when the name starts with "Plain ".
            QCOMPARE(entry.isPlain, entry.name.startsWith(QStringLiteral("Plain ")));
        }
        QCOMPARE(names, (QStringList{"Midnight Glass", "Aurora Silk", "Solar Bloom", "Glacier", "Velvet Dusk",
                                     "Moss Signal", "Peach Mist", "Graphite Teal", "Blue Hour", "Rose Quartz",
                                     "Ember Sky", "Prism Air", "Carbon", "Signal", "Plain Dark", "Plain Light"}));
        // Most gradients have three stops; Prism Air has four, Carbon two, and the two plain tones
        // one each.
        QCOMPARE(counts, (QList<int>{3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 2, 3, 1, 1}));
        // Made once: the same ids on every access.
        QCOMPARE(BackdropPreset::gradients().at(4).id, list.at(4).id);
    }

    void gradientColours_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<QColor>>("colors");
        QTest::newRow("Midnight Glass") << 0 << QList<QColor>{::colorFromHex(0x04072A), ::colorFromHex(0x113CE8), ::colorFromHex(0x8D5CFF)};
        QTest::newRow("Aurora Silk") << 1 << QList<QColor>{::colorFromHex(0x67E8F9), ::colorFromHex(0x7976FF), ::colorFromHex(0xF4A7FF)};
        QTest::newRow("Solar Bloom") << 2 << QList<QColor>{::colorFromHex(0xFFB000), ::colorFromHex(0xFF4D7D), ::colorFromHex(0x4FC3FF)};
        QTest::newRow("Glacier") << 3 << QList<QColor>{::colorFromHex(0xDDF7FF), ::colorFromHex(0x78B7FF), ::colorFromHex(0x5668FF)};
        QTest::newRow("Velvet Dusk") << 4 << QList<QColor>{::colorFromHex(0x25112F), ::colorFromHex(0x7844E6), ::colorFromHex(0xFF7FA8)};
        QTest::newRow("Moss Signal") << 5 << QList<QColor>{::colorFromHex(0x15201D), ::colorFromHex(0x1C8C78), ::colorFromHex(0xBAF28B)};
        QTest::newRow("Peach Mist") << 6 << QList<QColor>{::colorFromHex(0xFFE3C7), ::colorFromHex(0xFF9BAD), ::colorFromHex(0xB7D8FF)};
        QTest::newRow("Graphite Teal") << 7 << QList<QColor>{::colorFromHex(0x141517), ::colorFromHex(0x26333A), ::colorFromHex(0x38D6B6)};
        QTest::newRow("Blue Hour") << 8 << QList<QColor>{::colorFromHex(0x07122F), ::colorFromHex(0x1555D9), ::colorFromHex(0x6EE7FF)};
        QTest::newRow("Rose Quartz") << 9 << QList<QColor>{::colorFromHex(0xFFE5DF), ::colorFromHex(0xFF7AA8), ::colorFromHex(0x8B6DFF)};
        QTest::newRow("Ember Sky") << 10 << QList<QColor>{::colorFromHex(0x32110D), ::colorFromHex(0xE05835), ::colorFromHex(0xFFD27A)};
        QTest::newRow("Prism Air") << 11 << QList<QColor>{::colorFromHex(0xBDF7FF), ::colorFromHex(0x8F8DFF), ::colorFromHex(0xFFB7E8), ::colorFromHex(0xFFF2A6)};
        QTest::newRow("Carbon") << 12 << QList<QColor>{::colorFromHex(0x151617), ::colorFromHex(0x272B2F)};
        // Signal's last stop is the standard pink rather than a hex value.
        QTest::newRow("Signal ends in standard pink") << 13 << QList<QColor>{::colorFromHex(0x0C3E59), ::colorFromHex(0x20D6BA), StandardColor::pink()};
        QTest::newRow("Plain Dark") << 14 << QList<QColor>{::colorFromHex(0x18191B)};
        QTest::newRow("Plain Light") << 15 << QList<QColor>{::colorFromHex(0xF7F4EF)};
    }

    void gradientColours()
    {
        QFETCH(int, index);
        QFETCH(QList<QColor>, colors);
        QCOMPARE(BackdropPreset::gradients().at(index).colors, colors);
    }

    void plainSwatchCatalogue()
    {
        const QList<PlainColorSwatch> &swatches = BackdropPreset::plainSwatches();
        QStringList names;
        for (const PlainColorSwatch &swatch : swatches)
            names.append(swatch.name);
        QCOMPARE(names, (QStringList{"Black", "White", "Red", "Orange", "Yellow", "Green", "Blue", "Purple",
                                     "Charcoal", "Mist", "Rose", "Apricot", "Cream", "Sage", "Sky", "Lilac"}));
        // The first eight swatches are the standard colours; from Charcoal onward they come from
        // hex values.
        QCOMPARE(swatches.at(0).color, StandardColor::black());
        QCOMPARE(swatches.at(1).color, StandardColor::white());
        QCOMPARE(swatches.at(6).color, StandardColor::blue());
        QCOMPARE(swatches.at(8).color, ::colorFromHex(0x2A2D31));
        QCOMPARE(swatches.at(14).color, ::colorFromHex(0x99C8ED));
        QCOMPARE(swatches.at(15).color, ::colorFromHex(0xC7A7EA));

        // Names never collide with a backdrop name, so look-ups are unambiguous.
        QSet<QString> backdropNames{QStringLiteral("None")};
        for (const BackdropPreset &entry : BackdropPreset::gradients())
            backdropNames.insert(entry.name);
        QSet<QUuid> ids;
        for (const PlainColorSwatch &swatch : swatches) {
            QVERIFY2(!backdropNames.contains(swatch.name), qPrintable(swatch.name));
            ids.insert(swatch.id);
        }
        // Sixteen distinct ids mean no two swatches share one.
        QCOMPARE(ids.size(), 16);
    }

    void plainSwatchColours_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("color");
        const QList<QPair<const char *, QColor>> rows{
            {"Black", StandardColor::black()},     {"White", StandardColor::white()},
            {"Red", StandardColor::red()},         {"Orange", StandardColor::orange()},
            {"Yellow", StandardColor::yellow()},   {"Green", StandardColor::green()},
            {"Blue", StandardColor::blue()},       {"Purple", StandardColor::purple()},
            {"Charcoal", ::colorFromHex(0x2A2D31)}, {"Mist", ::colorFromHex(0xEEF2F4)},
            {"Rose", ::colorFromHex(0xF7B7B2)},    {"Apricot", ::colorFromHex(0xFFC36E)},
            {"Cream", ::colorFromHex(0xF4E2A3)},   {"Sage", ::colorFromHex(0x9DDFB1)},
            {"Sky", ::colorFromHex(0x99C8ED)},     {"Lilac", ::colorFromHex(0xC7A7EA)}};
        // Each row's name doubles as the expected swatch name, and its position gives the index.
        for (int i = 0; i < rows.size(); ++i)
            QTest::newRow(rows[i].first) << i << QString::fromUtf8(rows[i].first) << rows[i].second;
    }

    void plainSwatchColours()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QColor, color);
        const PlainColorSwatch &swatch = BackdropPreset::plainSwatches().at(index);
        QCOMPARE(swatch.name, name);
        QCOMPARE(swatch.color, color);
    }

    void standardColoursAreOpaqueAndDistinct()
    {
        const QList<QColor> named{StandardColor::black(), StandardColor::white(), StandardColor::red(),
                                  StandardColor::orange(), StandardColor::yellow(), StandardColor::green(),
                                  StandardColor::blue(), StandardColor::purple(), StandardColor::pink(),
                                  StandardColor::cyan()};
        QSet<QRgb> seen;
        for (const QColor &color : named) {
            QCOMPARE(color.alpha(), 255);
            seen.insert(color.rgb());
        }
        // A set the same size as the list shows that the ten standard colours are pairwise
        // distinct. clear() is checked separately because it is the one transparent colour.
        QCOMPARE(seen.size(), int(named.size()));
        QCOMPARE(StandardColor::clear().alpha(), 0);
    }

    void equalityIncludesTheId()
    {
        const QList<QColor> colors{::colorFromHex(0x151617), ::colorFromHex(0x272B2F)};
        const BackdropPreset a(QStringLiteral("Carbon"), colors, false);
        const BackdropPreset b(QStringLiteral("Carbon"), colors, false);
        // The same name and colours still give unequal presets, because each construction makes a
        // new id. Only a copy keeps the id and compares equal.
        QVERIFY(a != b);
        QVERIFY(a != BackdropPreset::gradients().at(12));
        const BackdropPreset copy = a;
        QVERIFY(copy == a);

        const BackdropPreset first = BackdropPreset::plain(QStringLiteral("Sky"), ::colorFromHex(0x99C8ED));
        const BackdropPreset second = BackdropPreset::plain(QStringLiteral("Sky"), ::colorFromHex(0x99C8ED));
        // plain() also makes a new id on every call.
        QVERIFY(first != second);
        QVERIFY(first.isPlain);
        QCOMPARE(first.colors, QList<QColor>{::colorFromHex(0x99C8ED)});
    }

    void presetNamed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("catalogueIndex"); // -1 none, -2 new plain, -3 nothing
        QTest::addColumn<QColor>("plainColor");
        QTest::newRow("None") << "None" << -1 << QColor();
        QTest::newRow("first gradient") << "Midnight Glass" << 0 << QColor();
        QTest::newRow("Carbon") << "Carbon" << 12 << QColor();
        QTest::newRow("catalogue's own plain tone") << "Plain Dark" << 14 << QColor();
        QTest::newRow("hex swatch") << "Sky" << -2 << ::colorFromHex(0x99C8ED);
        QTest::newRow("standard swatch") << "Black" << -2 << StandardColor::black();
        // Matching is exact: a different case, a trailing space or an empty name finds nothing.
        QTest::newRow("lower case") << "carbon" << -3 << QColor();
        QTest::newRow("lower case none") << "none" << -3 << QColor();
        QTest::newRow("trailing space") << "Carbon " << -3 << QColor();
        QTest::newRow("empty") << "" << -3 << QColor();
    }

    void presetNamed()
    {
        QFETCH(QString, name);
        QFETCH(int, catalogueIndex);
        QFETCH(QColor, plainColor);
        const std::optional<BackdropPreset> found = BackdropPreset::preset(name);
        if (catalogueIndex == -3) {
            QVERIFY(!found);
            return;
        }
        // Every code other than -3 expects a match.
        QVERIFY(found);
        if (catalogueIndex == -1) {
            QVERIFY(*found == BackdropPreset::none());
        } else if (catalogueIndex >= 0) {
            QVERIFY(*found == BackdropPreset::gradients().at(catalogueIndex));
        } else {
            // A swatch match is a new backdrop: fresh id, equal to nothing else.
            QCOMPARE(found->name, name);
            QCOMPARE(found->colors, QList<QColor>{plainColor});
            QVERIFY(found->isPlain);
            // Looking up the same swatch name a second time yields yet another id, so the two
            // results differ.
            QVERIFY(*found != *BackdropPreset::preset(name));
            for (const PlainColorSwatch &swatch : BackdropPreset::plainSwatches())
                QVERIFY(found->id != swatch.id);
        }
    }

    // ---- built-in wallpapers ----

    void wallpaperCatalogue()
    {
        const QList<WallpaperPreset> &list = WallpaperPreset::presets();
        QStringList ids, names;
        for (const WallpaperPreset &entry : list) {
            ids.append(entry.id);
            names.append(entry.name);
            // Every built-in wallpaper uses its id as its file name.
            QCOMPARE(entry.fileName, entry.id);
        }
        QCOMPARE(ids, (QStringList{"liquid-indigo", "aurora-silk", "warm-haze", "granite-sunset", "soft-spectrum"}));
        QCOMPARE(names, (QStringList{"Liquid Indigo", "Aurora Silk", "Warm Haze", "Granite Sunset", "Soft Spectrum"}));
        QVERIFY(WallpaperPreset(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"))
                == WallpaperPreset(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")));
        QVERIFY(WallpaperPreset(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"))
                != WallpaperPreset(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")));
        // The lookup returns a pointer into the static list, so the address must be the third
        // element's. It matches by id only, so the display name returns nullptr.
        QCOMPARE(WallpaperPreset::preset(QStringLiteral("warm-haze")), &list.at(2));
        QCOMPARE(WallpaperPreset::preset(QStringLiteral("Warm Haze")), nullptr);
    }

    void wallpaperImageIsReadOnEveryAccess()
    {
        QTemporaryDir root;
        const QString program = root.filePath(QStringLiteral("bin"));
        const QString file = program + QStringLiteral("/resources/Wallpapers/warm-haze.png");
        QVERIFY(QDir().mkpath(program + QStringLiteral("/resources")));
        // Resource lookup is redirected to the temporary "bin" folder, whose resources folder
        // exists but holds no wallpaper yet.
        ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(program));
        const WallpaperPreset &warmHaze = WallpaperPreset::presets().at(2);

        QVERIFY(warmHaze.image().isNull()); // missing: no picture, no error

        QVERIFY(writePicture(file, Qt::red, 4));
        // The picture appears as soon as the file exists, which shows that image() reads the disk
        // and didn't keep the earlier null result.
        QCOMPARE(warmHaze.image().pixelColor(0, 0), QColor(Qt::red));

        QVERIFY(QFile::remove(file));
        // The new file is 6 wide instead of 4, so a width of 6 proves the file was reread and not
        // served from a cache.
        QVERIFY(writePicture(file, Qt::blue, 6));
        const QImage again = warmHaze.image();
        QCOMPARE(again.width(), 6);
        QCOMPARE(again.pixelColor(0, 0), QColor(Qt::blue));

        QFile broken(file);
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("not a picture");
        broken.close();
        // A file that doesn't decode as a picture also yields a null image.
        QVERIFY(warmHaze.image().isNull());

        // Clearing the override restores normal lookup for the tests that follow.
        ResourceLocator::overrideRoots(std::nullopt);
    }

    void builtInWallpapersAreInstalledWithTheBuild_data()
    {
        QTest::addColumn<int>("index");
        // One row per built-in preset, named by its id.
        for (int i = 0; i < WallpaperPreset::presets().size(); ++i)
            QTest::newRow(qPrintable(WallpaperPreset::presets().at(i).id)) << i;
    }

    void builtInWallpapersAreInstalledWithTheBuild()
    {
        QFETCH(int, index);
        const QString runtime = testsupport::runtimeDir();
        // runtimeDir() is empty when the test isn't started through ctest, and then the check is
        // skipped.
        if (runtime.isEmpty())
            QSKIP("run through ctest, which names the build's runtime folder");
        const WallpaperPreset &wallpaper = WallpaperPreset::presets().at(index);
        const QString file = runtime + QStringLiteral("/resources/Wallpapers/") + wallpaper.fileName + QStringLiteral(".png");
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));

        // Found and decoded through the catalogue, as the program does it.
        ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(runtime));
        const QImage image = wallpaper.image();
        // The override is cleared before any assertion, so a failing check can't leave lookup
        // redirected for later tests.
        ResourceLocator::overrideRoots(std::nullopt);
        QVERIFY(!image.isNull());
        // Each wallpaper must be at least 1920 × 1200 and have no alpha channel.
        QVERIFY(image.width() >= 1920);
        QVERIFY(image.height() >= 1200);
        QVERIFY(!image.hasAlphaChannel());

        // A picture, not a flat fill: corners and centre differ clearly.
        const QList<QPoint> probes{{10, 10}, {image.width() - 10, 10}, {image.width() / 2, image.height() / 2},
                                   {10, image.height() - 10}, {image.width() - 10, image.height() - 10}};
        int spread = 0;
        for (const QPoint &a : probes) {
            for (const QPoint &b : probes) {
                const QColor ca = image.pixelColor(a), cb = image.pixelColor(b);
                // The spread is the largest sum of per-channel differences over all probe pairs;
                // pure red against pure blue, for example, gives 255 + 0 + 255 = 510.
                spread = std::max(spread, std::abs(ca.red() - cb.red()) + std::abs(ca.green() - cb.green())
                                              + std::abs(ca.blue() - cb.blue()));
            }
        }
        QVERIFY2(spread > 40, qPrintable(QString::number(spread)));
    }

    // ---- uploaded wallpapers ----

    void uploadedName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        // The display name is the file name minus only its last extension. A leading-dot name
        // stays whole, and dots in folder names are ignored.
        QTest::newRow("space in name") << "/home/me/Pictures/Beach Day.jpeg" << "Beach Day";
        QTest::newRow("only the last extension") << "/tmp/archive.tar.gz" << "archive.tar";
        QTest::newRow("no extension") << "/tmp/wallpaper" << "wallpaper";
        QTest::newRow("hidden file") << "/tmp/.hidden" << ".hidden";
        QTest::newRow("relative") << "pics/sunset.png" << "sunset";
        QTest::newRow("dot in folder") << "/tmp/my.pics/sunset" << "sunset";
    }

    void uploadedName()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(UploadedWallpaper::displayName(path), name);
        const UploadedWallpaper entry = UploadedWallpaper::make(path, QImage());
        // make() uses the path as both the id and the path, even with a null image.
        QCOMPARE(entry.id, path);
        QCOMPARE(entry.path, path);
        QCOMPARE(entry.name, name);
    }

    void uploadedEqualityIsByPath()
    {
        const UploadedWallpaper a = UploadedWallpaper::make(QStringLiteral("/p/a.png"), filled(Qt::red));
        const UploadedWallpaper b = UploadedWallpaper::make(QStringLiteral("/p/a.png"), filled(Qt::green));
        // Equality compares path text as written, so "/p/./a.png" differs from "/p/a.png" although
        // both name the same file. A different image with the same path still counts as equal.
        const UploadedWallpaper c = UploadedWallpaper::make(QStringLiteral("/p/./a.png"), filled(Qt::red));
        QVERIFY(a == b);
        QVERIFY(a != c);
    }

    void addingMovesAnExistingPathToTheFront()
    {
        testsupport::TempSettings temp;
        QList<UploadedWallpaper> list;
        for (const char *path : {"/p/a.png", "/p/b.png", "/p/c.png"})
            list = UploadedWallpapers::add(temp.settings(), list, filled(Qt::red), QString::fromUtf8(path));
        QCOMPARE(pathsOf(list), (QStringList{"/p/c.png", "/p/b.png", "/p/a.png"}));

        QList<QList<UploadedWallpaper>> published;
        list = UploadedWallpapers::add(temp.settings(), list, filled(Qt::green), QStringLiteral("/p/a.png"),
                                       [&](const QList<UploadedWallpaper> &step) { published.append(step); });
        QCOMPARE(pathsOf(list), (QStringList{"/p/a.png", "/p/c.png", "/p/b.png"}));
        QCOMPARE(list.first().image.pixelColor(0, 0), QColor(Qt::green)); // the new picture
        // Re-adding an existing path publishes three steps even when nothing needs trimming: the
        // old entry removed, the new one put at the front, then the trim.
        QCOMPARE(published.size(), 3);                                     // removal, insertion, trim
        QCOMPARE(pathsOf(published.at(0)), (QStringList{"/p/c.png", "/p/b.png"}));
        QCOMPARE(pathsOf(published.at(1)), pathsOf(list));
        // The stored paths follow the list order after the move.
        QCOMPARE(UploadedWallpapers::storedPaths(temp.settings()), pathsOf(list));
    }

    void aNinthPathDropsTheOldest()
    {
        testsupport::TempSettings temp;
        QList<UploadedWallpaper> list;
        QStringList added;
        for (int i = 1; i <= 9; ++i) {
            // Prepending mirrors add()'s newest-first order. The list keeps eight, so after nine
            // additions 1.png, the first added, is gone.
            added.prepend(QStringLiteral("/p/%1.png").arg(i));
            list = UploadedWallpapers::add(temp.settings(), list, filled(Qt::red), added.first());
        }
        QCOMPARE(list.size(), 8);
        QCOMPARE(pathsOf(list), added.mid(0, 8));
        QVERIFY(!pathsOf(list).contains(QStringLiteral("/p/1.png")));
        // RestartedSettings rereads from storage, which shows the trimmed list was written and not
        // only held in memory.
        testsupport::RestartedSettings restart(temp.settings());
        QSettings *restarted = restart.settings();
        QCOMPARE(UploadedWallpapers::storedPaths(restarted), added.mid(0, 8));
    }

    void pathsSurviveARestart_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one path") << QStringList{"only.png"};
        QTest::newRow("two paths") << QStringList{"a.png", "b.png"};
        // Rows with a comma check that a stored path containing a comma comes back as one path,
        // both alone and next to another path.
        QTest::newRow("comma in a name") << QStringList{"x, y.png", "z.png"};
        QTest::newRow("one path with a comma") << QStringList{"x, y.png"};
    }

    void pathsSurviveARestart()
    {
        QFETCH(QStringList, names);
        QTemporaryDir pictures;
        testsupport::TempSettings temp;
        QList<UploadedWallpaper> list;
        QStringList expected;
        for (const QString &name : names) {
            const QString path = pictures.filePath(name);
            // The file must exist on disk because load() reads each picture itself, whereas add()
            // is given its image in memory.
            QVERIFY(writePicture(path, Qt::darkCyan));
            list = UploadedWallpapers::add(temp.settings(), list, filled(Qt::darkCyan), path);
            expected.prepend(path);
        }

        testsupport::RestartedSettings restart(temp.settings());
        QSettings *restarted = restart.settings();
        QCOMPARE(UploadedWallpapers::storedPaths(restarted), expected);
        const QList<UploadedWallpaper> loaded = UploadedWallpapers::load(restarted);
        QCOMPARE(pathsOf(loaded), expected);
        QCOMPARE(loaded.first().name, UploadedWallpaper::displayName(expected.first()));
        QCOMPARE(loaded.first().image.pixelColor(1, 1), QColor(Qt::darkCyan));
    }

    void loadSkipsUnreadableFilesWithoutRewriting()
    {
        QTemporaryDir pictures;
        const QString kept = pictures.filePath(QStringLiteral("kept.png"));
        const QString gone = pictures.filePath(QStringLiteral("gone.png"));
        const QString broken = pictures.filePath(QStringLiteral("broken.png"));
        QVERIFY(writePicture(kept, Qt::yellow));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no picture here");
        file.close();

        // A path that came with a synced preset may name something that is not
        // a file: a folder is skipped, and a FIFO is skipped without waiting.
        const QString folder = pictures.filePath(QStringLiteral("folder.png"));
        QVERIFY(QDir().mkpath(folder));
        const QString fifo = pictures.filePath(QStringLiteral("fifo.png"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        testsupport::TempSettings temp;
        const QStringList stored{gone, kept, broken, folder, fifo};
        // savePaths() stores the paths as given, without checking that any of them can be read.
        UploadedWallpapers::savePaths(temp.settings(), stored);
        testsupport::RestartedSettings restart(temp.settings());
        QSettings *restarted = restart.settings();
        // Of the five paths, only the readable picture loads. The missing file, the non-picture,
        // the folder and the FIFO are all skipped.
        QCOMPARE(pathsOf(UploadedWallpapers::load(restarted)), QStringList{kept});
        // load() leaves the stored list untouched. A second restart confirms that the skipped
        // paths are still in storage.
        QCOMPARE(UploadedWallpapers::storedPaths(restarted), stored);
        testsupport::RestartedSettings againRestart(temp.settings());
        QSettings *again = againRestart.settings();
        QCOMPARE(UploadedWallpapers::storedPaths(again), stored);

        // The next addition saves only what the list holds.
        const QList<UploadedWallpaper> list = UploadedWallpapers::add(
            restarted, UploadedWallpapers::load(restarted), filled(Qt::red), QStringLiteral("/p/new.png"));
        // add() saves only the list it returns, so the skipped paths drop out of storage at this
        // point.
        QCOMPARE(UploadedWallpapers::storedPaths(restarted), (QStringList{"/p/new.png", kept}));
        QCOMPARE(list.size(), 2);
    }

    void aLongStoredListIsLoadedWhole()
    {
        QTemporaryDir pictures;
        QStringList stored;
        for (int i = 0; i < 11; ++i) {
            stored.append(pictures.filePath(QStringLiteral("%1.png").arg(i)));
            QVERIFY(writePicture(stored.last(), Qt::gray));
        }
        testsupport::TempSettings temp;
        UploadedWallpapers::savePaths(temp.settings(), stored);
        testsupport::RestartedSettings restart(temp.settings());
        QSettings *restarted = restart.settings();
        // Eleven stored paths all load even though add() keeps only eight. load() applies no cap,
        // and only add() trims.
        QCOMPARE(UploadedWallpapers::load(restarted).size(), 11);
    }

    void storedValueThatIsNotAListOfStrings_data()
    {
        // An INI file keeps no types: after a restart a number reads as the
        // text "42" and a mixed list as strings, so only the running program
        // can tell those apart. Empty values stay empty either way.
        QTest::addColumn<QVariant>("value");
        // The column is true only for the values that still read back unambiguously from the file.
        QTest::addColumn<bool>("checkAfterRestart");
        QTest::newRow("number") << QVariant(42) << false;
        QTest::newRow("mixed list") << QVariant(QVariantList{QStringLiteral("/p/a.png"), 3}) << false;
        QTest::newRow("empty list") << QVariant(QStringList{}) << true;
        QTest::newRow("empty string") << QVariant(QString()) << true;
    }

    void storedValueThatIsNotAListOfStrings()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, checkAfterRestart);
        testsupport::TempSettings temp;
        // The value is written raw under the same key the catalogue reads.
        temp.settings()->setValue(QLatin1String(UploadedWallpapers::pathsKey), value);
        // Any value that isn't a list of strings reads back as no paths, and load() then finds
        // nothing.
        QCOMPARE(UploadedWallpapers::storedPaths(temp.settings()), QStringList{});
        QVERIFY(UploadedWallpapers::load(temp.settings()).isEmpty());
        if (checkAfterRestart) {
            testsupport::RestartedSettings restart(temp.settings());
            QCOMPARE(UploadedWallpapers::storedPaths(restart.settings()), QStringList{});
        }
    }

    void noStoreMeansNothingStored()
    {
        // With no settings object, storedPaths() is empty and add() still returns the updated list
        // without saving it anywhere.
        QVERIFY(UploadedWallpapers::storedPaths(nullptr).isEmpty());
        const QList<UploadedWallpaper> list =
            UploadedWallpapers::add(nullptr, {}, filled(Qt::red), QStringLiteral("/p/a.png"));
        QCOMPARE(list.size(), 1);
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is defined in
// this .cpp.
QTEST_MAIN(TestCatalogues)
#include "tst_catalogues.moc"
