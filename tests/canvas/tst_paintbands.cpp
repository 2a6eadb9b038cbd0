// Drawing in bands through clips against drawing at once: the same pixels,
// byte for byte, for the drawings controls make (antialiased round shapes,
// a gradient stroke added on, a multiplied stroke, a rectangle added on, a
// picture through a round clip),
// at fractional places and with bands that do not divide the area evenly.
// Added or multiplied drawings show a row drawn twice or left out at once.
#include "canvas/PaintBands.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>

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

QImage drawn(const Drawing &drawing, int rows)
{
    QImage image = backdrop();
    QPainter painter(&image);
    painter.translate(3, 2);
    painter.setRenderHint(QPainter::Antialiasing);
    if (rows == 0)
        drawing(painter);
    else
        PaintBands::paint(painter, QRect(0, 0, 80, 120), [&] { drawing(painter); }, rows);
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
};

void PaintBandsTest::sameAsAtOnce_data()
{
    QTest::addColumn<Drawing>("drawing");
    QTest::addColumn<int>("rows");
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
    QTest::newRow("round shape, small bands") << dot << PaintBands::smallShapeRows;
    QTest::newRow("picture through a round clip, small bands") << clippedPicture << PaintBands::smallShapeRows;
    QTest::newRow("gradient rim added on, uneven bands") << addedRim << 7;
    QTest::newRow("ring multiplied, one-row bands") << multipliedRing << 1;
    QTest::newRow("line added on, rectangle bands") << addedLine << PaintBands::rectangleRows;
}

void PaintBandsTest::sameAsAtOnce()
{
    QFETCH(Drawing, drawing);
    QFETCH(int, rows);
    QCOMPARE(drawn(drawing, rows), drawn(drawing, 0));
}

QTEST_GUILESS_MAIN(PaintBandsTest)
#include "tst_paintbands.moc"
