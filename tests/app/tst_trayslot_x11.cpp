// The tray icon in whatever slot an XEmbed tray gives it (a tray of the
// suite's own, tests/support/XEmbedTrayHost): a row thicker than the icon
// asked for gets an icon as high as the row; a slot the tray keeps taller than
// wide shows the icon centred in it; and a slot of any size, 30000 pixels on a
// side too, leaves the program's memory bounded and its main thread
// answering, the icon drawn no larger than a few hundred device pixels; so
// does such a slot in a tray that goes away and comes back, again and again,
// or that keeps resizing the slot: each time the tray comes, Qt makes a new
// icon window of its own.
//
// The icon is tray_icon_child's checked pattern, in a process of its own at
// the row's scale.
#include "TrayIconChild.h"

#include "platform/TrayIconSlot.h"
#include "support/TestSupport.h"
#include "support/X11Desktop.h"
#include "support/XEmbedTrayHost.h"

#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// A program that stays below this has no picture of a huge slot.
constexpr qint64 memoryBound = 300ll * 1024 * 1024;

// The most the child has held so far, in bytes; -1 when it does not answer.
qint64 peakOf(QProcess &child)
{
    child.write("peak\n");
    if (!QTest::qWaitFor([&] { return child.canReadLine(); }, 60000))
        return -1;
    QByteArray line = child.readLine().trimmed();
    // Lines the child printed before: its "docked <window>".
    while (line.startsWith("docked ")) {
        if (!QTest::qWaitFor([&] { return child.canReadLine(); }, 60000))
            return -1;
        line = child.readLine().trimmed();
    }
    return line.startsWith("peak ") ? line.mid(5).toLongLong() : -1;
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
        trayiconchild::start(child, scale);
        QVERIFY(child.waitForStarted());
        const auto end = qScopeGuard([&] {
            child.kill();
            child.waitForFinished(10000);
        });
        QTRY_VERIFY(host.icon() != XCB_NONE);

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
                    fault = trayiconchild::iconFault(desktop.rootPixels(area), side, tray);
                    return fault.isEmpty();
                },
                VELMORAX_TEST_WAIT_MS);
            QVERIFY2(drawn, qPrintable(fault));
        } else {
            // Time for the program to do what it does with such a slot.
            QTest::qWait(2000);
        }

        // The program answers, and never held a picture of a huge slot.
        const qint64 peak = peakOf(child);
        QVERIFY2(peak > 0, "the program does not answer");
        qInfo("the program's resident peak: %lld MB", static_cast<long long>(peak >> 20));
        QVERIFY2(peak < memoryBound, qPrintable(QStringLiteral("%1 MB").arg(peak >> 20)));
    }

    void slotStaysBoundedWhenTheTrayComesBack_data()
    {
        QTest::addColumn<int>("comebacks");
        QTest::addColumn<int>("resizesPerPoll"); // of the tray that comes back, every 10 ms
        QTest::newRow("comes back 3 times with a 30000-px slot") << 3 << 0;
        QTest::newRow("comes back resizing a 30000-px slot 1000 times a second") << 1 << 10;
    }

    void slotStaysBoundedWhenTheTrayComesBack()
    {
        QFETCH(int, comebacks);
        QFETCH(int, resizesPerPoll);

        // First an ordinary row, which the icon docks in.
        XEmbedTrayHost::Layout layout;
        layout.thickness = 24;
        auto host = std::make_unique<XEmbedTrayHost>(layout);
        QVERIFY(host->ok());
        QProcess child;
        trayiconchild::start(child, QStringLiteral("1"));
        QVERIFY(child.waitForStarted());
        const auto end = qScopeGuard([&] {
            child.kill();
            child.waitForFinished(10000);
        });
        QTRY_VERIFY(host->icon() != XCB_NONE);

        layout = XEmbedTrayHost::Layout();
        layout.fixedSlot = QSize(30000, 30000);
        // No 32-bit visual: the X server would keep a picture of its own of
        // such a window (Composite redirects it), 3.6 GB at each size.
        layout.alphaVisual = false;
        layout.resizesPerPoll = resizesPerPoll;
        for (int comeback = 0; comeback < comebacks; ++comeback) {
            host.reset();
            // Time for the program to see the tray gone.
            QTest::qWait(500);
            host = std::make_unique<XEmbedTrayHost>(layout);
            QVERIFY(host->ok());
            QTRY_VERIFY2(host->icon() != XCB_NONE, "the icon does not come back to the tray");
            // Time for the program to do what it does with such a slot.
            QTest::qWait(1500);
            const qint64 peak = peakOf(child);
            QVERIFY2(peak > 0, qPrintable(QStringLiteral("the program does not answer after comeback %1")
                                              .arg(comeback + 1)));
            qInfo("comeback %d: the program's resident peak: %lld MB", comeback + 1,
                  static_cast<long long>(peak >> 20));
            QVERIFY2(peak < memoryBound,
                     qPrintable(QStringLiteral("%1 MB after comeback %2").arg(peak >> 20).arg(comeback + 1)));
        }
    }
};

QTEST_MAIN(TraySlotTest)
#include "tst_trayslot_x11.moc"
