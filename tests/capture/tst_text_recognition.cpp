#include "support/TestSupport.h"

#include "capture/SensitiveTextDetector.h"
#include "capture/SmartRedactor.h"
#include "model/EditorState.h"
#include "platform/media/TesseractTextRecognizer.h"

#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <map>
#include <memory>
#include <tuple>


Q_DECLARE_METATYPE(TextRecognitionFailure)

namespace {

struct DrawnLine
{
    QString text;
    QRect box; // pixels
};

// White page with black lines of text; the boxes are where the text's ink lies.
QImage page(const QList<QPair<QString, QPoint>> &lines, QList<DrawnLine> *drawn, const QSize &size = QSize(960, 260))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font);
    for (const auto &[text, origin] : lines) {
        painter.drawText(origin, text);
        drawn->append({text, metrics.tightBoundingRect(text).translated(origin)});
    }
    return image;
}

QRectF unitRect(const QRect &pixels, const QSize &size)
{
    return QRectF(double(pixels.x()) / size.width(), double(pixels.y()) / size.height(),
                  double(pixels.width()) / size.width(), double(pixels.height()) / size.height());
}

QString describe(const QList<RecognizedTextRegion> &regions)
{
    QStringList out;
    for (const RecognizedTextRegion &r : regions)
        out << QStringLiteral("%1 @ %2,%3 %4x%5")
                   .arg(r.text)
                   .arg(r.rect.x(), 0, 'f', 4)
                   .arg(r.rect.y(), 0, 'f', 4)
                   .arg(r.rect.width(), 0, 'f', 4)
                   .arg(r.rect.height(), 0, 'f', 4);
    return out.join(QLatin1Char('\n'));
}

// Each region reads its drawn line, in the drawn order, with a box that hugs the ink.
QString mismatch(const QList<RecognizedTextRegion> &regions, const QList<DrawnLine> &drawn, const QSize &size)
{
    if (regions.size() != drawn.size())
        return QStringLiteral("%1 lines read, %2 drawn:\n").arg(regions.size()).arg(drawn.size()) + describe(regions);
    for (int i = 0; i < drawn.size(); ++i) {
        const QRectF expected = unitRect(drawn[i].box, size);
        const QRectF &got = regions[i].rect;
        const double dx = 8.0 / size.width();
        const double dy = 8.0 / size.height();
        if (regions[i].text != drawn[i].text || qAbs(got.left() - expected.left()) > dx
            || qAbs(got.right() - expected.right()) > dx || qAbs(got.top() - expected.top()) > dy
            || qAbs(got.bottom() - expected.bottom()) > dy)
            return QStringLiteral("line %1 differs:\n").arg(i + 1) + describe(regions);
    }
    return {};
}

bool contains(const QRectF &outer, const QRectF &inner)
{
    return outer.left() <= inner.left() && outer.top() <= inner.top() && outer.right() >= inner.right()
        && outer.bottom() >= inner.bottom();
}

// Overlap of more than a pixel either way. (A redaction's 0.008 margin is
// 14.4 pixels here: line 14's reaches 0.4 pixel into the lowest row of line
// 13's descenders, which is no cover of its text.)
bool meets(const QRectF &a, const QRectF &b, const QSize &pixels)
{
    const QRectF common = SensitiveTextDetector::intersection(a, b);
    return common.width() * pixels.width() > 1 && common.height() * pixels.height() > 1;
}

} // namespace

