#include "platform/media/LayoutTextLine.h"

#include <QPainter>
#include <QTest>

namespace {

using Boxes = QList<QRectF>;

// A page of `background`, with `panel` painted over the rectangle given.
QImage page(const QColor &background, const QRect &panel = {}, const QColor &panelColour = {})
{
    QImage image(400, 60, QImage::Format_RGB32);
    image.fill(background);
    if (!panel.isNull()) {
        QPainter painter(&image);
        painter.fillRect(panel, panelColour);
    }
    return image;
}

QString describe(const QList<LayoutTextLine> &runs)
{
    QStringList out;
    for (const LayoutTextLine &run : runs) {
        QStringList words;
        for (const QRectF &w : run.words)
            words << QStringLiteral("%1-%2").arg(w.left()).arg(w.right());
        out << QStringLiteral("[%1,%2 %3x%4: %5]")
                   .arg(run.box.x())
                   .arg(run.box.y())
                   .arg(run.box.width())
                   .arg(run.box.height())
                   .arg(words.join(QLatin1Char(' ')));
    }
    return out.join(QLatin1Char(' '));
}

// Rows of letter-like strokes (2 pixels wide, 6 apart) from x = 10 to 125,
// each given as its top and height, in `ink` on `ground`.
QImage strokeRows(const QList<QPair<int, int>> &rows, const QColor &ink = Qt::black, const QColor &ground = Qt::white)
{
    QImage image = page(ground);
    QPainter painter(&image);
    for (const auto &[top, height] : rows)
        for (int x = 10; x < 130; x += 6)
            painter.fillRect(QRect(x, top, 2, height), ink);
    return image;
}

} // namespace

class LayoutTextLineTest : public QObject
{
    Q_OBJECT

private slots:
    // Word boxes of one layout line on a page; the runs come back with the
    // boxes of their own words.
    void cutsAtWideGapsAndBackgroundChanges_data()
    {
        QTest::addColumn<QImage>("pixels");
        QTest::addColumn<Boxes>("words");
        QTest::addColumn<QList<Boxes>>("runs");
        const QImage plain = page(Qt::white);
        // Dark editor up to x = 200, light form after it, no gap between.
        const QImage twoWindows = page(Qt::white, QRect(0, 0, 200, 60), QColor(0x1e, 0x1f, 0x22));

        const QRectF a(10, 20, 40, 16), b(56, 20, 40, 16), c(102, 20, 40, 16);
        QTest::addRow("one word") << plain << Boxes{a} << QList<Boxes>{{a}};
        QTest::addRow("ordinary spaces") << plain << Boxes{a, b, c} << QList<Boxes>{{a, b, c}};
        // Letters 12 high: gaps up to 36 pixels stay within the run.
        const QRectF far(200, 20, 40, 16);
        QTest::addRow("wide gap") << plain << Boxes{a, b, far} << QList<Boxes>{{a, b}, {far}};
        const QRectF code(100, 20, 40, 16), lastCode(146, 20, 48, 16), firstForm(206, 20, 40, 16),
            secondForm(252, 20, 40, 16);
        QTest::addRow("editor beside a form")
            << twoWindows << Boxes{code, lastCode, firstForm, secondForm}
            << QList<Boxes>{{code, lastCode}, {firstForm, secondForm}};
        // A strip of another colour between two words on one background:
        // the desktop between two windows of the same face.
        const QImage desktopBetween = page(Qt::white, QRect(98, 0, 4, 60), QColor(0x80, 0x30, 0x90));
        QTest::addRow("desktop strip between") << desktopBetween << Boxes{a, b, c} << QList<Boxes>{{a, b}, {c}};
    }

