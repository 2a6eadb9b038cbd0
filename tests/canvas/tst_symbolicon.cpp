// Every symbol name the program asks for has an icon that draws in the colour
// asked for and nothing else; unknown names give nothing. With
// VELMORAX_ICON_SHEET=<file.png> the suite also writes a sheet of every icon
// to look at.
#include "canvas/SymbolIcon.h"
#include "canvas/SymbolMasks.h"
#include "canvas/SymbolRaster.h"
#include "model/AnnotationTool.h"
#include "model/CaptureMode.h"
#include "model/DeviceFrameStyle.h"
#include "shortcuts/ScreenshotShortcutTarget.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSet>
#include <QtTest>

namespace {

// The names the views use besides the enumerations' symbols.
const char *const kViewSymbols[] = {
    "arrow.down.app", "arrow.down.app.fill", "arrow.clockwise", "arrow.clockwise.circle.fill",
    "arrow.triangle.2.circlepath", "arrow.up", "arrow.up.left.and.arrow.down.right", "arrow.uturn.backward",
    "camera.filters", "checkmark", "checkmark.circle.fill", "checkmark.seal.fill", "chevron.down", "chevron.left", "chevron.right",
    "doc.on.clipboard", "doc.on.doc", "doc.on.doc.fill", "exclamationmark.triangle.fill", "film", "gearshape",
    "icloud.and.arrow.up.fill", "keyboard",
    "lock.shield", "magnifyingglass", "person.badge.plus", "person.crop.circle", "person.crop.circle.badge.checkmark",
    "photo.badge.plus", "pin", "pin.fill", "pin.slash", "plus", "record.circle.fill", "rectangle.dashed.badge.record",
    "rectangle.portrait.and.arrow.right", "sparkles", "square.and.arrow.down", "square.and.arrow.up", "trash", "xmark",
};

// Gathers the symbol of every case of the four enumerations plus the view names.
QStringList requiredSymbols()
{
    QStringList names;
    for (AnnotationTool tool : allCases<AnnotationTool>())
        names << symbol(tool);
    for (CaptureMode mode : allCases<CaptureMode>())
        names << symbol(mode);
    for (DeviceFrameStyle style : allCases<DeviceFrameStyle>())
        names << symbol(style);
    for (ScreenshotShortcutTarget target : allCases<ScreenshotShortcutTarget>())
        names << symbol(target);
    for (const char *name : kViewSymbols)
        names << QString::fromLatin1(name);
    // Enumerations and the view list can share a name; removing duplicates keeps one data row per
    // name.
    names.removeDuplicates();
    return names;
}

} // namespace

class SymbolIconTest : public QObject
{
    Q_OBJECT

private slots:
    void everySymbolDrawsInItsColour_data();
    void everySymbolDrawsInItsColour();
    void unknownNamesGiveNothing_data();
    void unknownNamesGiveNothing();
    void drawnAtThePixelRatio();
    void builtInSizesDrawLikeTheSvg_data();
    void builtInSizesDrawLikeTheSvg();
    void iconSheet();
};

void SymbolIconTest::everySymbolDrawsInItsColour_data()
{
    QTest::addColumn<QString>("name");
    // Each row is named after its symbol, so a failure names the icon.
    for (const QString &name : requiredSymbols())
        QTest::newRow(qPrintable(name)) << name;
}

void SymbolIconTest::everySymbolDrawsInItsColour()
{
    QFETCH(QString, name);
    QVERIFY2(SymbolIcon::exists(name), qPrintable(name));
    // One opaque colour and one at alpha 128, so the alpha cap below is also checked for a
    // half-transparent colour.
    for (const QColor &color : {QColor(255, 0, 0), QColor(20, 200, 90, 128)}) {
        // Converted to non-premultiplied ARGB32 so that pixel() channels compare directly with the
        // colour asked for.
        const QImage image = SymbolIcon::image(name, 48, color).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(48, 48));
        int opaque = 0, ink = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Fully transparent pixels are background; every other pixel counts as ink.
                if (qAlpha(p) == 0)
                    continue;
                ++ink;
                // One colour: every visible pixel is the colour asked for,
                // at most as opaque as it.
                QVERIFY(qAlpha(p) <= color.alpha());
                // Only pixels at the colour's full alpha are checked for hue; fainter ones are
                // antialiased edges.
                if (qAlpha(p) == color.alpha()) {
                    ++opaque;
                    // (up to the rounding of a half-transparent colour)
                    QVERIFY2(std::abs(qRed(p) - color.red()) <= 2 && std::abs(qGreen(p) - color.green()) <= 2
                                 && std::abs(qBlue(p) - color.blue()) <= 2,
                             qPrintable(QStringLiteral("%1: #%2").arg(name).arg(p, 8, 16)));
                }
            }
        }
        // A recognisable drawing: a fair share of the square, not all of it.
        QVERIFY2(opaque >= 48 * 48 / 40, qPrintable(QStringLiteral("%1: %2 solid pixels").arg(name).arg(opaque)));
        QVERIFY2(ink < 48 * 48 * 9 / 10, qPrintable(name));
    }
}

