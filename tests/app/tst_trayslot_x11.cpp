// The tray icon in whatever slot an XEmbed tray gives it (a tray of the
// suite's own, tests/support/XEmbedTrayHost): a row thicker than the icon
// asked for gets an icon as high as the row; a slot the tray keeps taller than
// wide shows the icon centred in it; and a slot of any size, 30000 pixels on a
// side too, leaves the program's memory bounded and its main thread
// answering, the icon drawn no larger than a few hundred device pixels.
//
// The icon is tray_icon_child's checked pattern, in a process of its own at
// the row's scale.
#include "platform/TrayIconSlot.h"
#include "support/TestSupport.h"
#include "support/X11Desktop.h"
#include "support/XEmbedTrayHost.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

// A program that stays below this has no picture of a huge slot.
constexpr qint64 memoryBound = 300ll * 1024 * 1024;

QImage rootPixels(X11Desktop &desktop, const QRect &rect)
{
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        desktop.connection(),
        xcb_get_image(desktop.connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, desktop.root(), qint16(rect.x()),
                      qint16(rect.y()), quint16(rect.width()), quint16(rect.height()), ~0u),
        nullptr);
    if (!reply)
        return {};
    QImage image;
    if (xcb_get_image_data_length(reply) >= rect.width() * rect.height() * 4) {
        image = QImage(xcb_get_image_data(reply), rect.width(), rect.height(), rect.width() * 4,
                       QImage::Format_RGB32)
                    .copy();
    }
    std::free(reply);
    return image;
}

// Empty when `area` shows the child's icon as a square `side` pixels wide
// in its middle (its clear top row and the rest of the area the tray's
// colour, red on the icon's right and bottom edges, checked inside);
// otherwise the first pixel that differs.
QString iconFault(const QImage &area, int side, QRgb tray)
{
    if (area.isNull())
        return QStringLiteral("the slot could not be read");
    const QRect icon(QPoint((area.width() - side) / 2, (area.height() - side) / 2), QSize(side, side));
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const int ix = x - icon.x();
            const int iy = y - icon.y();
            const QRgb expected = !icon.contains(x, y) || iy == 0 ? tray | 0xff000000u
                : ix == side - 1 || iy == side - 1                ? qRgb(220, 20, 20)
                : (ix + iy) % 2                                    ? qRgb(30, 60, 200)
                                                                   : qRgb(230, 200, 40);
            const QRgb seen = area.pixel(x, y) | 0xff000000u;
            if (seen != expected) {
                return QStringLiteral("%1x%2 area, icon %3 px: pixel %4,%5 is #%6, not #%7")
                    .arg(area.width())
                    .arg(area.height())
                    .arg(side)
                    .arg(x)
                    .arg(y)
                    .arg(seen & 0xffffffu, 6, 16, QLatin1Char('0'))
                    .arg(expected & 0xffffffu, 6, 16, QLatin1Char('0'));
            }
        }
    }
    return {};
}

} // namespace

class TraySlotTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { VELMORAX_REQUIRE_X11(); }

    void iconKeepsToItsSlot_data()
    {
        QTest::addColumn<QSize>("fixedSlot"); // invalid: a row of `thickness` that follows the size hints
        QTest::addColumn<int>("thickness");
        QTest::addColumn<bool>("alphaVisual");
        QTest::addColumn<QString>("scale");
        // The slot the icon ends in; invalid: nothing to look at.
        QTest::addColumn<QSize>("slot");
        QTest::newRow("48-px row at 1") << QSize() << 48 << false << "1" << QSize(48, 48);
        QTest::newRow("48-px row at 1.5") << QSize() << 48 << false << "1.5" << QSize(48, 48);
        QTest::newRow("48-px row, clear icons") << QSize() << 48 << true << "1" << QSize(48, 48);
        QTest::newRow("kept taller than wide") << QSize(22, 48) << 0 << false << "1" << QSize(22, 48);
        QTest::newRow("kept wider than high, at 2") << QSize(60, 24) << 0 << true << "2" << QSize(60, 24);
        QTest::newRow("huge") << QSize(30000, 30000) << 0 << true << "1" << QSize(30000, 30000);
        QTest::newRow("huge, without clear icons") << QSize(30000, 30000) << 0 << false << "1" << QSize(30000, 30000);
        QTest::newRow("22 x 30000") << QSize(22, 30000) << 0 << true << "1" << QSize(22, 30000);
        QTest::newRow("1 x 1") << QSize(1, 1) << 0 << true << "1" << QSize();
    }

    void iconKeepsToItsSlot()
    {
        QFETCH(QSize, fixedSlot);
        QFETCH(int, thickness);
        QFETCH(bool, alphaVisual);
        QFETCH(QString, scale);
        QFETCH(QSize, slot);

        XEmbedTrayHost::Layout layout;
        layout.fixedSlot = fixedSlot;
        layout.thickness = thickness;
        layout.alphaVisual = alphaVisual;
        XEmbedTrayHost host(layout);
        QVERIFY(host.ok());

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(TRAY_ICON_CHILD), {});
        QVERIFY(child.waitForStarted());
        const auto end = qScopeGuard([&] {
            child.kill();
            child.waitForFinished(10000);
        });
        QTRY_VERIFY_WITH_TIMEOUT(host.icon() != XCB_NONE, 20000);

        X11Desktop desktop;
        QVERIFY(desktop.connected());
        if (slot.isValid()) {
            // What the program draws: the slot up to the largest one it
            // paints, from the slot's top-left; the icon the largest square
            // in it. Without a 32-bit visual the icon's clear parts show the
            // tray; with one, and no compositor, they come out black.
            const QRect area(host.slot().topLeft(),
                             slot.boundedTo(QSize(TrayIconSlot::largestSlot, TrayIconSlot::largestSlot)));
            const int side = std::min(area.width(), area.height());
            const QRgb tray = alphaVisual ? qRgb(0, 0, 0) : layout.colour;
            QString fault = QStringLiteral("not looked at");
            const bool drawn = QTest::qWaitFor(
                [&] {
                    if (host.slot().size() != slot) {
                        fault = QStringLiteral("the slot is %1x%2").arg(host.slot().width()).arg(host.slot().height());
                        return false;
                    }
                    fault = iconFault(rootPixels(desktop, area), side, tray);
                    return fault.isEmpty();
                },
                20000);
            QVERIFY2(drawn, qPrintable(fault));
        } else {
            // Time for the program to do what it does with such a slot.
            QTest::qWait(2000);
        }

        // The program answers, and never held a picture of a huge slot.
        child.write("peak\n");
        QTRY_VERIFY2_WITH_TIMEOUT(child.canReadLine(), "the program does not answer", 60000);
        QByteArray line = child.readLine().trimmed();
        while (line.startsWith("docked ") && child.canReadLine())
            line = child.readLine().trimmed();
        if (line.startsWith("docked ")) {
            QTRY_VERIFY2_WITH_TIMEOUT(child.canReadLine(), "the program does not answer", 60000);
            line = child.readLine().trimmed();
        }
        QVERIFY2(line.startsWith("peak "), line.constData());
        const qint64 peak = line.mid(5).toLongLong();
        QVERIFY2(peak > 0 && peak < memoryBound, qPrintable(QStringLiteral("%1 MB").arg(peak >> 20)));
    }
};

QTEST_MAIN(TraySlotTest)
#include "tst_trayslot_x11.moc"
