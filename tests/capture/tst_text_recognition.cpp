#include "support/TestSupport.h"

#include "capture/SensitiveTextDetector.h"
#include "capture/SmartRedactor.h"
#include "model/EditorState.h"
#include "platform/TesseractTextRecognizer.h"

#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <tuple>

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

    void missingLanguageDataIsAnError()
    {
        QTemporaryDir empty;
        TesseractTextRecognizer recognizer(2, empty.path());
        QList<DrawnLine> drawn;
        const QImage image = page({{QStringLiteral("unread"), QPoint(40, 70)}}, &drawn);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const TextRecognition result = recognizer.recognizeNow(image);
            QCOMPARE(result.error.value_or(QString()),
                     QStringLiteral("The English text recognition data could not be loaded."));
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

    // The quality goal on the shared desktop screenshot: smart redaction covers
    // every sensitive value of the kinds the rules name and no ordinary code
    // line, except "def load(path: Path) -> dict:", which the pairing selects
    // as a value under the API_KEY / DB_PASSWORD labels.
    void coversTheSensitiveValuesOfTheDesktopFixture()
    {
        const QString path = testsupport::sharedFixture(QStringLiteral("desktop-2880x1800.png"));
        if (path.isEmpty())
            QSKIP("the shared fixtures folder is not beside the checkout");
        QImageReader reader(path);
        const QImage image = reader.read();
        QVERIFY(!image.isNull());

        TesseractTextRecognizer recognizer(1);
        SmartRedactor redactor(recognizer);
        EditorState editor(nullptr);
        std::optional<SmartRedactionResult> result;
        redactor.apply(&editor, false, image, {}, [&](const SmartRedactionResult &r) { result = r; });
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 120000);
        const QList<RecognizedTextRegion> lines = recognizer.recognizeNow(image).regions;
        QCOMPARE(result->outcome, SmartRedactionOutcome::Kind::added);

        // Ink boxes of the lines, in pixels, measured once on the fixture.
        const QList<QPair<QString, QRect>> values = {
            {"API token, code line 5", QRect(QPoint(230, 414), QPoint(1023, 439))},
            {"password in code, line 6", QRect(QPoint(231, 460), QPoint(913, 485))},
            {"e-mail in code, line 14", QRect(QPoint(295, 828), QPoint(1053, 853))},
            {"e-mail in the comment, line 21", QRect(QPoint(230, 1150), QPoint(838, 1175))},
            {"e-mail in the form", QRect(QPoint(1818, 445), QPoint(2193, 472))},
            {"password under its label", QRect(QPoint(1818, 625), QPoint(2027, 646))},
            {"card number", QRect(QPoint(1816, 806), QPoint(2123, 826))},
        };
        const QList<QPair<QString, QRect>> ordinary = {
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
        };
        const QString seen = describe(lines);
        for (const auto &[name, box] : values) {
            const QRectF unit = unitRect(box, image.size());
            const bool covered = std::any_of(result->redactions.begin(), result->redactions.end(),
                                             [&](const AnnotationElement &e) { return contains(e.rect, unit); });
            QVERIFY2(covered, qPrintable(name + QStringLiteral(" is not covered; lines read:\n") + seen));
        }
        for (const auto &[name, box] : ordinary) {
            const QRectF unit = unitRect(box, image.size());
            for (const AnnotationElement &e : result->redactions)
                QVERIFY2(!meets(e.rect, unit, image.size()),
                         qPrintable(name + QStringLiteral(" is touched by the redaction of \"") + e.text
                                    + QStringLiteral("\"; lines read:\n") + seen));
        }
    }
};

QTEST_MAIN(TextRecognitionTest)
#include "tst_text_recognition.moc"
