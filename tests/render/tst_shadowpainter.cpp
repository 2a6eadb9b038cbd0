// The nine-patch shadow of a rounded rectangle against the full-size mask
// shadow it replaces: the same pixels within the blur's rounding, whatever
// the size, corner radius, blur, offset, scale and sub-pixel placement, and
// also where the shadow is cut by the image's edge or skipped under a
// covered area, and when its pieces were made ahead on another thread.
// Likewise the shadow of an outline worked out only around its hollow,
// against the whole mask's.
#include "render/ShadowPainter.h"

#include "render/Pens.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include <algorithm>
#include <thread>

namespace {

struct Scene
{
    QSize imageSize;
    qreal scale;
    QRectF rect;
    qreal radius;
    ShadowSpec shadow;
    QRectF covered;
    // Largest channel difference allowed: the blur is the same, only where a
    // colour is rounded differently (the shadow's opacity, the flat inside)
    // may a channel differ by a step or two. Where the image edge cuts the
    // shadow, the full mask repeated its own last pixels outward while the
    // nine-patch blurs the whole rectangle: a few steps more there.
    int tolerance = 2;
};

QPainterPath roundedPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The rectangle drawn in red over its shadow, either way.
QImage draw(const Scene &scene, bool ninePatch)
{
    QImage image(scene.imageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scene.scale, scene.scale);
    const QPainterPath shape = roundedPath(scene.rect, scene.radius);
    if (ninePatch) {
        ShadowPainter::drawRoundedRectShadow(p, scene.shadow, scene.rect, scene.radius, scene.covered);
        p.fillPath(shape, Qt::red);
    } else {
        ShadowPainter::drawWithShadow(
            p, scene.shadow, scene.rect, [&](QPainter &q) { q.fillPath(shape, Qt::red); }, scene.covered);
    }
    return image;
}

int largestDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            worst = std::max({worst, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                              std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
        }
    }
    return worst;
}

} // namespace

class ShadowPainterTest : public QObject
{
    Q_OBJECT

private slots:
    void ninePatchMatchesFullMask_data();
    void ninePatchMatchesFullMask();
    void preparedPiecesMatchFullMask_data();
    void preparedPiecesMatchFullMask();
    void shadowFallsWhereItIsCast();
    void hollowOutlineMatchesWholeMask_data();
    void hollowOutlineMatchesWholeMask();
};

void ShadowPainterTest::ninePatchMatchesFullMask_data()
{
    QTest::addColumn<Scene>("scene");
    const QColor black40 = QColor::fromRgbF(0, 0, 0, 0.4f);
    QTest::newRow("surface shadow, wide blur, reduced mask")
        << Scene{{900, 700}, 1, QRectF(120.3, 90.7, 640.2, 420.6), 18, {black40, 43.2, {0, 15.6}}, {}};
    QTest::newRow("small blur at full resolution")
        << Scene{{400, 300}, 1, QRectF(40.25, 30.5, 300, 200), 12, {black40, 4, {0, 2}}, {}};
    QTest::newRow("no corner radius")
        << Scene{{400, 300}, 1, QRectF(50, 40, 280, 190), 0, {black40, 10, {3, 6}}, {}};
    QTest::newRow("capsule: radius over half the side")
        << Scene{{500, 300}, 1, QRectF(60, 100, 360, 60), 80, {black40, 20, {0, 16}}, {}};
    QTest::newRow("rectangle smaller than the blur")
        << Scene{{200, 200}, 1, QRectF(90, 90, 14, 9), 3, {black40, 30, {0, 4}}, {}};
    QTest::newRow("drawn at twice the scale")
        << Scene{{800, 600}, 2, QRectF(40.3, 30.1, 300, 200), 16, {QColor(20, 40, 200, 140), 20, {0, 16}}, {}};
    QTest::newRow("cut by the image edges")
        << Scene{{400, 300}, 1, QRectF(-30, 200, 500, 160), 24, {black40, 40, {0, 12}}, {}, 6};
    QTest::newRow("covered middle is skipped")
        << Scene{{600, 400}, 1, QRectF(80, 60, 440, 260), 20, {black40, 30, {0, 10}}, QRectF(100, 80, 400, 220)};
}

void ShadowPainterTest::ninePatchMatchesFullMask()
{
    QFETCH(Scene, scene);
    const QImage full = draw(scene, false);
    const QImage patched = draw(scene, true);
    const int worst = largestDifference(full, patched);
    if (worst > scene.tolerance) {
        full.save(QDir::temp().filePath(QStringLiteral("shadow-full.png")));
        patched.save(QDir::temp().filePath(QStringLiteral("shadow-ninepatch.png")));
    }
    QVERIFY2(worst <= scene.tolerance, qPrintable(QStringLiteral("largest channel difference %1").arg(worst)));
    // Drawn twice (the second from the cache), the same pixels.
    QCOMPARE(draw(scene, true), patched);
}

void ShadowPainterTest::preparedPiecesMatchFullMask_data()
{
    ninePatchMatchesFullMask_data();
}