    void cutsAtWideGapsAndBackgroundChanges()
    {
        QFETCH(QImage, pixels);
        QFETCH(Boxes, words);
        QFETCH(QList<Boxes>, runs);
        QRectF box;
        for (const QRectF &w : words)
            box = box.isNull() ? w : box.united(w);
        const LayoutTextLine line{box, words, 12};
        const QList<LayoutTextLine> got = line.runs(pixels);
        QVERIFY2(got.size() == runs.size(), qPrintable(describe(got)));
        for (int i = 0; i < runs.size(); ++i) {
            QCOMPARE(got[i].words, runs[i]);
            QRectF expected;
            for (const QRectF &w : runs[i])
                expected = expected.isNull() ? w : expected.united(w);
            QCOMPARE(got[i].box, runs.size() == 1 ? box : expected);
            QCOMPARE(got[i].xHeight, 12.0);
        }
    }

    // Layout lines of one row that stand close on one background are one
    // run; the same lines across a change of background stay apart, as do
    // lines of different rows.
    void joinsRunsOfOneRow_data()
    {
        QTest::addColumn<QImage>("pixels");
        QTest::addColumn<QList<LayoutTextLine>>("lines");
        QTest::addColumn<QList<Boxes>>("runs");
        const QRectF keyword(10, 20, 30, 16), rest(50, 21, 120, 15), below(10, 50, 60, 10);
        const QList<LayoutTextLine> split = {{keyword, {keyword}, 12}, {rest, {rest}, 12}};
        QTest::addRow("keyword column") << page(Qt::white) << split << QList<Boxes>{{keyword, rest}};
        QTest::addRow("across a window edge")
            << page(Qt::white, QRect(0, 0, 45, 60), QColor(0x1e, 0x1f, 0x22)) << split
            << QList<Boxes>{{keyword}, {rest}};
        QTest::addRow("next row") << page(Qt::white)
                                  << QList<LayoutTextLine>{{keyword, {keyword}, 12}, {below, {below}, 8}}
                                  << QList<Boxes>{{keyword}, {below}};
    }

    void joinsRunsOfOneRow()
    {
        QFETCH(QImage, pixels);
        QFETCH(QList<LayoutTextLine>, lines);
        QFETCH(QList<Boxes>, runs);
        const QList<LayoutTextLine> got = LayoutTextLine::pageRuns(lines, pixels);
        QVERIFY2(got.size() == runs.size(), qPrintable(describe(got)));
        for (int i = 0; i < runs.size(); ++i)
            QCOMPARE(got[i].words, runs[i]);
    }

    // Word boxes of a line with the boxes of its letters: a line in a
    // fixed-width font (letters 10 pixels apart) split by the layout around
    // a full stop is one word again; its real spaces (two pitches from letter
    // to letter) stay. A proportional line keeps its words.
    void joinsWordsSplitWithinAFixedWidthWord_data()
    {
        QTest::addColumn<Boxes>("words");
        QTest::addColumn<Boxes>("letters");
        QTest::addColumn<Boxes>("joined");
        // Letters of a fixed-width font, `count` of them from `first` on.
        auto letters = [](double first, int count, double pitch = 10) {
            Boxes boxes;
            for (int i = 0; i < count; ++i)
                boxes.append(QRectF(first + i * pitch + 2, 20, pitch - 4, 12));
            return boxes;
        };
        // "northwind." and "example" (the layout split after the stop).
        const QRectF northwind(102, 20, 96, 12), example(202, 20, 66, 12);
        QTest::addRow("split at a full stop")
            << Boxes{northwind, example} << letters(100, 10) + letters(200, 7) << Boxes{northwind.united(example)};
        // "user = cfg": one pitch left blank on either side of the sign.
        const QRectF user(102, 20, 36, 12), sign(152, 20, 6, 12), cfg(172, 20, 26, 12);
        QTest::addRow("real spaces") << Boxes{user, sign, cfg}
                                     << letters(100, 4) + letters(150, 1) + letters(170, 3) << Boxes{user, sign, cfg};
        // A colon in two pieces in the middle of its place.
        Boxes withColon = letters(100, 5);
        withColon.append({QRectF(153, 20, 4, 3), QRectF(153, 29, 4, 3)});
        withColon += letters(170, 4);
        const QRectF key(102, 20, 56, 12), value(172, 20, 36, 12);
        QTest::addRow("a colon, then a space") << Boxes{key, value} << withColon << Boxes{key, value};
        // Letters of many widths: no pitch to measure against.
        const Boxes uneven = {QRectF(100, 20, 3, 12), QRectF(106, 20, 12, 12), QRectF(121, 20, 6, 12),
                              QRectF(129, 20, 3, 12), QRectF(134, 20, 14, 12), QRectF(152, 20, 5, 12),
                              QRectF(160, 20, 9, 12),  QRectF(171, 20, 3, 12),  QRectF(176, 20, 11, 12)};
        const QRectF first(100, 20, 48, 12), second(152, 20, 35, 12);
        QTest::addRow("proportional") << Boxes{first, second} << uneven << Boxes{first, second};
    }