class TextRecognitionTest : public QObject
{
    Q_OBJECT

private slots:
    // Two drawn lines come back in order, with their text and top-left based boxes.
    void readsLinesOfAGeneratedImage()
    {
        QList<DrawnLine> drawn;
        const QImage image = page({{QStringLiteral("Password: hunter2secret"), QPoint(40, 70)},
                                   {QStringLiteral("maria.lopez@example.com"), QPoint(40, 190)}},
                                  &drawn);
        TesseractTextRecognizer recognizer(1);
        QObject guard;
        std::optional<TextRecognition> answer;
        QThread *answeredOn = nullptr;
        recognizer.recognize(image, &guard, [&](const TextRecognition &r) {
            answer = r;
            answeredOn = QThread::currentThread();
        });
        QVERIFY(!answer); // nothing before the main loop turns
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 60000);
        QCOMPARE(answeredOn, QThread::currentThread());
        QVERIFY2(!answer->error, qPrintable(answer->error.value_or(QString())));
        QVERIFY2(answer->regions.size() == 2, qPrintable(describe(answer->regions)));
        for (int i = 0; i < 2; ++i) {
            const RecognizedTextRegion &region = answer->regions[i];
            QCOMPARE(region.text, drawn[i].text);
            const QRectF expected = unitRect(drawn[i].box, image.size());
            // The recogniser's box hugs the ink to within a few pixels.
            QVERIFY2(qAbs(region.rect.left() - expected.left()) < 0.01
                         && qAbs(region.rect.top() - expected.top()) < 0.03
                         && qAbs(region.rect.right() - expected.right()) < 0.01
                         && qAbs(region.rect.bottom() - expected.bottom()) < 0.03,
                     qPrintable(describe(answer->regions)));
        }
    }

    // Lines are read on several engines at once, the widest first; the answer
    // still lists them top to bottom, each with its own text and box. A line
    // at the very edge of the image is read too (its cut-out margin is
    // clipped to the image).
    void keepsLineOrderOnSeveralEngines_data()
    {
        QTest::addColumn<int>("engines");
        QTest::addRow("one engine") << 1;
        QTest::addRow("three engines") << 3;
        QTest::addRow("more engines than lines") << 8;
    }

    void keepsLineOrderOnSeveralEngines()
    {
        QFETCH(int, engines);
        QList<DrawnLine> drawn;
        // Widths out of order, so the widest-first hand-out reorders them.
        const QImage image = page({{QStringLiteral("Quarterly report"), QPoint(40, 60)},
                                   {QStringLiteral("Please send the signed invoices by Friday"), QPoint(40, 150)},
                                   {QStringLiteral("Room 4"), QPoint(40, 240)},
                                   {QStringLiteral("The meeting moved to the third floor"), QPoint(40, 330)},
                                   {QStringLiteral("Thanks"), QPoint(40, 420)},
                                   {QStringLiteral("Last line at the bottom"), QPoint(1, 478)}},
                                  &drawn, QSize(960, 480));
        TesseractTextRecognizer recognizer(engines);
        const TextRecognition result = recognizer.recognizeNow(image);
        QVERIFY2(!result.error, qPrintable(result.error.value_or(QString())));
        const QString wrong = mismatch(result.regions, drawn, image.size());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Recognitions started together, and one run on the calling thread
    // meanwhile, share the engines one after another: each answer is about
    // its own image.
    void overlappingRecognitionsKeepTheirOwnAnswers()
    {
        QList<DrawnLine> drawnA, drawnB, drawnC;
        const QImage a = page({{QStringLiteral("alpha first page"), QPoint(40, 70)},
                               {QStringLiteral("second line of alpha"), QPoint(40, 190)}},
                              &drawnA);
        const QImage b = page({{QStringLiteral("bravo has one line"), QPoint(40, 130)}}, &drawnB);
        const QImage c = page({{QStringLiteral("charlie on the calling thread"), QPoint(40, 70)},
                               {QStringLiteral("and a second one"), QPoint(40, 190)}},
                              &drawnC);
        TesseractTextRecognizer recognizer(3);
        QObject guard;
        std::optional<TextRecognition> answerA, answerB;
        recognizer.recognize(a, &guard, [&](const TextRecognition &r) { answerA = r; });
        recognizer.recognize(b, &guard, [&](const TextRecognition &r) { answerB = r; });
        const TextRecognition answerC = recognizer.recognizeNow(c);
        QTRY_VERIFY_WITH_TIMEOUT(answerA && answerB, 60000);
        for (const auto &[answer, drawn, image] :
             {std::tuple(*answerA, drawnA, a), std::tuple(*answerB, drawnB, b), std::tuple(answerC, drawnC, c)}) {
            QVERIFY2(!answer.error, qPrintable(answer.error.value_or(QString())));
            const QString wrong = mismatch(answer.regions, drawn, image.size());
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }

    void unusableLanguageDataIsAnError_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<TextRecognitionFailure>("failure");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing") << QByteArray() << TextRecognitionFailure::dataMissing
                                 << "The English text recognition data (%1) is missing.";
        QTest::newRow("not language data") << QByteArray("Not language data at all.\n").repeated(40)
                                           << TextRecognitionFailure::dataUnloadable
                                           << "The English text recognition data (%1) could not be loaded.";
        QTest::newRow("empty") << QByteArray("") << TextRecognitionFailure::dataUnloadable
                               << "The English text recognition data (%1) could not be loaded.";
    }

    // The language data missing from the folder Tesseract looks in, or
    // there but no language data: each recognition says which, and names
    // the file (the first load, and the one after, which tries again).
    void unusableLanguageDataIsAnError()
    {
        QFETCH(QByteArray, contents);
        QFETCH(TextRecognitionFailure, failure);
        QFETCH(QString, error);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("eng.traineddata"));
        if (!contents.isNull()) {
            QFile data(file);
            QVERIFY(data.open(QIODevice::WriteOnly));
            data.write(contents);
        }
        TesseractTextRecognizer recognizer(2, folder.path());
        QList<DrawnLine> drawn;
        const QImage image = page({{QStringLiteral("unread"), QPoint(40, 70)}}, &drawn);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const TextRecognition result = recognizer.recognizeNow(image);
            QCOMPARE(result.error.value_or(QString()), error.arg(file));
            QCOMPARE(result.failure, failure);
            QVERIFY(result.regions.isEmpty());
        }
    }

    void emptyAndNullImages()
    {
        TesseractTextRecognizer recognizer(1);
        QImage blank(200, 100, QImage::Format_RGB32);
        blank.fill(Qt::white);
        const TextRecognition none = recognizer.recognizeNow(blank);
        QVERIFY(!none.error);
        QVERIFY(none.regions.isEmpty());
        const TextRecognition null = recognizer.recognizeNow(QImage());
        QCOMPARE(null.error.value_or(QString()), QStringLiteral("The screenshot file could not be read."));
        QCOMPARE(null.failure, TextRecognitionFailure::unreadableImage);
    }

    void goneGuardGetsNothing()
    {
        bool called = false;
        {
            TesseractTextRecognizer recognizer(1);
            auto guard = std::make_unique<QObject>();
            QImage blank(200, 100, QImage::Format_RGB32);
            blank.fill(Qt::white);
            recognizer.recognize(blank, guard.get(), [&](const TextRecognition &) { called = true; });
            guard.reset();
        } // waits for the worker
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QVERIFY(!called);
    }

    // The quality goal on the shared desktop screenshot, shown at the scales
    // users capture it at (zoomed out, HiDPI, zoomed in): smart redaction
    // covers every sensitive value of the kinds the rules name, and the line
    // that covers it was read well enough to match that value's own rule.
    void coversTheSensitiveValuesOfTheDesktopFixture_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QString>("rule");
        // Ink boxes of the values, in pixels of the full-size fixture.
        const QList<std::tuple<QString, QRect, QString>> values = {
            {"API token, code line 5", QRect(QPoint(230, 414), QPoint(1023, 439)), "label"},
            {"password in code, line 6", QRect(QPoint(231, 460), QPoint(913, 485)), "label"},
            {"e-mail in code, line 14", QRect(QPoint(295, 828), QPoint(1053, 853)), "e-mail"},
            {"e-mail in the comment, line 21", QRect(QPoint(230, 1150), QPoint(838, 1175)), "e-mail"},
            {"e-mail in the form", QRect(QPoint(1818, 445), QPoint(2193, 472)), "e-mail"},
            {"password under its label", QRect(QPoint(1818, 625), QPoint(2027, 646)), "value of Password:"},
            {"card number", QRect(QPoint(1816, 806), QPoint(2123, 826)), "card"},
        };
        for (double scale : desktopScales())
            for (const auto &[name, box, rule] : values)
                QTest::addRow("%.2fx %s", scale, qPrintable(name)) << scale << box << rule;
    }

    void coversTheSensitiveValuesOfTheDesktopFixture()
    {
        QFETCH(double, scale);
        QFETCH(QRect, box);
        QFETCH(QString, rule);
        const SmartRedactionResult *result = desktopRedaction(scale);
        if (!result)
            return;
        QCOMPARE(result->outcome, SmartRedactionOutcome::Kind::added);
        const QRectF unit = unitRect(box, desktopSize());
        QStringList covering;
        bool matched = false;
        for (const AnnotationElement &e : result->redactions) {
            if (!contains(e.rect, unit))
                continue;
            covering << e.text;
            matched = matched || matchesRule(rule, e.text, result->redactions);
        }
        QVERIFY2(matched, qPrintable(QStringLiteral("covered by %1 line(s) [%2], none matching the %3 rule; redacted:\n")
                                         .arg(covering.size())
                                         .arg(covering.join(QStringLiteral(" | ")), rule)
                                     + redactedTexts(*result)));
    }

    // No ordinary line of the fixture is touched by a redaction at any of
    // those scales. The pairing of labels with the lines below them adds
    // "def load(path: Path) -> dict:" (below API_KEY / DB_PASSWORD) and
    // "One-time code:" (below "Card number:"); neither is listed here.
    void leavesTheOrdinaryLinesOfTheDesktopFixture_data()
    {
        QTest::addColumn<double>("scale");
        for (double scale : desktopScales())
            QTest::addRow("%.2fx", scale) << scale;
    }

    void leavesTheOrdinaryLinesOfTheDesktopFixture()
    {
        QFETCH(double, scale);
        const SmartRedactionResult *result = desktopRedaction(scale);
        if (!result)
            return;
        const QList<QPair<QString, QRect>> ordinary = {
            {"menu bar", QRect(QPoint(24, 16), QPoint(433, 31))},
            {"editor title", QRect(QPoint(725, 157), QPoint(1015, 180))},
            {"line 1", QRect(QPoint(232, 230), QPoint(367, 255))},
            {"line 2", QRect(QPoint(232, 276), QPoint(399, 301))},
            {"line 3", QRect(QPoint(232, 322), QPoint(602, 347))},
            {"line 9", QRect(QPoint(292, 598), QPoint(645, 623))},
            {"line 10", QRect(QPoint(359, 644), QPoint(662, 669))},
            {"line 12", QRect(QPoint(231, 736), QPoint(395, 759))},
            {"line 13", QRect(QPoint(295, 782), QPoint(771, 807))},
            {"line 15", QRect(QPoint(295, 874), QPoint(896, 899))},
            {"line 16", QRect(QPoint(357, 920), QPoint(928, 945))},
            {"line 18", QRect(QPoint(232, 1012), QPoint(630, 1037))},
            {"line 19", QRect(QPoint(294, 1058), QPoint(380, 1081))},
            {"form title", QRect(QPoint(2119, 277), QPoint(2362, 300))},
            {"Email: label", QRect(QPoint(1793, 378), QPoint(1873, 399))},
            {"Sign in button", QRect(QPoint(2194, 1090), QPoint(2285, 1117))},
        };
        for (const auto &[name, box] : ordinary) {
            const QRectF unit = unitRect(box, desktopSize());
            for (const AnnotationElement &e : result->redactions)
                QVERIFY2(!meets(e.rect, unit, desktopSize()),
                         qPrintable(name + QStringLiteral(" is touched by the redaction of \"") + e.text
                                    + QStringLiteral("\"; redacted:\n") + redactedTexts(*result)));
        }
    }

    // A dark code editor and a light form side by side, their rows at nearly
    // the same heights, shown as they are and zoomed out: every line stays
    // within its own window, the card number is read as a line of its own
    // and matched by the card rule, and the name beside the e-mail line of
    // the code is left alone.
    void keepsTheLinesOfSideBySideWindowsApart_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addRow("1.0x") << 1.0;
        QTest::addRow("0.7x") << 0.7;
    }

    void keepsTheLinesOfSideBySideWindowsApart()
    {
        QFETCH(double, scale);
        QList<DrawnLine> code, form;
        const QImage image = sideBySideWindows(scale, &code, &form);
        TesseractTextRecognizer &recognizer = sharedRecognizer();
        const TextRecognition result = recognizer.recognizeNow(image);
        QVERIFY2(!result.error, qPrintable(result.error.value_or(QString())));
        const QString seen = describe(result.regions);
        const QSize full(1500, 420);
        const double divide = double(windowsDivide) / full.width();
        for (const RecognizedTextRegion &region : result.regions)
            QVERIFY2(region.rect.right() < divide || region.rect.left() > divide,
                     qPrintable(QStringLiteral("\"%1\" crosses from one window into the other; lines read:\n")
                                    .arg(region.text)
                                + seen));

        auto lineAt = [&](const DrawnLine &drawn) -> const RecognizedTextRegion * {
            const QRectF unit = unitRect(drawn.box, full);
            for (const RecognizedTextRegion &region : result.regions)
                if (meets(region.rect, unit, image.size()))
                    return &region;
            return nullptr;
        };
        const RecognizedTextRegion *card = lineAt(form[cardRow]);
        QVERIFY2(card && SensitiveTextDetector::containsPaymentCardNumber(card->text), qPrintable(seen));
        const RecognizedTextRegion *email = lineAt(code[emailRow]);
        QVERIFY2(email && SensitiveTextDetector::containsEmail(email->text), qPrintable(seen));

        const QList<RecognizedTextRegion> selected = SensitiveTextDetector::sensitiveTextRegions(result.regions);
        const QRectF name = unitRect(form[emailRow].box, full);
        for (const RecognizedTextRegion &region : selected)
            QVERIFY2(!meets(SmartRedactor::redactionRect(region.rect), name, image.size()),
                     qPrintable(QStringLiteral("the name is covered with \"%1\"; lines read:\n").arg(region.text)
                                + seen));
    }

    // A line of fixed-width code alone in a dark editor: in a block of one
    // line the page layout does not see the font's pitch, and the line
    // recogniser reads the blank around a full stop or a bracket as a space.
    // The line comes back with the spaces it has and no others, so the
    // e-mail address in it is whole.
    void readsALineOfCodeWithItsOwnSpaces_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("pixelSize");
        const QString call = QStringLiteral("notify(\"ops@northwind.example\")");
        for (int pixelSize : {16, 20, 22})
            QTest::addRow("a call, %d px", pixelSize) << call << pixelSize;
        QTest::addRow("an assignment with spaces, 20 px")
            << QStringLiteral("user = cfg.get(\"user\", \"maria.lopez@example.com\")") << 20;
    }

    void readsALineOfCodeWithItsOwnSpaces()
    {
        QFETCH(QString, code);
        QFETCH(int, pixelSize);
        QFont mono(QStringLiteral("DejaVu Sans Mono"));
        mono.setPixelSize(pixelSize);
        QImage image(QFontMetrics(mono).horizontalAdvance(code) + 80, 4 * pixelSize, QImage::Format_RGB32);
        image.fill(QColor(0x1e, 0x1f, 0x22));
        QPainter painter(&image);
        painter.setFont(mono);
        painter.setPen(QColor(0xc8, 0xd3, 0xe0));
        painter.drawText(QPoint(40, 2 * pixelSize), code);
        painter.end();

        const TextRecognition result = sharedRecognizer().recognizeNow(image);
        QVERIFY2(!result.error, qPrintable(result.error.value_or(QString())));
        QVERIFY2(result.regions.size() == 1, qPrintable(describe(result.regions)));
        const QString &read = result.regions.front().text;
        QVERIFY2(read.count(QLatin1Char(' ')) == code.count(QLatin1Char(' ')), qPrintable(read));
        QVERIFY2(SensitiveTextDetector::containsEmail(read), qPrintable(read));
    }

