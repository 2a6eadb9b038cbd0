// Drawing in bands through clips against drawing at once: the same pixels,
// byte for byte, for the drawings controls make (antialiased round shapes,
// a gradient stroke added on, a multiplied stroke, a rectangle added on, a
// picture through a round clip),
// at fractional places and with bands that do not divide the area evenly.
// Added or multiplied drawings show a row drawn twice or left out at once.
// Outlines drawn along the edges only, in short pieces: within one level of
// drawing at once (a one-pixel line is stepped along from where a piece's
// clip cuts it), nothing drawn twice or left out, for panels of every shape;
// the same for the rims of the program's panels, whose straight edges are
// drawn as lines of their own.
#include "canvas/SoftDepth.h"
#include "render/PaintBands.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using Drawing = std::function<void(QPainter &)>;

// A backdrop of many colours, so that every blend meets different pixels.
QImage backdrop()
{
    QImage image(90, 130, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 23) % 256, (x * y) % 256));
    }
    return image;
}

QImage drawn(const Drawing &drawing, int rows, qreal scale = 1)
{
    QImage image = backdrop();
    QPainter painter(&image);
    painter.translate(3, 2);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    if (rows == 0)
        drawing(painter);
    else
        PaintBands::paint(painter, QRect(0, 0, 80, 120), [&] { drawing(painter); }, rows);
    return image;
}

// A panel's two rims, as controls draw them: a gradient line added on along
// the edge, a dark one multiplied just inside it.
void drawRims(QPainter &p, const QRectF &panel, qreal radius)
{
    QLinearGradient gradient(panel.topLeft(), panel.bottomRight());
    gradient.setColorAt(0, QColor(255, 255, 255, 46));
    gradient.setColorAt(0.5, QColor(255, 255, 255, 20));
    gradient.setColorAt(1, QColor(0, 0, 0, 41));
    QPainterPath outer;
    outer.addRoundedRect(panel, radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(gradient), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.drawPath(outer);
    QPainterPath inner;
    inner.addRoundedRect(panel.adjusted(1, 1, -1, -1), std::max(radius - 1, 0.0), std::max(radius - 1, 0.0));
    p.setPen(QPen(QColor(0, 0, 0, 36), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.drawPath(inner);
}

enum class Rims { atOnce, inPieces, panelAtOnce, panelAlongEdges };

QImage rimsDrawn(const QRectF &panel, qreal radius, Rims how)
{
    QImage image(1000, 340, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 23) % 256, (x * y) % 256));
    }
    auto draw = [&] {
        QPainter painter(&image);
        painter.translate(4, 3);
        painter.setRenderHint(QPainter::Antialiasing);
        switch (how) {
        case Rims::atOnce:
            drawRims(painter, panel, radius);
            return;
        case Rims::inPieces: {
            const QRect area = panel.toAlignedRect().adjusted(-1, -1, 1, 1);
            const int depth = int(std::ceil(radius)) + 3;
            PaintBands::paintEdges(painter, area, depth, [&] {
                // Each piece starts from the state the drawing found.
                painter.save();
                drawRims(painter, panel, radius);
                painter.restore();
            });
            return;
        }
        case Rims::panelAtOnce:
        case Rims::panelAlongEdges:
            SoftDepth::paintRims(painter, panel, radius);
            return;
        }
    };
    if (how == Rims::panelAtOnce) {
        // On a thread of Qt's pool the rims are drawn at once.
        QThreadPool::globalInstance()->start(draw);
        QThreadPool::globalInstance()->waitForDone();
    } else {
        draw();
    }
    return image;
}

} // namespace

Q_DECLARE_METATYPE(Drawing)

class PaintBandsTest : public QObject
{
    Q_OBJECT

private slots:
    void sameAsAtOnce_data();
    void sameAsAtOnce();
    void outlinesAlongTheEdges_data();
    void outlinesAlongTheEdges();
};