    void joinsWordsSplitWithinAFixedWidthWord()
    {
        QFETCH(Boxes, words);
        QFETCH(Boxes, letters);
        QFETCH(Boxes, joined);
        QCOMPARE(LayoutTextLine::wordsAtPitch(words, letters), joined);
    }

    // One run whose box holds the strokes; it comes back as the rows of
    // text it holds, each with the box of its ink.
    void splitsIntoTheLinesOfTextItHolds_data()
    {
        QTest::addColumn<QImage>("pixels");
        QTest::addColumn<Boxes>("rows");
        const QList<QPair<int, int>> threeLines{{8, 9}, {21, 9}, {34, 9}};
        const Boxes three{QRectF(10, 8, 116, 9), QRectF(10, 21, 116, 9), QRectF(10, 34, 116, 9)};
        QTest::addRow("three lines of a terminal") << strokeRows(threeLines) << three;
        QTest::addRow("light on dark") << strokeRows(threeLines, Qt::white, QColor(0x1e, 0x1f, 0x22)) << three;
        // Dots over the letters, an underline under them: one line.
        const Boxes one{QRectF(10, 8, 116, 14)};
        QTest::addRow("dots above") << strokeRows({{8, 2}, {12, 10}}) << one;
        QTest::addRow("underline below") << strokeRows({{8, 10}, {20, 2}}) << one;
        QTest::addRow("one line") << strokeRows({{8, 14}}) << one;
    }

    void splitsIntoTheLinesOfTextItHolds()
    {
        QFETCH(QImage, pixels);
        QFETCH(Boxes, rows);
        const QRectF box(8, 6, 124, 40);
        const QRectF word(8, 6, 60, 40);
        const LayoutTextLine run{box, {word, QRectF(70, 6, 62, 40)}, 20};
        const QList<LayoutTextLine> split = run.textRows(pixels);
        if (rows.size() == 1) {
            QCOMPARE(describe(split), describe({run}));
            return;
        }
        QCOMPARE(split.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(split[i].box, rows[i]);
            // The run's words, cut to the row.
            QCOMPARE(split[i].words.size(), 2);
            QCOMPARE(split[i].words.first(), word & rows[i]);
            QVERIFY2(split[i].xHeight > 0 && split[i].xHeight < rows[i].height(), qPrintable(describe(split)));
        }
    }

    void readingScale_data()
    {
        QTest::addColumn<double>("xHeight");
        QTest::addColumn<double>("scale");
        QTest::addRow("unknown") << 0.0 << 1.0;
        QTest::addRow("half-size screen text") << 8.0 << 2.0;
        QTest::addRow("tiny text, at most 4x") << 2.0 << 4.0;
        QTest::addRow("ordinary screen text") << 16.0 << 1.0;
        QTest::addRow("readable as it is") << 24.0 << 1.0;
        QTest::addRow("large text reduced") << 32.0 << 0.75;
    }

    void readingScale()
    {
        QFETCH(double, xHeight);
        QFETCH(double, scale);
        QCOMPARE(LayoutTextLine::readingScale(xHeight), scale);
    }
};

QTEST_MAIN(LayoutTextLineTest)
#include "tst_layout_text_line.moc"