void SymbolIconTest::unknownNamesGiveNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    // An unknown name, an empty name, a name shaped like a relative path, and a known name at size
    // 0 all give null results.
    QTest::newRow("unknown") << QStringLiteral("no.such.symbol") << 24;
    QTest::newRow("empty") << QString() << 24;
    QTest::newRow("a path") << QStringLiteral("../symbols/plus") << 24;
    QTest::newRow("known, size 0") << QStringLiteral("plus") << 0;
}

void SymbolIconTest::unknownNamesGiveNothing()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QVERIFY(SymbolIcon::image(name, size, Qt::white).isNull());
    QVERIFY(SymbolIcon::pixmap(name, size, Qt::white).isNull());
    // icon() takes no size, so the size-0 row checks only image() and pixmap().
    if (size > 0)
        QVERIFY(SymbolIcon::icon(name, Qt::white).isNull());
}

void SymbolIconTest::drawnAtThePixelRatio()
{
    const QImage sharp = SymbolIcon::image(QStringLiteral("xmark"), 18, Qt::black, 2);
    // Size 18 at pixel ratio 2 gives 36×36 device pixels, and the ratio is kept on the image.
    QCOMPARE(sharp.size(), QSize(36, 36));
    QCOMPARE(sharp.devicePixelRatio(), 2.0);
    // The cache hands back the same pixels.
    QCOMPARE(SymbolIcon::image(QStringLiteral("xmark"), 18, Qt::black, 2), sharp);
}

void SymbolIconTest::builtInSizesDrawLikeTheSvg_data()
{
    QTest::addColumn<QString>("name");
    // Rows come from the names SymbolIcon itself knows, not from requiredSymbols().
    for (const QString &name : SymbolIcon::names())
        QTest::newRow(qPrintable(name)) << name;
}

// The sizes drawn at build time give the very pixels the SVG gives when
// drawn now, in any colour: a mask table out of step with the SVGs, or drawn
// another way, fails here.
void SymbolIconTest::builtInSizesDrawLikeTheSvg()
{
    QFETCH(QString, name);
    int count = 0;
    // sizes() returns the table of built-in sizes and writes its length into count; a count above
    // zero keeps sizes[0] below in range.
    const int *sizes = SymbolMasks::sizes(&count);
    QVERIFY(count > 0);
    for (int i = 0; i < count; ++i) {
        const int pixels = sizes[i];
        QVERIFY2(SymbolMasks::find(name, pixels), qPrintable(QStringLiteral("%1 at %2").arg(name).arg(pixels)));
        for (const QColor &color : {QColor(255, 255, 255, 235), QColor(20, 200, 90, 128)}) {
            // Renders the SVG from the resource at the same pixel size as the mask it is compared
            // with.
            QImage drawn = SymbolRaster::render(QStringLiteral(":/symbols/%1.svg").arg(name), pixels);
            QVERIFY(!drawn.isNull());
            {
                QPainter painter(&drawn);
                // SourceIn keeps the rendered coverage and replaces its colour, tinting the SVG
                // the way the icon tints its mask.
                painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
                painter.fillRect(drawn.rect(), color);
            }
            QCOMPARE(SymbolIcon::image(name, pixels, color), drawn);
        }
    }
    // Size 11 must not be in the table, and a known name with a suffix appended must not be found.
    QVERIFY(!SymbolMasks::find(name, 11));
    QVERIFY(!SymbolMasks::find(name + QLatin1String(".none"), sizes[0]));
}

void SymbolIconTest::iconSheet()
{
    const QString path = qEnvironmentVariable("VELMORAX_ICON_SHEET");
    // Without the environment variable the sheet is not written and the test is skipped.
    if (path.isEmpty())
        QSKIP("set VELMORAX_ICON_SHEET to write the icon sheet");
    const QStringList names = SymbolIcon::names();
    const int columns = 8, cell = 120;
    // Rows are rounded up: for example, 41 names give (41 + 7) / 8 = 6 rows of 120 pixels.
    QImage sheet(columns * cell, int((names.size() + columns - 1) / columns) * cell, QImage::Format_ARGB32);
    sheet.fill(QColor(0x1A, 0x1C, 0x20));
    QPainter p(&sheet);
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    for (int i = 0; i < names.size(); ++i) {
        const QPoint origin((i % columns) * cell, (i / columns) * cell);
        // Each cell shows the icon at 48 pixels at (24, 14), the 18-pixel icon beside it at (84,
        // 14), and the name below from y 70.
        p.drawImage(origin + QPoint(24, 14), SymbolIcon::image(names[i], 48, Qt::white));
        p.drawImage(origin + QPoint(84, 14), SymbolIcon::image(names[i], 18, QColor(255, 255, 255, 210)));
        p.setPen(QColor(255, 255, 255, 160));
        p.drawText(QRect(origin.x() + 2, origin.y() + 70, cell - 4, 46), Qt::AlignHCenter | Qt::TextWrapAnywhere,
                   names[i]);
    }
    // The painter is ended before saving so that the sheet is no longer being painted on when it
    // is written.
    p.end();
    QVERIFY(sheet.save(path));
}

QTEST_MAIN(SymbolIconTest)
#include "tst_symbolicon.moc"
