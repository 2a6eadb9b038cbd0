#include "render/PixelFilters.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

namespace {

// A deterministic busy picture: noise with some translucency, so that any
// mix-up of pixels, channels or edges shows.
QImage noise(int w, int h, quint32 seed = 7)
{
    QRandomGenerator random(seed);
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(random.bounded(256), random.bounded(256), random.bounded(256),
                                       (x + y) % 5 == 0 ? 128 : 255));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class PixelFiltersTest : public QObject
{
    Q_OBJECT

private slots:
    void regionEqualsWholeImage_data();
    void regionEqualsWholeImage();
    void blurKeepsEdgesAndFlatAreas();
    void blurSpreadsLikeAGaussian_data();
    void blurSpreadsLikeAGaussian();
    void pixelateUsesTheCellMeanOnAGridFromTheTopLeft();
    void nothingToFilterGivesNull();
};

void PixelFiltersTest::regionEqualsWholeImage_data()
{
    QTest::addColumn<bool>("blur");
    QTest::addColumn<double>("parameter");
    QTest::addColumn<QRect>("region");
    const QRect regions[] = {QRect(60, 40, 50, 30), QRect(0, 0, 30, 20), QRect(150, 90, 50, 30),
                             QRect(-20, 50, 70, 10), QRect(101, 77, 1, 1)};
    const char *names[] = {"interior", "top-left corner", "bottom-right corner", "past the left edge",
                           "one pixel"};
    for (double sigma : {1.0, 4.0, 9.0, 25.0}) {
        for (int i = 0; i < 5; ++i)
            QTest::addRow("blur %g %s", sigma, names[i]) << true << sigma << regions[i];
    }
    // Boxes so wide that their sums need more than 16 bits.
    QTest::newRow("blur 150 interior") << true << 150.0 << regions[0];
    QTest::newRow("blur 150 past the left edge") << true << 150.0 << regions[3];
    // A picture large enough for the blur to split its passes over threads.
    QTest::newRow("blur 9 large picture") << true << 9.0 << QRect(600, 100, 300, 200);
    QTest::newRow("blur 9 large picture, right edge") << true << 9.0 << QRect(1300, 0, 200, 420);
    for (double cell : {4.0, 7.4, 18.0}) {
        for (int i = 0; i < 5; ++i)
            QTest::addRow("pixelate %g %s", cell, names[i]) << false << cell << regions[i];
    }
}

void PixelFiltersTest::regionEqualsWholeImage()
{
    QFETCH(bool, blur);
    QFETCH(double, parameter);
    QFETCH(QRect, region);
    const QImage source = QByteArray(QTest::currentDataTag()).contains("large") ? noise(1400, 420) : noise(200, 120);
    const QImage whole = blur ? PixelFilters::gaussianBlur(source, parameter)
                              : PixelFilters::pixelate(source, parameter);
    const QImage part = blur ? PixelFilters::gaussianBlur(source, parameter, region)
                             : PixelFilters::pixelate(source, parameter, region);
    const QRect clipped = region.intersected(source.rect());
    QCOMPARE(part.size(), clipped.size());
    QCOMPARE(part, whole.copy(clipped));
}

void PixelFiltersTest::blurKeepsEdgesAndFlatAreas()
{
    // Edge pixels repeat outward: a flat picture stays flat up to its border.
    QImage flat(64, 48, QImage::Format_ARGB32_Premultiplied);
    flat.fill(qRgb(40, 120, 200));
    const QImage blurred = PixelFilters::gaussianBlur(flat, 12);
    QCOMPARE(blurred, flat);
    // And a blur changes a busy picture.
    const QImage busy = noise(64, 48);
    QVERIFY(PixelFilters::gaussianBlur(busy, 3) != busy);
}

void PixelFiltersTest::blurSpreadsLikeAGaussian_data()
{
    QTest::addColumn<double>("sigma");
    QTest::newRow("sigma 3") << 3.0;
    QTest::newRow("sigma 9") << 9.0;
    QTest::newRow("sigma 20") << 20.0;
}

void PixelFiltersTest::blurSpreadsLikeAGaussian()
{
    // A bright line on black: the blurred profile's spread is the sigma asked
    // for (three boxes approximate it closely).
    QFETCH(double, sigma);
    QImage image(401, 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(0, 0, 0));
    for (int y = 0; y < 3; ++y)
        image.setPixel(200, y, qRgb(255, 255, 255));
    const QImage blurred = PixelFilters::gaussianBlur(image, sigma);
    double sum = 0, moment = 0;
    for (int x = 0; x < blurred.width(); ++x) {
        const double v = qRed(blurred.pixel(x, 1));
        sum += v;
        moment += v * (x - 200) * (x - 200);
    }
    const double measured = std::sqrt(moment / sum);
    QVERIFY2(std::abs(measured - sigma) < 0.12 * sigma + 0.5,
             qPrintable(QString::number(measured)));
}

void PixelFiltersTest::pixelateUsesTheCellMeanOnAGridFromTheTopLeft()
{
    QImage image(6, 5, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            image.setPixel(x, y, qRgb(x * 40, y * 50, 100));
    const QImage cells = PixelFilters::pixelate(image, 4);
    // Cell (0..3, 0..3): mean of x*40 over 0..3 = 60, of y*50 over 0..3 = 75.
    QCOMPARE(cells.pixel(0, 0), qRgb(60, 75, 100));
    QCOMPARE(cells.pixel(3, 3), qRgb(60, 75, 100));
    // The right cell is cut by the image: x 4..5 → mean 180.
    QCOMPARE(cells.pixel(5, 0), qRgb(180, 75, 100));
    // The bottom row of cells holds row 4 only: 200.
    QCOMPARE(cells.pixel(0, 4), qRgb(60, 200, 100));
    QCOMPARE(cells.pixel(4, 4), qRgb(180, 200, 100));
    // A cell size below 1 is one pixel: nothing changes.
    QCOMPARE(PixelFilters::pixelate(image, 0.2), image);
}

void PixelFiltersTest::nothingToFilterGivesNull()
{
    QVERIFY(PixelFilters::gaussianBlur(QImage(), 3).isNull());
    QVERIFY(PixelFilters::pixelate(QImage(), 4).isNull());
    const QImage image = noise(10, 10);
    QVERIFY(PixelFilters::gaussianBlur(image, 3, QRect(20, 20, 5, 5)).isNull());
    QVERIFY(PixelFilters::pixelate(image, 4, QRect(-9, 0, 5, 5)).isNull());
    QVERIFY(PixelFilters::pixelate(image, std::nan(""), image.rect()).isNull());
}

QTEST_GUILESS_MAIN(PixelFiltersTest)
#include "tst_pixelfilters.moc"
