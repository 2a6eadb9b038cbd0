// Smart redaction of text on backgrounds other than dark on light: light
// text on mid-tone colours and greys, and light or dark text on gradients
// that run from dark to light, shown at the display scales users capture
// at; small text on a saturated band narrower than the page (a selected
// row), and a code editor whose highlighted current line holds a label. The
// whole road is real: Tesseract reads the picture, the detector picks the
// lines, the redactor adds its annotations and the export's burn-in draws
// them. Each sensitive value must end up under a redaction, and the ordinary
// lines must come out of the burn-in pixel for pixel. A full-screen capture
// with the pointer resting on a value has it covered as well, on capture and
// from the editor.
#include "CaptureStoreFixture.h"
#include "capture/SmartRedactor.h"
#include "model/EditorState.h"
#include "platform/media/TesseractTextRecognizer.h"
#include "render/ImageProcessing.h"
#include "render/Picture.h"

#include <QDeadlineTimer>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

namespace {

// A line drawn on the picture: its text, whether smart redaction must cover
// it, and the pixels its ink changed.
struct DrawnLine
{
    QString text;
    bool sensitive = false;
    QList<QPoint> ink;
    QRect box;
};

// A line of a grabbed picture: its text (or the value in it), whether smart
// redaction must cover it, and the part of the picture its ink lies in
// (pixels, edges included).
struct GrabbedLine
{
    const char *text;
    bool sensitive;
    int left;
    int right;
    int top;
    int bottom;
};

struct Backdrop
{
    QColor from;
    QColor to;
    // Qt::Vertical: `from` at the top; Qt::Horizontal: `from` at the left;
    // 0: a solid `from`.
    int direction = 0;
};

// A line of a picture at 1×: its text, where its baseline begins, its letter
// size, whether smart redaction must cover it, and whether it lies on the
// picture's band.
struct LineSpec
{
    const char *text;
    QPoint origin;
    int pixelSize;
    bool sensitive;
    bool onBand = false;
};

// What a picture shows at 1×: its size, the font of its lines, the lines,
// and a band of another colour behind some of them, with their ink.
struct Sheet
{
    QSize size;
    const char *family;
    QList<LineSpec> lines;
    QRect band;
    QColor bandColour;
    QColor bandInk;
    // Text drawn with subpixel smoothing, as most desktops draw it: the
    // three channels of a pixel are samples a third of a pixel apart
    // (FreeType's default filter), so strokes have colour fringes.
    bool subpixel = false;
    // The picture drawn at 1× and then scaled smoothly to the display scale,
    // as a screen shown scaled hands it out, instead of drawn at that scale.
    bool resampled = false;
    // Text drawn without smoothing, as the X server draws its core fonts.
    bool aliased = false;
};

// A settings form. Label lines ("IBAN", "Token", "Password:") take the line
// under them as their value when it starts within 0.12 of the picture's
// height; the note stays further away, so it is an ordinary line that
// nothing may touch.
Sheet settingsForm()
{
    return {QSize(1200, 720),
            "DejaVu Sans",
            {
                {"Account settings", {60, 70}, 28, false},
                {"Email: jane.doe@example.com", {60, 160}, 28, true},
                {"Card 4111 1111 1111 1111", {60, 250}, 28, true},
                {"IBAN DE89 3704 0044 0532 0130 00", {60, 340}, 28, true},
                {"Token sk-live4f9Qa2Lm7Xc1Rb", {60, 430}, 28, true},
                {"Password: hunter2-Velvet", {60, 520}, 28, true},
                {"Changes are saved when you close this window.", {60, 680}, 20, false},
            },
            {},
            {},
            {}};
}

// A list of saved cards in `pixelSize` text, its selected row a saturated
// blue band `bandHeight` high, short of the list's sides: at 0.8× the band is
// narrower than the tiles the page's background is measured on, and a band
// hardly higher than its text leaves the margin around the line's letters
// on the list's face. The row's text is centred in it, or, with
// `baselineInRow` set, that far below its top, as a toolkit sets a label at
// the top of a row; with the row's top at `bandTop`, the edge between the
// list's face and the row falls within the margin above the digits.
Sheet savedCards(int pixelSize, int bandHeight, int baselineInRow = 0, int bandTop = 80)
{
    const int baseline = bandTop + (baselineInRow > 0 ? baselineInRow : (bandHeight + pixelSize * 3 / 4) / 2);
    return {QSize(800, 400),
            "DejaVu Sans",
            {
                {"Saved cards", {40, 40}, pixelSize, false},
                {"jane.doe@example.com", {40, baseline}, pixelSize, true, true},
                {"4111 1111 1111 1111", {300, baseline}, pixelSize, true, true},
                {"Changes are saved when you close this window.", {40, bandTop + bandHeight + 30}, pixelSize, false},
            },
            QRect(20, bandTop, 700, bandHeight),
            QColor(20, 60, 230),
            Qt::white};
}

// A plain window in small ordinary text (`pixelSize` pixels at 1×): an
// e-mail address and a card number on the line under it.
Sheet smallPlainLines(int pixelSize, bool subpixel)
{
    const int pitch = pixelSize * 2;
    return {QSize(420, 140),
            "DejaVu Sans",
            {
                {"Email: jane.doe@example.com", {20, 45}, pixelSize, true},
                {"Card: 4111 1111 1111 1111", {20, 45 + pitch}, pixelSize, true},
            },
            {},
            {},
            {},
            subpixel};
}

// Small ordinary text (`pixelSize` pixels) drawn at 1× with grey smoothing,
// the picture then scaled smoothly: an e-mail address at `at`, and under it
// a card number without a label, found by its digits alone. Where the text
// begins decides how the scaling falls on its letters.
Sheet resampledSmallLines(int pixelSize, const QPoint &at)
{
    return {QSize(420, 140),
            "DejaVu Sans",
            {
                {"Email: jane.doe@example.com", at, pixelSize, true},
                {"Card 4111 1111 1111 1111", at + QPoint(0, pixelSize * 2), pixelSize, true},
            },
            {},
            {},
            {},
            false,
            true};
}

// A message in small ordinary text (`pixelSize` pixels): an address, a card
// number after a word, and an ordinary line under them.
Sheet smallMessage(int pixelSize)
{
    const int pitch = pixelSize * 2;
    return {QSize(360, 120),
            "DejaVu Sans",
            {
                {"Mail from jane.doe@example.com", {12, 30}, pixelSize, true},
                {"Card 4111 1111 1111 1111", {12, 30 + pitch}, pixelSize, true},
                {"Hello world, ordinary text here", {12, 30 + 2 * pitch}, pixelSize, false},
            },
            {},
            {},
            {}};
}

// A message window in the X server's default font (a geometric sans drawn
// without smoothing), twenty lines 22 pixels apart, each ending in an
// address of its own: the digit before the "@" of "user1", "user9" and
// "user19" reads as "]" or "?".
Sheet messageWindowList()
{
    static const QList<QByteArray> texts = [] {
        QList<QByteArray> list;
        for (int i = 1; i <= 20; ++i)
            list.append("address transfer balance  user" + QByteArray::number(i) + "@example.com");
        return list;
    }();
    Sheet sheet{QSize(640, 480), "URW Gothic", {}, {}, {}, {}};
    for (qsizetype i = 0; i < texts.size(); ++i)
        sheet.lines.append({texts[i].constData(), QPoint(12, 20 + 22 * int(i)), 17, true});
    sheet.aliased = true;
    return sheet;
}

// A code editor filling a 2880 × 1800 screen, 25-pixel fixed-width text 42
// pixels a line. Its current line, highlighted across the editor, declares a
// token (a label line with its value beside it); the line right under it
// closes the block, near enough that a cover of the label line only a few
// pixels taller than the line reaches it.
Sheet codeEditor()
{
    const int top = 260;
    const int pitch = 42;
    auto at = [&](int row) { return QPoint(230, top + pitch * row); };
    return {QSize(2880, 1800),
            "DejaVu Sans Mono",
            {
                {"import { createClient } from \"./client\";", at(0), 25, false},
                {"const session = {", at(2), 25, false},
                {"  user: \"maria\",", at(3), 25, false},
                {"  token: \"ghp_7fQ2mZkR9vLx4sT1wYb8NcJ3hD6pE0aU5iO\",", at(4), 25, true, true},
                {"};", at(5), 25, false},
                {"export default session;", at(7), 25, false},
            },
            QRect(0, top + pitch * 4 - 28, 2880, pitch),
            QColor(0x26, 0x4f, 0x78),
            QColor(0x61, 0xaf, 0xef)};
}

void paintBackdrop(QPainter &painter, const Backdrop &backdrop, const QSize &size)
{
    const QRect area(QPoint(0, 0), size);
    if (backdrop.direction == 0) {
        painter.fillRect(area, backdrop.from);
        return;
    }
    QLinearGradient gradient(0, 0, backdrop.direction == Qt::Horizontal ? area.width() : 0,
                             backdrop.direction == Qt::Vertical ? area.height() : 0);
    gradient.setColorAt(0, backdrop.from);
    gradient.setColorAt(1, backdrop.to);
    painter.fillRect(area, gradient);
}

// A picture drawn three times as wide, its samples filtered as FreeType
// filters them for subpixel smoothing and handed out a third of a pixel
// apart: red, green and blue of each pixel.
QImage subpixelSmoothed(const QImage &wide)
{
    constexpr int taps[5] = {8, 77, 86, 77, 8};
    QImage image(wide.width() / 3, wide.height(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(wide.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            int channels[3][3] = {};
            for (int c = 0; c < 3; ++c) {
                for (int t = -2; t <= 2; ++t) {
                    const QRgb sample = in[std::clamp(3 * x + c + t, 0, wide.width() - 1)];
                    channels[c][0] += taps[t + 2] * qRed(sample);
                    channels[c][1] += taps[t + 2] * qGreen(sample);
                    channels[c][2] += taps[t + 2] * qBlue(sample);
                }
            }
            out[x] = qRgb(std::min(255, channels[0][0] / 256), std::min(255, channels[1][1] / 256),
                          std::min(255, channels[2][2] / 256));
        }
    }
    return image;
}

// The backdrop and band of `sheet` with its lines [first, last) drawn on
// them, `ink` for those off the band.
QImage paintedPage(const Backdrop &backdrop, const Sheet &sheet, double scale, const QColor &ink, qsizetype first,
                   qsizetype last)
{
    const QSize shown(int(std::lround(sheet.size.width() * scale)), int(std::lround(sheet.size.height() * scale)));
    if (sheet.resampled)
        scale = 1;
    const int samples = sheet.subpixel ? 3 : 1;
    QImage image(int(std::lround(sheet.size.width() * scale)) * samples, int(std::lround(sheet.size.height() * scale)),
                 QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale * samples, scale);
    paintBackdrop(painter, backdrop, sheet.size);
    if (!sheet.band.isNull())
        painter.fillRect(sheet.band, sheet.bandColour);
    for (qsizetype i = first; i < last; ++i) {
        const LineSpec &line = sheet.lines[i];
        QFont font(QString::fromLatin1(sheet.family));
        font.setPixelSize(line.pixelSize);
        // Grey smoothing of fully hinted letters, their stems on whole
        // pixels, whatever the platform's font settings say.
        if (sheet.resampled) {
            font.setStyleStrategy(QFont::NoSubpixelAntialias);
            font.setHintingPreference(QFont::PreferFullHinting);
        }
        if (sheet.aliased)
            font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        painter.setPen(line.onBand ? sheet.bandInk : ink);
        painter.drawText(line.origin, QString::fromLatin1(line.text));
    }
    painter.end();
    if (sheet.resampled)
        return image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return sheet.subpixel ? subpixelSmoothed(image) : image;
}

// The picture with every line, as the screen shows it at `scale`, and the
// lines with the pixels each one's ink changed (found by drawing it alone on
// the bare backdrop).
QImage page(const Backdrop &backdrop, const Sheet &sheet, const QColor &ink, double scale, QList<DrawnLine> *lines)
{
    const QImage bare = paintedPage(backdrop, sheet, scale, ink, 0, 0);
    for (qsizetype i = 0; i < sheet.lines.size(); ++i) {
        const QImage alone = paintedPage(backdrop, sheet, scale, ink, i, i + 1);
        DrawnLine line{QString::fromLatin1(sheet.lines[i].text), sheet.lines[i].sensitive, {}, {}};
        for (int y = 0; y < bare.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(alone.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(bare.constScanLine(y));
            for (int x = 0; x < bare.width(); ++x)
                if (a[x] != b[x])
                    line.ink.append(QPoint(x, y));
        }
        for (const QPoint &p : std::as_const(line.ink))
            line.box |= QRect(p, QSize(1, 1));
        lines->append(line);
    }
    return paintedPage(backdrop, sheet, scale, ink, 0, sheet.lines.size());
}

QString redactedTexts(const QList<AnnotationElement> &redactions)
{
    QStringList out;
    for (const AnnotationElement &e : redactions)
        out << QStringLiteral("\"%1\"").arg(e.text);
    return out.isEmpty() ? QStringLiteral("(nothing)") : out.join(QStringLiteral(", "));
}

// Why a sensitive line of `lines` shows outside `redactions` on a picture of
// `size`, or nothing when every pixel of their ink is covered.
std::optional<QString> uncoveredInk(const QList<DrawnLine> &lines, const QList<AnnotationElement> &redactions,
                                    const QSize &size)
{
    QList<QRectF> covers;
    for (const AnnotationElement &e : redactions)
        covers.append(ImageProcessing::renderRect(e.rect, size));
    for (const DrawnLine &line : lines) {
        if (!line.sensitive)
            continue;
        for (const QPoint &p : line.ink) {
            const QPointF centre(p.x() + 0.5, p.y() + 0.5);
            if (std::none_of(covers.begin(), covers.end(), [&](const QRectF &r) { return r.contains(centre); }))
                return QStringLiteral("\"%1\" shows at %2,%3; redacted: %4")
                    .arg(line.text)
                    .arg(p.x())
                    .arg(p.y())
                    .arg(redactedTexts(redactions));
        }
    }
    return std::nullopt;
}

// The usual arrow pointer, drawn with its tip at `tip`.
void drawPointer(QImage *image, const QPointF &tip)
{
    QPainter painter(image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(tip);
    const QPolygonF arrow({{0, 0}, {0, 17}, {4, 13}, {7.5, 20}, {10, 19}, {6.5, 12}, {12, 12}});
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::black);
    painter.drawPolygon(arrow);
}

} // namespace

Q_DECLARE_METATYPE(Backdrop)
Q_DECLARE_METATYPE(Sheet)
Q_DECLARE_METATYPE(GrabbedLine)

class RedactionBackgroundsTest : public QObject
{
    Q_OBJECT

private slots:
    void coversTheValuesAndLeavesTheRest_data()
    {
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<Backdrop>("backdrop");
        QTest::addColumn<double>("scale");
        QTest::addColumn<Sheet>("sheet");
        const QColor white(255, 255, 255);
        const QList<std::tuple<const char *, QColor, Backdrop>> looks = {
            {"white on orange", white, {QColor(230, 120, 20), {}, 0}},
            {"white on mid grey", white, {QColor(128, 128, 128), {}, 0}},
            {"black on mid grey", QColor(10, 10, 10), {QColor(128, 128, 128), {}, 0}},
            {"white on orange to blue, top to bottom", white,
             {QColor(240, 140, 30), QColor(30, 60, 200), Qt::Vertical}},
            {"yellow on dark blue to near white, left to right", QColor(255, 230, 0),
             {QColor(10, 20, 90), QColor(235, 240, 250), Qt::Horizontal}},
            {"black on grey to white, left to right", QColor(10, 10, 10),
             {QColor(96, 96, 96), QColor(250, 250, 250), Qt::Horizontal}},
            // The backdrop passes the text's own brightness a third of the way
            // across: lighter text on the left, darker on the right, told
            // apart by colour alone where they meet.
            {"orange on blue to white, left to right", QColor(255, 140, 0),
             {QColor(90, 110, 200), QColor(250, 250, 250), Qt::Horizontal}},
        };
        for (const auto &[name, ink, backdrop] : looks)
            for (double scale : {0.8, 1.0, 1.25})
                QTest::addRow("%s, %.2fx", name, scale) << ink << backdrop << scale << settingsForm();

        // The e-mail address and the card number of the selected row; the
        // list's heading and the note below it are left alone.
        const Backdrop listFace{QColor(245, 245, 245), {}, 0};
        for (int pixelSize : {12, 13})
            QTest::addRow("white %d px on a saturated blue row, 0.80x", pixelSize)
                << QColor(40, 40, 40) << listFace << 0.8 << savedCards(pixelSize, 16);
        QTest::addRow("white 12 px on a saturated blue row hardly higher, 0.80x")
            << QColor(40, 40, 40) << listFace << 0.8 << savedCards(12, 14);
        QTest::addRow("white 13 px at the top of a saturated blue row lower in the list, 0.80x")
            << QColor(40, 40, 40) << listFace << 0.8 << savedCards(13, 16, 11, 82);
        // Small dark text on a plain light window, as most windows show it,
        // drawn with and without subpixel smoothing.
        for (bool subpixel : {false, true})
            for (double scale : {0.8, 1.0, 1.25})
                QTest::addRow("black 11 px on white%s, %.2fx", subpixel ? ", subpixel smoothing" : "", scale)
                    << QColor(0, 0, 0) << Backdrop{QColor(255, 255, 255), {}, 0} << scale
                    << smallPlainLines(11, subpixel);
        // The same drawn at 1× and shown scaled down: the feet of two ones,
        // smoothed together, or the blank between two groups can read as
        // one more digit, and the card number then fails its checksum.
        // (Read at first as "4111 1111 1111 11112" at 0.80x and as
        // "4111 1112 1112 1111" at 0.75x.)
        for (const auto &[scale, at] : {std::pair{0.8, QPoint(19, 48)}, std::pair{0.75, QPoint(18, 48)}})
            QTest::addRow("black 11 px on white, drawn at 1x and scaled smoothly, %.2fx", scale)
                << QColor(0, 0, 0) << Backdrop{QColor(255, 255, 255), {}, 0} << scale << resampledSmallLines(11, at);
        QTest::addRow("black 9 px on white, 1.00x")
            << QColor(0, 0, 0) << Backdrop{QColor(255, 255, 255), {}, 0} << 1.0 << smallMessage(9);
        // The digit before the "@" of three addresses reads as "]" or "?".
        QTest::addRow("a message window's list of addresses in the X server's default font, 1.00x")
            << QColor(0, 0, 0) << Backdrop{QColor(255, 255, 255), {}, 0} << 1.0 << messageWindowList();
        // Only the token's line is covered: the closing line under it, the
        // line above it and the rest of the code are not.
        QTest::addRow("token on an editor's highlighted line above a closing line, 1.00x")
            << QColor(171, 178, 191) << Backdrop{QColor(30, 31, 36), {}, 0} << 1.0 << codeEditor();
    }

    void coversTheValuesAndLeavesTheRest()
    {
        QFETCH(QColor, ink);
        QFETCH(Backdrop, backdrop);
        QFETCH(double, scale);
        QFETCH(Sheet, sheet);
        QList<DrawnLine> lines;
        const QImage image = page(backdrop, sheet, ink, scale, &lines);

        SmartRedactor redactor(recognizer());
        EditorState editor(nullptr);
        std::optional<SmartRedactionResult> result;
        redactor.apply(&editor, false, image, {}, [&](const SmartRedactionResult &r) { result = r; });
        QVERIFY(QTest::qWaitFor([&]() { return result.has_value(); }, 120000));
        QVERIFY2(result->outcome == SmartRedactionOutcome::Kind::added, qPrintable(result->status));

        const Picture burned = ImageProcessing::render(Picture(image), result->redactions);
        QVERIFY(!burned.isNull());
        const QImage after = burned.bitmap().convertToFormat(QImage::Format_RGB32);
        if (const std::optional<QString> shown = uncoveredInk(lines, result->redactions, image.size()))
            QFAIL(qPrintable(*shown));
        for (const DrawnLine &line : std::as_const(lines)) {
            if (line.sensitive)
                continue;
            // Its pixels, and a pixel around them, come out as they went in.
            const QRect area = line.box.adjusted(-1, -1, 1, 1) & image.rect();
            QVERIFY2(after.copy(area) == image.copy(area),
                     qPrintable(QStringLiteral("\"%1\" was touched; redacted: %2")
                                    .arg(line.text, redactedTexts(result->redactions))));
        }
    }

    // Grabs of windows showing card numbers, an e-mail address and an
    // ordinary line in the X server's bitmap fonts. In a message window's
    // default font the card's digits are taller than the lowercase letters,
    // so they are read at a smaller scale; their first reading loses the
    // blanks between the groups or reads them as full stops ("Card
    // 41111111711111111", "'ard 4111.1117.117111111"), or reads its fours as
    // "A" ("A2A2 A2A2 A2A2 A242"). In a terminal's fixed font the address
    // comes back with commas for its full stops, and the flag and foot of
    // each "1" blur into a "4" at every smooth enlargement ("Card 4141 1414
    // 1141 1111"). Only a second look finds the values. The values must be
    // covered (the first letters of a line beside a scroll bar's hatching
    // can be lost to the line's box) and the ordinary lines left alone.
    void coversTheValuesOfGrabbedWindows_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<GrabbedLine>>("lines");
        QTest::newRow("the message pane with its scroll bar")
            << QStringLiteral("message-window-pane.png")
            << QList<GrabbedLine>{{"jane.doe@example.com", true, 95, 302, 7, 22},
                                  {"4111 1111 1111 1111", true, 64, 302, 29, 41},
                                  {"Hello world, ordinary text here", false, 18, 302, 51, 66}};
        QTest::newRow("the text of the pane alone")
            << QStringLiteral("message-window-text.png")
            << QList<GrabbedLine>{{"jane.doe@example.com", true, 79, 285, 5, 20},
                                  {"4111 1111 1111 1111", true, 48, 285, 27, 39},
                                  {"Hello world, ordinary text here", false, 2, 285, 49, 64}};
        QTest::newRow("cards in the message pane")
            << QStringLiteral("message-window-cards.png")
            << QList<GrabbedLine>{{"4242 4242 4242 4242", true, 60, 235, 9, 21},
                                  {"4000 0566 5566 5556", true, 60, 235, 31, 43},
                                  {"5200 8282 8282 8210", true, 60, 235, 53, 65},
                                  {"3782 822463 10005", true, 60, 235, 75, 87}};
        QTest::newRow("a terminal's fixed font")
            << QStringLiteral("terminal-fixed-font.png")
            << QList<GrabbedLine>{{"jane.doe@example.com", true, 62, 190, 3, 13},
                                  {"4111 1111 1111 1111", true, 32, 190, 16, 24},
                                  {"Hello world, ordinary text here", false, 2, 190, 29, 39}};
        // A whole screen: on it the page layout takes the top lines of both
        // terminals, three rows of their fixed font, for one tall line. (A
        // cover's margin, measured on the whole screen, reaches into the
        // rows next to a value there, so no ordinary row is listed.)
        QTest::newRow("terminals among message windows on a screen")
            << QStringLiteral("terminals-beside-message-windows.png")
            << QList<GrabbedLine>{{"jane.doe@example.com", true, 103, 221, 264, 274},
                                  {"4111 1111 1111 1111", true, 73, 185, 277, 285},
                                  {"4111 1111 1111 1111", true, 483, 595, 264, 272},
                                  {"4012 8888 8888 1881", true, 483, 595, 277, 285},
                                  {"5105 1051 0510 5100", true, 471, 583, 290, 298}};
    }

    void coversTheValuesOfGrabbedWindows()
    {
        QFETCH(QString, file);
        QFETCH(QList<GrabbedLine>, lines);
        const QString path = QFINDTESTDATA(QStringLiteral("fixtures/") + file);
        QVERIFY2(!path.isEmpty(), qPrintable(file));
        QImage image = QImage(path).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!image.isNull());
        // At the resolution the screen's grab reports (the file has none).
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        // Each line's ink: its dark pixels within its part of the picture.
        QList<DrawnLine> drawn;
        for (const GrabbedLine &grabbed : std::as_const(lines)) {
            DrawnLine line{QString::fromLatin1(grabbed.text), grabbed.sensitive, {}, {}};
            for (int y = grabbed.top; y <= grabbed.bottom; ++y)
                for (int x = grabbed.left; x <= grabbed.right; ++x)
                    if (qGray(image.pixel(x, y)) < 128)
                        line.ink.append(QPoint(x, y));
            for (const QPoint &p : std::as_const(line.ink))
                line.box |= QRect(p, QSize(1, 1));
            QVERIFY2(!line.ink.isEmpty(), grabbed.text);
            drawn.append(line);
        }

        SmartRedactor redactor(recognizer());
        EditorState editor(nullptr);
        std::optional<SmartRedactionResult> result;
        redactor.apply(&editor, false, image, {}, [&](const SmartRedactionResult &r) { result = r; });
        QVERIFY(QTest::qWaitFor([&]() { return result.has_value(); }, 120000));
        QVERIFY2(result->outcome == SmartRedactionOutcome::Kind::added, qPrintable(result->status));
        if (const std::optional<QString> shown = uncoveredInk(drawn, result->redactions, image.size()))
            QFAIL(qPrintable(*shown));
        const Picture burned = ImageProcessing::render(Picture(image), result->redactions);
        QVERIFY(!burned.isNull());
        const QImage after = burned.bitmap().convertToFormat(QImage::Format_RGB32);
        for (const DrawnLine &line : std::as_const(drawn)) {
            if (line.sensitive)
                continue;
            const QRect area = line.box.adjusted(-1, -1, 1, 1) & image.rect();
            QVERIFY2(after.copy(area) == image.copy(area),
                     qPrintable(QStringLiteral("\"%1\" was touched; redacted: %2")
                                    .arg(line.text, redactedTexts(result->redactions))));
        }
    }

