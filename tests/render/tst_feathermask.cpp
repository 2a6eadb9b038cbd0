// The feathered mask of a long rounded rectangle, made from a short one with
// its middle repeated, against blurring the whole mask: the same pixels,
// whatever the size, sub-pixel extent, corner radius and blur, including
// sides too short to shorten and corners cut to half a side; also for any
// part of it asked for alone, and its pieces cover it once, the opaque ones
// fully covered.
#include "render/FeatherMask.h"

#include <QDir>
#include <QtTest>

namespace {

struct Shape
{
    QSizeF size;
    qreal radius;
    qreal sigma;
    int margin;
    bool opaqueInside;
};

} // namespace

Q_DECLARE_METATYPE(Shape)

class FeatherMaskTest : public QObject
{
    Q_OBJECT

private slots:
    void shortFormMatchesWholeBlur_data();
    void shortFormMatchesWholeBlur();
};

void FeatherMaskTest::shortFormMatchesWholeBlur_data()
{
    QTest::addColumn<Shape>("shape");
    // Margins as the canvas takes them: the blur's reach.
    QTest::newRow("wide patch, fractional sides") << Shape{{978.37, 330.61}, 8, 12, 36, true};
    QTest::newRow("wide blur") << Shape{{1400.5, 900.25}, 8, 40, 120, true};
    QTest::newRow("long on one side only") << Shape{{1200.8, 60.3}, 8, 20, 60, false};
    QTest::newRow("corner radius cut to half the short side") << Shape{{800.4, 12.2}, 8, 3, 9, false};
    QTest::newRow("zoomed: larger corners") << Shape{{640.1, 480.9}, 10, 15, 45, true};
    QTest::newRow("square corners") << Shape{{500.5, 300.5}, 0, 6, 18, true};
    QTest::newRow("too short to shorten") << Shape{{90.7, 70.2}, 8, 20, 60, false};
    QTest::newRow("one-pixel blur") << Shape{{300.3, 200.6}, 8, 1, 3, true};
}

void FeatherMaskTest::shortFormMatchesWholeBlur()
{
    QFETCH(Shape, shape);
    const QImage whole = FeatherMask::roundedRectWhole(shape.size, shape.radius, shape.sigma, shape.margin);
    const FeatherMask mask = FeatherMask::roundedRect(shape.size, shape.radius, shape.sigma, shape.margin);
    QVERIFY(!whole.isNull());
    QVERIFY(!mask.isNull());
    QCOMPARE(mask.size(), whole.size());
    // The inside is covered and the outer ring left clear.
    const QPoint centre(whole.width() / 2, whole.height() / 2);
    QVERIFY(qAlpha(whole.pixel(centre)) > 200);
    QCOMPARE(qAlpha(whole.pixel(0, 0)), 0);
    const QImage made = mask.toImage();
    QCOMPARE(made.format(), whole.format());
    if (made != whole) {
        whole.save(QDir::temp().filePath(QStringLiteral("feather-whole.png")));
        made.save(QDir::temp().filePath(QStringLiteral("feather-short.png")));
        QFAIL("the short form's pixels differ from the whole blur's (both saved to the temporary folder)");
    }
    // A part across the repeated middle and the far corner.
    const QRect part(whole.width() / 3, whole.height() / 4, whole.width() * 2 / 3, whole.height() / 2);
    QCOMPARE(mask.image(part), whole.copy(part));

    QRegion covered;
    int opaque = 0;
    for (const FeatherMask::Piece &piece : mask.pieces()) {
        QVERIFY(!covered.intersects(piece.area));
        covered += piece.area;
        opaque += piece.opaque;
        if (piece.opaque) {
            for (int y = piece.area.top(); y <= piece.area.bottom(); y += 7)
                for (int x = piece.area.left(); x <= piece.area.right(); x += 7)
                    QCOMPARE(whole.pixel(x, y), 0xffffffffu);
        }
    }
    QCOMPARE(covered, QRegion(whole.rect()));
    // Both sides shortened: the inside is one opaque piece, never made.
    QCOMPARE(opaque, shape.opaqueInside ? 1 : 0);
}

QTEST_GUILESS_MAIN(FeatherMaskTest)
#include "tst_feathermask.moc"
