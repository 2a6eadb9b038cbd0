#include "model/DeviceFrameStyle.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QPainterPath>
#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(DeviceFrameStyle)

// The overlays the build draws: exact sizes, transparent screens at the
// artwork's rectangle and corner radius, an opaque device around them.
class DeviceFrameArtTest : public QObject
{
    Q_OBJECT

private slots:
    void overlays_data();
    void overlays();
};

void DeviceFrameArtTest::overlays_data()
{
    QTest::addColumn<DeviceFrameStyle>("style");
    QTest::newRow("laptop") << DeviceFrameStyle::macBook;
    QTest::newRow("phone") << DeviceFrameStyle::iPhone;
    QTest::newRow("tablet") << DeviceFrameStyle::iPad;
}

void DeviceFrameArtTest::overlays()
{
    QFETCH(DeviceFrameStyle, style);
    const DeviceFrameArtwork art = *artwork(style);
    const QString path = QDir(testsupport::runtimeDir())
                             .filePath(QStringLiteral("resources/DeviceFrames/%1.png").arg(art.overlayResourceName));
    const QImage overlay = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!overlay.isNull(), qPrintable(path));
    QCOMPARE(QSizeF(overlay.size()), art.pixelSize);

    const QRectF screen = art.screenRectIn(art.pixelSize);
    const double radius = art.screenCornerRadius;
    QPainterPath open;
    open.addRoundedRect(screen.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1.5, radius - 1.5);
    // Inside the screen: every sampled pixel fully transparent.
    for (double y = screen.top() + 2; y < screen.bottom() - 2; y += 7)
        for (double x = screen.left() + 2; x < screen.right() - 2; x += 7) {
            if (!open.contains(QPointF(x + 0.5, y + 0.5)))
                continue;
            QVERIFY2(qAlpha(overlay.pixel(int(x), int(y))) == 0,
                     qPrintable(QStringLiteral("screen pixel %1,%2 is covered").arg(x).arg(y)));
        }
    // Just outside the screen, all around: the opaque bezel.
    const QRectF ring = screen.adjusted(-4, -4, 4, 4);
    for (double x = ring.left() + radius; x < ring.right() - radius; x += 11) {
        QCOMPARE(qAlpha(overlay.pixel(int(x), int(ring.top()))), 255);
        QCOMPARE(qAlpha(overlay.pixel(int(x), int(ring.bottom()))), 255);
    }
    for (double y = ring.top() + radius; y < ring.bottom() - radius; y += 11) {
        QCOMPARE(qAlpha(overlay.pixel(int(ring.left()), int(y))), 255);
        QCOMPARE(qAlpha(overlay.pixel(int(ring.right()), int(y))), 255);
    }
    // The screen's corners are rounded with the given radius: just outside
    // the arc, on the diagonal toward the square corner, is bezel.
    const double d = (radius + 3) / std::sqrt(2.0);
    const QPointF centres[] = {screen.topLeft() + QPointF(radius, radius), screen.topRight() + QPointF(-radius, radius),
                               screen.bottomLeft() + QPointF(radius, -radius), screen.bottomRight() + QPointF(-radius, -radius)};
    const QPointF ways[] = {QPointF(-d, -d), QPointF(d, -d), QPointF(-d, d), QPointF(d, d)};
    for (int i = 0; i < 4; ++i) {
        const QPointF p = centres[i] + ways[i];
        QCOMPARE(qAlpha(overlay.pixel(int(p.x()), int(p.y()))), 255);
    }
    // Outside the device: transparent.
    QCOMPARE(qAlpha(overlay.pixel(0, 0)), 0);
}

QTEST_GUILESS_MAIN(DeviceFrameArtTest)
#include "tst_deviceframeart.moc"
