// The clipboard against a real X server, with xclip as the other program:
// what we write reaches another client as an image, and a write the server
// refuses (another client took the clipboard with a newer timestamp) is
// reported as a failure instead of a copy.
#include "platform/QtPasteboard.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <QDeadlineTimer>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

QImage testImage()
{
    QImage image(37, 23, QImage::Format_RGB32);
    image.fill(QColor(12, 200, 90));
    image.setPixelColor(5, 7, QColor(250, 10, 20));
    return image;
}

// Runs xclip to its end while this process keeps serving the X server's
// requests (our own clipboard is read through our event loop).
QByteArray xclipOutput(const QStringList &arguments, int *exitCode)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), arguments);
    if (!xclip.waitForStarted(5000))
        return {};
    QByteArray output;
    QObject::connect(&xclip, &QProcess::readyReadStandardOutput, &xclip,
                     [&] { output += xclip.readAllStandardOutput(); });
    if (!QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 10000)) {
        xclip.kill();
        xclip.waitForFinished();
        return {};
    }
    output += xclip.readAllStandardOutput();
    *exitCode = xclip.exitCode();
    return output;
}

// The window that owns the CLIPBOARD selection, asked on a connection of
// our own (so that Qt's event loop need not run).
class SelectionWatcher
{
public:
    SelectionWatcher() : m_connection(xcb_connect(nullptr, nullptr))
    {
        const char name[] = "CLIPBOARD";
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr);
        if (reply) {
            m_atom = reply->atom;
            std::free(reply);
        }
    }
    ~SelectionWatcher() { xcb_disconnect(m_connection); }

    xcb_window_t owner() const
    {
        xcb_get_selection_owner_reply_t *reply =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_atom), nullptr);
        const xcb_window_t window = reply ? reply->owner : XCB_NONE;
        std::free(reply);
        return window;
    }

private:
    xcb_connection_t *m_connection;
    xcb_atom_t m_atom = XCB_NONE;
};

} // namespace

class TestClipboardX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (testsupport::onX11() && QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            QFAIL("xclip is missing: scripts/install-deps installs it");
    }

    void imageReachesAnotherClient()
    {
        VELMORAX_REQUIRE_X11();
        QtPasteboard pasteboard(QGuiApplication::clipboard());
        const int before = pasteboard.changeCount();

        QVERIFY(pasteboard.writeImage(testImage()));
        QTRY_VERIFY(pasteboard.changeCount() > before);

        int exitCode = -1;
        const QByteArray targets = xclipOutput(
            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
             QStringLiteral("TARGETS"), QStringLiteral("-o")},
            &exitCode);
        QVERIFY2(targets.contains("image/png"), targets.constData());

        const QByteArray png = xclipOutput({QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                            QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-o")},
                                           &exitCode);
        QCOMPARE(exitCode, 0);
        const QImage read = QImage::fromData(png, "PNG");
        QCOMPARE(read.size(), testImage().size());
        QCOMPARE(read.pixelColor(5, 7), QColor(250, 10, 20));
        QCOMPARE(read.pixelColor(0, 0), QColor(12, 200, 90));
    }

    void textReachesAnotherClient()
    {
        VELMORAX_REQUIRE_X11();
        QtPasteboard pasteboard(QGuiApplication::clipboard());
        QVERIFY(pasteboard.writeText(QStringLiteral("Velmorax clipboard check")));
        int exitCode = -1;
        const QByteArray text = xclipOutput(
            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")}, &exitCode);
        QCOMPARE(QString::fromUtf8(text), QStringLiteral("Velmorax clipboard check"));
    }

    void refusedWriteIsAFailure()
    {
        VELMORAX_REQUIRE_X11();
        QtPasteboard pasteboard(QGuiApplication::clipboard());

        // Let our connection see a server timestamp (window events carry
        // them); the other client then claims the clipboard later than that,
        // as a clipboard manager or another program can at any moment.
        QWidget window;
        window.resize(40, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(100);

        SelectionWatcher watcher;
        const xcb_window_t before = watcher.owner();
        QProcess owner;
        owner.start(QStringLiteral("xclip"),
                    {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-quiet"),
                     QStringLiteral("-i")});
        QVERIFY(owner.waitForStarted(5000));
        owner.write("owned elsewhere");
        QVERIFY(owner.waitForBytesWritten(5000));
        owner.closeWriteChannel();
        const auto stop = qScopeGuard([&] {
            owner.kill();
            owner.waitForFinished();
        });
        // Wait, without running our event loop, until xclip owns the
        // clipboard: our connection has not yet seen the news (or its time)
        // when we write, so our timestamp is older than the other client's
        // claim and the server ignores us.
        QDeadlineTimer deadline(5000);
        while (watcher.owner() == before && !deadline.hasExpired())
            QThread::msleep(5);
        QVERIFY(watcher.owner() != before);
        QCOMPARE(owner.state(), QProcess::Running);

        QVERIFY(!pasteboard.writeImage(testImage()));
        // The other program still holds its own content.
        int exitCode = -1;
        const QByteArray text = xclipOutput(
            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")}, &exitCode);
        QCOMPARE(QString::fromUtf8(text), QStringLiteral("owned elsewhere"));
    }
};

QTEST_MAIN(TestClipboardX11)
#include "tst_clipboard_x11.moc"