void PaintBandsTest::sameAsAtOnce_data()
{
    QTest::addColumn<Drawing>("drawing");
    QTest::addColumn<int>("rows");
    QTest::addColumn<qreal>("scale");
    const Drawing dot = [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 40, 90, 230));
        p.drawEllipse(QRectF(10.5, 7.25, 34, 34));
    };
    const Drawing addedRim = [](QPainter &p) {
        QLinearGradient gradient(QPointF(5, 5), QPointF(75, 115));
        gradient.setColorAt(0, QColor(255, 255, 255, 46));
        gradient.setColorAt(1, QColor(0, 0, 0, 41));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(5, 5, 70, 110), 12, 12);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QBrush(gradient), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.drawPath(shape);
    };
    const Drawing multipliedRing = [](QPainter &p) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 0, 90), 2.5));
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        p.drawEllipse(QPointF(40, 60), 30.3, 50.7);
    };
    const Drawing addedLine = [](QPainter &p) {
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.fillRect(QRect(70, 0, 3, 120), QColor(255, 255, 255, 20));
    };
    // A wallpaper tile: a picture scaled smoothly into a rounded clip.
    const Drawing clippedPicture = [](QPainter &p) {
        QImage picture(31, 47, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qPremultiply(qRgba(x * 8, y * 5, (x * y) % 256, 190)));
        }
        QPainterPath round;
        round.addRoundedRect(QRectF(4, 6, 66, 101), 10, 10);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setClipPath(round, Qt::IntersectClip);
        p.drawImage(QRectF(4, 6, 66, 101), picture);
    };
    QTest::newRow("round shape, small bands") << dot << PaintBands::smallShapeRows << 1.0;
    QTest::newRow("picture through a round clip, small bands") << clippedPicture << PaintBands::smallShapeRows << 1.0;
    QTest::newRow("gradient rim added on, uneven bands") << addedRim << 7 << 1.0;
    QTest::newRow("ring multiplied, one-row bands") << multipliedRing << 1 << 1.0;
    QTest::newRow("line added on, rectangle bands") << addedLine << PaintBands::rectangleRows << 1.0;
    const Drawing surface = [](QPainter &p) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(2.5, 3.25, 75, 113.5), 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(26, 28, 33));
        p.drawPath(shape);
    };
    QTest::newRow("large rounded surface, surface bands") << surface << PaintBands::surfaceRows << 1.0;
    // The canvas draws its surface zoomed: bands of the pixels, not of the
    // canvas's units.
    QTest::newRow("zoomed surface, surface bands") << surface << PaintBands::surfaceRows << 0.731;
    QTest::newRow("zoomed round shape, small bands") << dot << PaintBands::smallShapeRows << 1.37;
}

void PaintBandsTest::outlinesAlongTheEdges_data()
{
    QTest::addColumn<QRectF>("panel");
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<bool>("panelRims");
    const struct
    {
        const char *name;
        QRectF panel;
        qreal radius;
    } shapes[] = {
        {"wide and low", QRectF(10, 8, 950, 50), 24.0},
        {"narrow and tall", QRectF(7, 5, 40, 300), 14.0},
        {"large, at half pixels", QRectF(20.5, 30.5, 600.5, 250), 20.0},
        {"round ends", QRectF(30, 70, 300, 60), 30.0},
        {"square corners", QRectF(400, 40, 400, 120), 0.0},
        {"a small dot", QRectF(600, 250, 20, 20), 10.0},
    };
    for (const auto &shape : shapes) {
        QTest::addRow("%s, pieces of the drawing", shape.name) << shape.panel << shape.radius << false;
        QTest::addRow("%s, a panel's rims", shape.name) << shape.panel << shape.radius << true;
    }
}

void PaintBandsTest::outlinesAlongTheEdges()
{
    QFETCH(QRectF, panel);
    QFETCH(qreal, radius);
    QFETCH(bool, panelRims);
    const QImage atOnce = rimsDrawn(panel, radius, panelRims ? Rims::panelAtOnce : Rims::atOnce);
    const QImage alongEdges = rimsDrawn(panel, radius, panelRims ? Rims::panelAlongEdges : Rims::inPieces);
    int differing = 0;
    for (int y = 0; y < atOnce.height(); ++y) {
        for (int x = 0; x < atOnce.width(); ++x) {
            const QRgb a = atOnce.pixel(x, y), b = alongEdges.pixel(x, y);
            const int most = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                       std::abs(qBlue(a) - qBlue(b))});
            if (most > 1)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs by %3 levels").arg(x).arg(y).arg(most)));
            differing += most > 0;
        }
    }
    // The odd pixel where a piece's clip cuts a line, not a whole edge.
    QVERIFY2(differing <= 24, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
}

void PaintBandsTest::sameAsAtOnce()
{
    QFETCH(Drawing, drawing);
    QFETCH(int, rows);
    QFETCH(qreal, scale);
    QCOMPARE(drawn(drawing, rows, scale), drawn(drawing, 0, scale));
}

QTEST_GUILESS_MAIN(PaintBandsTest)
#include "tst_paintbands.moc"