    void aPointerOnAValueDoesNotHideIt_data()
    {
        QTest::addColumn<int>("line"); // the line of settingsForm() the pointer rests on
        QTest::addColumn<bool>("onCapture");
        QTest::newRow("on the card number, redacted on capture") << 2 << true;
        QTest::newRow("on the card number, Redact in the editor") << 2 << false;
        QTest::newRow("on the e-mail address, redacted on capture") << 1 << true;
    }

    // The full-screen grab draws the pointer where it rests; resting on a
    // value it breaks the value's characters for the recogniser, which
    // then reads no card number there. The value is covered all the same.
    void aPointerOnAValueDoesNotHideIt()
    {
        QFETCH(int, line);
        QFETCH(bool, onCapture);
        QList<DrawnLine> lines;
        const QImage screen = page({QColor(230, 120, 20), {}, 0}, settingsForm(), Qt::white, 1.0, &lines);
        QImage withPointer = screen.copy();
        const QRect value = lines.at(line).box;
        const QPointF tip(value.left() + value.width() * 0.75, value.top() + 2);
        drawPointer(&withPointer, tip);
        // As the grabber keeps it: the screen's pixels in the pointer's rectangle.
        const QRect sprite(tip.toPoint() - QPoint(2, 2), QSize(16, 24));

        CaptureStoreFixture f;
        f.grabber.image = withPointer;
        f.grabber.underPointer = {sprite.topLeft(), screen.copy(sprite)};
        QCOMPARE(f.grabber.underPointer.restoredOnto(withPointer), screen);
        f.store->setTextRecognizer(&recognizer());
        EditorState editor(nullptr);
        f.store->shouldAutoRedactCapturedImage = [onCapture] { return onCapture; };
        f.store->autoRedactEditorState = [&] { return &editor; };
        f.store->capture(CaptureMode::fullscreen);
        const auto settle = [&](const QString &status) {
            QDeadlineTimer deadline(120000);
            while (!f.store->status().startsWith(status) && !deadline.hasExpired()) {
                f.scheduler.advance(10);
                QTest::qWait(10);
            }
            return f.store->status().startsWith(status);
        };
        if (onCapture) {
            QVERIFY2(settle(QStringLiteral("Auto-pixelated")), qPrintable(f.store->status()));
        } else {
            QVERIFY2(settle(QStringLiteral("Captured full screen.")), qPrintable(f.store->status()));
            QTRY_VERIFY((f.scheduler.advance(10), !f.store->currentImage().isNull()));
            f.store->smartRedact(&editor);
            QVERIFY2(settle(QStringLiteral("Redacted")), qPrintable(f.store->status()));
        }
        // The capture itself keeps the pointer.
        QCOMPARE(f.store->currentImage().bitmap().convertToFormat(QImage::Format_RGB32), withPointer);
        if (const std::optional<QString> shown = uncoveredInk(lines, editor.annotations(), screen.size()))
            QFAIL(qPrintable(*shown + QStringLiteral("; status: ") + f.store->status()));
    }

private:
    // One recogniser for the suite: its engines are loaded once.
    TesseractTextRecognizer &recognizer()
    {
        if (!m_recognizer)
            m_recognizer = std::make_unique<TesseractTextRecognizer>();
        return *m_recognizer;
    }

    std::unique_ptr<TesseractTextRecognizer> m_recognizer;
};

QTEST_MAIN(RedactionBackgroundsTest)
#include "tst_redaction_backgrounds.moc"
