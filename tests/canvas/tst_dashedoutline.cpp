// A rounded outline drawn dash by dash against the same outline drawn with
// Qt's dashed pen along the rounded-rectangle path: the dashes fall in the
// same places (the pattern starting at the top of the left edge, running
// clockwise, round the corners), at any size, corner radius, scale and
// sub-pixel placement, also painted through a clip (dashes outside it are
// left out). The pen measures a corner along the flattened curve,
// the outline along the arc itself, so a dash's end may sit a fraction of a
// pixel apart: both pictures are blurred by one pixel before they are
// compared, which leaves such a shift small and a dash in a gap large.
#include "canvas/DashedOutline.h"
#include "render/AnnotationPainter.h"
#include "render/Pens.h"
#include "render/PixelFilters.h"

#include <QDir>
#include <QPainter>
#include <QtTest>

#include <algorithm>

namespace {

struct Outline
{
    QSize imageSize;
    qreal scale;
    QRectF rect;
    qreal radius;
    qreal width;
    // Largest channel difference after the blur. A whole dash out of place
    // leaves about 100; an end moved by half a pixel about 20. Elliptical
    // corners (a radius cut on one side only) are walked by angle, not by
    // length, which moves ends on them a little further.
    int tolerance = 40;
    QRect clip = QRect();  // device pixels; empty: none
};

QImage draw(const Outline &o, bool dashByDash)
{
    QImage image(o.imageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(30, 60, 90));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (!o.clip.isEmpty())
        p.setClipRect(o.clip);
    p.scale(o.scale, o.scale);
    const QColor white = QColor::fromRgbF(1, 1, 1, 0.88f);
    if (dashByDash) {
        DashedOutline::draw(p, o.rect, o.radius, white, o.width, 7, 5);
    } else {
        p.setBrush(Qt::NoBrush);
        p.setPen(Pens::dashed(white, o.width, 7, 5, Qt::FlatCap, Qt::MiterJoin));
        p.drawPath(AnnotationPainter::roundedRect(o.rect, o.radius));
    }
    return image;
}

int largestDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                              std::abs(qBlue(pa) - qBlue(pb))});
        }
    }
    return worst;
}

} // namespace

Q_DECLARE_METATYPE(Outline)

class DashedOutlineTest : public QObject
{
    Q_OBJECT

private slots:
    void matchesTheDashedPen_data();
    void matchesTheDashedPen();
};

void DashedOutlineTest::matchesTheDashedPen_data()
{
    QTest::addColumn<Outline>("outline");
    QTest::newRow("selection outline") << Outline{{700, 400}, 1, QRectF(40.3, 30.6, 600.2, 300.7), 10, 2};
    QTest::newRow("crop draft") << Outline{{400, 300}, 1, QRectF(20.5, 20.5, 300, 200), 2, 2};
    QTest::newRow("zoomed out") << Outline{{500, 400}, 0.79, QRectF(50.1, 40.9, 500, 380), 10, 2};
    QTest::newRow("square corners") << Outline{{300, 200}, 1, QRectF(20, 20, 250, 150), 0, 2};
    QTest::newRow("radius cut to half a thin side") << Outline{{300, 100}, 1, QRectF(20.2, 40.4, 250, 12), 10, 2, 56};
    QTest::newRow("thick") << Outline{{400, 300}, 1, QRectF(30.7, 30.2, 320, 210), 10, 6};
    QTest::newRow("partial repaint across a corner")
        << Outline{{700, 400}, 1, QRectF(40.3, 30.6, 600.2, 300.7), 10, 2, 40, QRect(500, 200, 160, 150)};
}

void DashedOutlineTest::matchesTheDashedPen()
{
    QFETCH(Outline, outline);
    const QImage pen = draw(outline, false);
    const QImage dashes = draw(outline, true);
    // Some dash is drawn at all, and the inside is left alone.
    QVERIFY(dashes != draw(Outline{outline.imageSize, outline.scale, QRectF(), 0, 1, 0}, true));
    const QPointF centre = outline.rect.center() * outline.scale;
    QCOMPARE(dashes.pixel(centre.toPoint()), pen.pixel(centre.toPoint()));
    const int worst = largestDifference(PixelFilters::gaussianBlur(pen, 1), PixelFilters::gaussianBlur(dashes, 1));
    if (worst > outline.tolerance) {
        pen.save(QDir::temp().filePath(QStringLiteral("dashes-pen.png")));
        dashes.save(QDir::temp().filePath(QStringLiteral("dashes-own.png")));
    }
    QVERIFY2(worst <= outline.tolerance, qPrintable(QStringLiteral("largest channel difference %1").arg(worst)));
}

QTEST_GUILESS_MAIN(DashedOutlineTest)
#include "tst_dashedoutline.moc"
