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