void ShadowPainterTest::preparedPiecesMatchFullMask()
{
    QFETCH(Scene, scene);
    // Moved off the placements above, so that the pieces are not made yet.
    scene.rect.translate(0.37, 0.21);
    if (!scene.covered.isEmpty())
        scene.covered.translate(0.37, 0.21);
    // Made on another thread for the painter draw() uses, as a window's
    // panels are while it is being mapped; the drawing then takes them.
    std::thread maker([&] {
        ShadowPainter::prepareRoundedRectShadow(scene.shadow, scene.rect, scene.radius,
                                                QTransform::fromScale(scene.scale, scene.scale),
                                                QRect(QPoint(0, 0), scene.imageSize),
                                                QPainter::Antialiasing | QPainter::TextAntialiasing);
    });
    maker.join();
    const QImage patched = draw(scene, true);
    const int worst = largestDifference(draw(scene, false), patched);
    QVERIFY2(worst <= scene.tolerance, qPrintable(QStringLiteral("largest channel difference %1").arg(worst)));
}

void ShadowPainterTest::shadowFallsWhereItIsCast()
{
    // A shadow offset 16 down with a small blur: dark under the bottom edge,
    // nothing above the top edge, nothing far away.
    const Scene scene{{300, 300}, 1, QRectF(50, 50, 200, 150), 20, {QColor(0, 0, 0, 200), 4, {0, 16}}, {}};
    const QImage image = draw(scene, true);
    QVERIFY(qRed(image.pixel(150, 210)) < 120);
    QCOMPARE(image.pixel(150, 45), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(290, 290), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(150, 100), qRgb(255, 0, 0));
}

namespace {

struct Outline
{
    QSize imageSize;
    qreal scale;
    QRectF rect;
    QRectF hollow;
    ShadowSpec shadow;
    QRect clip;  // the painter's clip in device pixels; empty: none
};

// A dashed rounded outline with its shadow, the shadow worked out with or
// without the outline's hollow.
QImage drawOutline(const Outline &o, bool withHollow)
{
    QImage image(o.imageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(90, 120, 150));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (!o.clip.isEmpty())
        p.setClipRect(o.clip);
    p.scale(o.scale, o.scale);
    const QPainterPath outline = roundedPath(o.rect, 10);
    ShadowPainter::drawWithShadow(
        p, o.shadow, o.rect.adjusted(-2, -2, 2, 2),
        [&](QPainter &q) {
            q.setBrush(Qt::NoBrush);
            q.setPen(Pens::dashed(QColor::fromRgbF(1, 1, 1, 0.88f), 2, 7, 5, Qt::FlatCap, Qt::MiterJoin));
            q.drawPath(outline);
        },
        QRectF(), withHollow ? o.hollow : QRectF());
    return image;
}

} // namespace

Q_DECLARE_METATYPE(Outline)

void ShadowPainterTest::hollowOutlineMatchesWholeMask_data()
{
    QTest::addColumn<Outline>("outline");
    const ShadowSpec selection{QColor::fromRgbF(0, 0, 0, 0.34f), 8, QPointF(0, 4)};
    QTest::newRow("selection outline") << Outline{{900, 500}, 1, QRectF(60.4, 50.7, 700.3, 330.2),
                                                  QRectF(66.4, 56.7, 688.3, 318.2), selection, {}};
    QTest::newRow("offset past the hollow's edge") << Outline{{500, 400}, 1, QRectF(40, 40, 400, 300),
                                                              QRectF(46, 46, 388, 288),
                                                              {QColor(0, 0, 0, 160), 6, QPointF(5, 9)}, {}};
    QTest::newRow("zoomed out") << Outline{{800, 500}, 0.79, QRectF(80.2, 60.9, 700, 420), QRectF(86.2, 66.9, 688, 408),
                                           selection, {}};
    QTest::newRow("partial repaint through a clip")
        << Outline{{900, 500}, 1, QRectF(60.4, 50.7, 700.3, 330.2), QRectF(66.4, 56.7, 688.3, 318.2), selection,
                   QRect(300, 20, 250, 200)};
    QTest::newRow("cut by the image's edge") << Outline{{600, 300}, 1, QRectF(-40, 100, 500, 250),
                                                        QRectF(-34, 106, 488, 238), selection, {}};
    QTest::newRow("hollow smaller than the blur's reach")
        << Outline{{300, 200}, 1, QRectF(100, 60, 40, 30), QRectF(106, 66, 28, 18), selection, {}};
}

// The dashes leave no pattern the nine-patch could repeat; what spares the
// work is the hollow alone.
void ShadowPainterTest::hollowOutlineMatchesWholeMask()
{
    QFETCH(Outline, outline);
    const QImage whole = drawOutline(outline, false);
    const QImage banded = drawOutline(outline, true);
    // Each band's mask is the drawing moved by whole pixels; the rasteriser
    // may round an edge pixel of a dash one level apart there, no more.
    const int worst = largestDifference(whole, banded);
    if (worst > 1) {
        whole.save(QDir::temp().filePath(QStringLiteral("outline-whole.png")));
        banded.save(QDir::temp().filePath(QStringLiteral("outline-banded.png")));
    }
    QVERIFY2(worst <= 1, qPrintable(QStringLiteral("largest channel difference %1").arg(worst)));
}

QTEST_GUILESS_MAIN(ShadowPainterTest)
#include "tst_shadowpainter.moc"
