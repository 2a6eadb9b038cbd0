// Smart redaction of text on backgrounds other than dark on light: light
// text on mid-tone colours and greys, and light or dark text on gradients
// that run from dark to light, shown at the display scales users capture
// at. The whole road is real: Tesseract reads the picture, the detector
// picks the lines, the redactor adds its annotations and the export's
// burn-in draws them. Each sensitive value must end up under a redaction,
// and the ordinary lines must come out of the burn-in pixel for pixel. A
// full-screen capture with the pointer resting on a value has it covered as
// well, on capture and from the editor.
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

struct Backdrop
{
    QColor from;
    QColor to;
    // Qt::Vertical: `from` at the top; Qt::Horizontal: `from` at the left;
    // 0: a solid `from`.
    int direction = 0;
};

// Lines at 1×, baselines in points. Label lines ("IBAN", "Token",
// "Password:") take the line under them as their value when it starts
// within 0.12 of the picture's height; the note stays further away, so it
// is an ordinary line that nothing may touch.
struct LineSpec
{
    const char *text;
    int baseline;
    int pixelSize;
    bool sensitive;
};

constexpr LineSpec lineSpecs[] = {
    {"Account settings", 70, 28, false},
    {"Email: jane.doe@example.com", 160, 28, true},
    {"Card 4111 1111 1111 1111", 250, 28, true},
    {"IBAN DE89 3704 0044 0532 0130 00", 340, 28, true},
    {"Token sk-live4f9Qa2Lm7Xc1Rb", 430, 28, true},
    {"Password: hunter2-Velvet", 520, 28, true},
    {"Changes are saved when you close this window.", 680, 20, false},
};

constexpr QSize pageSize(1200, 720);

void paintBackdrop(QPainter &painter, const Backdrop &backdrop)
{
    const QRect area(QPoint(0, 0), pageSize);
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

// The backdrop with the lines [first, last) of lineSpecs drawn on it.
QImage paintedPage(const Backdrop &backdrop, double scale, const QColor &ink, std::size_t first, std::size_t last)
{
    QImage image(int(std::lround(pageSize.width() * scale)), int(std::lround(pageSize.height() * scale)),
                 QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    paintBackdrop(painter, backdrop);
    painter.setPen(ink);
    for (std::size_t i = first; i < last; ++i) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(lineSpecs[i].pixelSize);
        painter.setFont(font);
        painter.drawText(QPoint(60, lineSpecs[i].baseline), QString::fromLatin1(lineSpecs[i].text));
    }
    return image;
}

// The picture with every line, as the screen shows it at `scale`, and the
// lines with the pixels each one's ink changed (found by drawing it alone on
// the bare backdrop).
QImage page(const Backdrop &backdrop, const QColor &ink, double scale, QList<DrawnLine> *lines)
{
    const QImage bare = paintedPage(backdrop, scale, ink, 0, 0);
    for (std::size_t i = 0; i < std::size(lineSpecs); ++i) {
        const QImage alone = paintedPage(backdrop, scale, ink, i, i + 1);
        DrawnLine line{QString::fromLatin1(lineSpecs[i].text), lineSpecs[i].sensitive, {}, {}};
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
    return paintedPage(backdrop, scale, ink, 0, std::size(lineSpecs));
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

class RedactionBackgroundsTest : public QObject
{
    Q_OBJECT

private slots:
    void coversTheValuesAndLeavesTheRest_data()
    {
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<Backdrop>("backdrop");
        QTest::addColumn<double>("scale");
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
                QTest::addRow("%s, %.2fx", name, scale) << ink << backdrop << scale;
    }

    void coversTheValuesAndLeavesTheRest()
    {
        QFETCH(QColor, ink);
        QFETCH(Backdrop, backdrop);
        QFETCH(double, scale);
        QList<DrawnLine> lines;
        const QImage image = page(backdrop, ink, scale, &lines);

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

    void aPointerOnAValueDoesNotHideIt_data()
    {
        QTest::addColumn<int>("line"); // the line of lineSpecs the pointer rests on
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
        const QImage screen = page({QColor(230, 120, 20), {}, 0}, Qt::white, 1.0, &lines);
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