private:
    static QList<double> desktopScales() { return {0.5, 0.66, 0.75, 1.0, 1.5}; }

    static QSize desktopSize() { return {2880, 1800}; }

    // The row of the code's e-mail address (beside the name in the form) and
    // of the card number in the form, and the middle of the desktop between
    // the two windows.
    static constexpr int emailRow = 1;
    static constexpr int cardRow = 3;
    static constexpr int windowsDivide = 730;

    // A desktop with an editor (dark, fixed-width text) from x 40 to 700 and
    // a form (light, proportional text in white fields) from 760 to 1460; row
    // i of the form sits 3 pixels below row i of the code. Drawn at full
    // size, then scaled smoothly by `scale`; the boxes are those of the full
    // size (the same in unit coordinates).
    static QImage sideBySideWindows(double scale, QList<DrawnLine> *code, QList<DrawnLine> *form)
    {
        QImage image(1500, 420, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient desktop(0, 0, 1500, 420);
        desktop.setColorAt(0, QColor(0x5b, 0x2a, 0x86));
        desktop.setColorAt(1, QColor(0xe0, 0x7a, 0x70));
        painter.fillRect(image.rect(), desktop);
        painter.fillRect(QRect(QPoint(40, 40), QPoint(700, 380)), QColor(0x1e, 0x1f, 0x22));
        painter.fillRect(QRect(QPoint(760, 40), QPoint(1460, 380)), QColor(0xf3, 0xf4, 0xf6));
        QFont mono(QStringLiteral("DejaVu Sans Mono"));
        mono.setPixelSize(20);
        QFont sans(QStringLiteral("Inter"));
        sans.setPixelSize(20);
        const QStringList codeLines = {
            QStringLiteral("for order in orders:"),
            QStringLiteral("    notify(\"ops@northwind.example\")"),
            QStringLiteral("    total += order.amount"),
            QStringLiteral("    log.info(\"shipped\", order.id)"),
            QStringLiteral("return total"),
        };
        const QStringList formLines = {
            QStringLiteral("Shipping address"),    QStringLiteral("Daniel Fischer"),
            QStringLiteral("Payment"),             QStringLiteral("4242 4242 4242 4242"),
            QStringLiteral("Delivery on Tuesday"),
        };
        for (int row = 0; row < codeLines.size(); ++row) {
            const int baseline = 100 + 60 * row;
            painter.setFont(mono);
            painter.setPen(QColor(0xc8, 0xd3, 0xe0));
            const QPoint codeOrigin(70, baseline);
            painter.drawText(codeOrigin, codeLines[row]);
            code->append({codeLines[row], QFontMetrics(mono).tightBoundingRect(codeLines[row]).translated(codeOrigin)});
            painter.setFont(sans);
            painter.setPen(QColor(0xc9, 0xcd, 0xd3));
            painter.setBrush(Qt::white);
            painter.drawRect(QRect(790, baseline - 24, 600, 36));
            painter.setPen(QColor(0x22, 0x24, 0x28));
            const QPoint formOrigin(800, baseline + 3);
            painter.drawText(formOrigin, formLines[row]);
            form->append({formLines[row], QFontMetrics(sans).tightBoundingRect(formLines[row]).translated(formOrigin)});
        }
        painter.end();
        if (scale == 1)
            return image;
        return image.scaled(int(std::lround(image.width() * scale)), int(std::lround(image.height() * scale)),
                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    // One recogniser for the fixture tests: its engines are loaded once.
    TesseractTextRecognizer &sharedRecognizer()
    {
        if (!m_recognizer)
            m_recognizer = std::make_unique<TesseractTextRecognizer>();
        return *m_recognizer;
    }

    // Smart redaction of the shared fixture scaled smoothly by `scale`, run
    // once per scale; null (with the test skipped or failed) when it cannot run.
    const SmartRedactionResult *desktopRedaction(double scale)
    {
        const int key = int(std::lround(scale * 100));
        if (auto found = m_desktopResults.find(key); found != m_desktopResults.end())
            return &found->second;
        if (m_desktop.isNull()) {
            const QString path = testsupport::sharedFixture(QStringLiteral("desktop-2880x1800.png"));
            if (path.isEmpty()) {
                QTest::qSkip("the shared fixtures folder is not beside the checkout", __FILE__, __LINE__);
                return nullptr;
            }
            QImageReader reader(path);
            m_desktop = reader.read();
            if (m_desktop.isNull() || m_desktop.size() != desktopSize()) {
                QTest::qFail("the desktop fixture cannot be read", __FILE__, __LINE__);
                return nullptr;
            }
        }
        const QImage image = scale == 1 ? m_desktop
                                        : m_desktop.scaled(int(std::lround(m_desktop.width() * scale)),
                                                           int(std::lround(m_desktop.height() * scale)),
                                                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        SmartRedactor redactor(sharedRecognizer());
        EditorState editor(nullptr);
        std::optional<SmartRedactionResult> result;
        redactor.apply(&editor, false, image, {}, [&](const SmartRedactionResult &r) { result = r; });
        if (!QTest::qWaitFor([&]() { return result.has_value(); }, 120000)) {
            QTest::qFail("smart redaction gave no answer", __FILE__, __LINE__);
            return nullptr;
        }
        return &m_desktopResults.emplace(key, *result).first->second;
    }

    // Does `text`, the line of a redaction, match `rule`? A value under its
    // label looks like a value, is nothing sensitive by itself, and its label
    // was redacted too.
    static bool matchesRule(const QString &rule, const QString &text, const QList<AnnotationElement> &redactions)
    {
        if (rule == QLatin1String("e-mail"))
            return SensitiveTextDetector::containsEmail(text);
        if (rule == QLatin1String("card"))
            return SensitiveTextDetector::containsPaymentCardNumber(text);
        if (rule == QLatin1String("label"))
            return SensitiveTextDetector::isSensitiveLabel(text);
        if (rule == QLatin1String("value of Password:"))
            return SensitiveTextDetector::looksLikeSensitiveValueCandidate(text)
                && !SensitiveTextDetector::looksSensitive(text)
                && std::any_of(redactions.begin(), redactions.end(),
                               [](const AnnotationElement &e) { return e.text.trimmed() == QLatin1String("Password:"); });
        return false;
    }

    static QString redactedTexts(const SmartRedactionResult &result)
    {
        QStringList out;
        for (const AnnotationElement &e : result.redactions)
            out << e.text;
        return out.join(QLatin1Char('\n'));
    }

    std::unique_ptr<TesseractTextRecognizer> m_recognizer;
    QImage m_desktop;
    std::map<int, SmartRedactionResult> m_desktopResults;
};

QTEST_MAIN(TextRecognitionTest)
#include "tst_text_recognition.moc"
