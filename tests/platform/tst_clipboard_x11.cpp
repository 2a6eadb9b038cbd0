// The clipboard against a real X server, with xclip and selection_owner as
// the other programs: what we write reaches another client as an image, a
// write the server refuses (another client took the clipboard with a newer
// timestamp) is reported as a failure instead of a copy, and the reader takes
// other programs' offers off the main thread, within its limits, from owners
// that answer, answer with too much, or never answer.
#include "platform/QtPasteboard.h"
#include "platform/X11ClipboardReader.h"

#include "support/ClipboardOwner.h"
#include "support/ThreadShare.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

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
    if (!QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 60000)) {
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

// Another program asking for the CLIPBOARD on a connection of its own, with a
// time of its choosing: the X server passes a request's time on unchecked.
class ClipboardRequester
{
public:
    ClipboardRequester() : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        m_clipboard = atom("CLIPBOARD");
        m_utf8 = atom("UTF8_STRING");
        m_property = atom("VELMORAX_TEST_REQUEST");
        m_timeProperty = atom("VELMORAX_TEST_TIME");
    }
    ~ClipboardRequester() { xcb_disconnect(m_connection); }

    // The server's present time, from a property change of our own.
    xcb_timestamp_t serverTime()
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, m_timeProperty, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(m_connection);
        while (xcb_generic_event_t *event = xcb_wait_for_event(m_connection)) {
            const bool notify = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            const xcb_timestamp_t time = notify ? reinterpret_cast<xcb_property_notify_event_t *>(event)->time : 0;
            std::free(event);
            if (notify)
                return time;
        }
        return XCB_CURRENT_TIME;
    }

    // Presses or releases the first mouse button over `window`, as a user
    // would (the server then holds it down for everyone who asks).
    void button(bool down, const QWidget &window)
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const QPoint centre = window.mapToGlobal(window.rect().center());
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root, int16_t(centre.x()),
                            int16_t(centre.y()), 0);
        xcb_test_fake_input(m_connection, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        serverTime();
    }

    void ask(xcb_timestamp_t time)
    {
        m_answered = false;
        xcb_convert_selection(m_connection, m_window, m_clipboard, m_utf8, m_property, time);
        xcb_flush(m_connection);
    }

    // True once the owner has answered (with the text or a refusal).
    bool answered()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            m_answered = m_answered || (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
            std::free(event);
        }
        return m_answered;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return value;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_utf8 = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    xcb_atom_t m_timeProperty = XCB_NONE;
    bool m_answered = false;
};

// A reader as the program makes it, and what it hands over.
struct Follower
{
    explicit Follower(const PasteboardLimits &limits = PasteboardLimits())
        : reader(X11ClipboardReader::clientOf(
            qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection()))
    {
        QObject::connect(&reader, &X11ClipboardReader::offered, &reader,
                         [this](const PasteboardContent &content) { offers << content; });
        QObject::connect(&reader, &X11ClipboardReader::ownOffer, &reader, [this] { ++ownOffers; });
        reader.follow(limits);
    }

    X11ClipboardReader reader;
    QList<PasteboardContent> offers;
    int ownOffers = 0;
};

// The context switches of this process's thread named `name` (0 when none).
qint64 switchesOf(const QByteArray &name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        qint64 switches = 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.contains("ctxt_switches:"))
                switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        return switches;
    }
    return 0;
}

// A PNG of `side` × `side` pixels, one bit each: a few kilobytes that
// would decode to side² pixels, followed by `padding` bytes of nothing.
QString widePng(const QTemporaryDir &dir, int side, qint64 padding = 0)
{
    QImage image(side, side, QImage::Format_Mono);
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return QString();
    bytes.append(QByteArray(padding, '\0'));
    QFile file(dir.filePath(QStringLiteral("wide.png")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return file.fileName();
}

constexpr qint64 megabyte = 1 << 20;

// How long a test waits for an offer: a reader's whole read ends by its
// own limit, and a busy machine may make each step slow.
constexpr int offerWaitMs = 60000;

// selection_owner's arguments for `bytes` of text written into one property
// in 4 pieces, 2/5 of the reader's wait for an owner apart: each piece comes
// well within that wait, the whole answer after it.
QStringList slowProperty(qint64 bytes)
{
    constexpr int pauseMs = X11ClipboardReader::waitLimitMs * 2 / 5;
    static_assert(3 * pauseMs > X11ClipboardReader::waitLimitMs);
    return {QStringLiteral("property"), QString::number(bytes), QString::number(bytes / 4), QString::number(pauseMs)};
}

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
        QVERIFY(pasteboard.writeImage(testImage()));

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

    // A program that pastes a large copy right after it was copied (as a
    // clipboard manager does) gets its PNG, encoded on another thread from
    // the moment of the copy, not on the main thread at the request: the
    // main thread spends less time on the copy and the paste together than
    // the encoding takes elsewhere. (Processor time, which a busy machine
    // does not stretch; how long the windows wait is bench_responsiveness's
    // business.) The pixels arrive as they were copied.
    void pastingALargeCopyEncodesOffTheMainThread()
    {
        VELMORAX_REQUIRE_X11();
        QImage image(2880, 1800, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgb((x * 7 + y * 3) & 0xff, (x ^ y) & 0xff, ((x / 5) * (y / 7)) & 0xff);
        }
        const testsupport::ThreadShare share;
        QtPasteboard pasteboard(QGuiApplication::clipboard());
        QVERIFY(pasteboard.writeImage(image));
        int exitCode = -1;
        const QByteArray png = xclipOutput({QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                            QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-o")},
                                           &exitCode);
        qInfo("the copy and the paste: %s", qPrintable(share.summary()));
        QCOMPARE(exitCode, 0);
        QVERIFY2(share.mainCpuNs() < share.otherCpuNs(), qPrintable(share.summary()));
        QCOMPARE(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32), image);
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
    // A program that asks for our clipboard with a time ahead of the server's
    // (a file manager that stamps its requests with the wall clock's seconds
    // answers every drag that way) must not leave copying refused: once
    // another program has taken the clipboard, the next copy takes it back.
    // While a mouse button is held (a drag onto such a program, which finds
    // the dragged data only by that time) the time it set is left alone.
    void requestTimesLeaveCopyingWorking_data()
    {
        QTest::addColumn<qint64>("ahead"); // milliseconds ahead of the server; -1: CurrentTime
        QTest::addColumn<bool>("buttonHeld");
        QTest::newRow("current time") << qint64(-1) << false;
        QTest::newRow("the server's own time") << qint64(0) << false;
        QTest::newRow("12 days ahead, as wall-clock seconds are") << qint64(0x40000000) << false;
        QTest::newRow("almost half the clock's range ahead") << qint64(0x7ff00000) << false;
        QTest::newRow("12 days ahead while a button is held") << qint64(0x40000000) << true;
    }

    void requestTimesLeaveCopyingWorking()
    {
        VELMORAX_REQUIRE_X11();
        QFETCH(qint64, ahead);
        QFETCH(bool, buttonHeld);
        QtPasteboard pasteboard(QGuiApplication::clipboard());
        QWidget window;
        window.resize(40, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(pasteboard.writeText(QStringLiteral("first")));

        ClipboardRequester requester;
        if (buttonHeld)
            requester.button(true, window);
        const auto release = qScopeGuard([&] {
            if (buttonHeld)
                requester.button(false, window);
        });
        const xcb_timestamp_t now = requester.serverTime();
        QVERIFY(now != XCB_CURRENT_TIME);
        requester.ask(ahead < 0 ? XCB_CURRENT_TIME : xcb_timestamp_t(now + quint64(ahead)));
        QTRY_VERIFY_WITH_TIMEOUT(requester.answered(), 30000);

        ClipboardOwner elsewhere(QStringLiteral("xclip"), ClipboardOwner::xclipArguments({}), QByteArray("elsewhere"));
        QVERIFY(elsewhere.owns());
        // Each attempt follows a fresh server time on our connection, as a
        // click on Copy brings one (here a change of the window's title).
        int attempt = 0;
        const auto copyAgain = [&] {
            window.setWindowTitle(QString::number(++attempt));
            return pasteboard.writeText(QStringLiteral("second"));
        };
        if (buttonHeld) {
            QTest::qWait(600);
            QVERIFY(!copyAgain());
            requester.button(false, window);
            buttonHeld = false;
        }
        QTRY_VERIFY_WITH_TIMEOUT(copyAgain(), 30000);
        int exitCode = -1;
        const QByteArray text = xclipOutput(
            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")}, &exitCode);
        QCOMPARE(QString::fromUtf8(text), QStringLiteral("second"));
    }

    // Offers of other programs, read on the reader's thread: a text and a
    // picture from xclip, a text sent in parts (INCR) that fits, and one
    // written into its property so slowly that the answer as a whole comes
    // later than the reader waits for an owner that does not answer.
    void readsOffersOfOtherPrograms_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text") << "text";
        QTest::newRow("png image") << "image";
        QTest::newRow("text in parts") << "incr";
        QTest::newRow("text written slowly") << "slow";
    }

    void readsOffersOfOtherPrograms()
    {
        VELMORAX_REQUIRE_X11();
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("picture.png"));
        QVERIFY(testImage().save(png));
        constexpr int partsBytes = 3 * 1000 * 1000;
        std::unique_ptr<ClipboardOwner> owner;
        if (kind == "text")
            owner = std::make_unique<ClipboardOwner>(QStringLiteral("xclip"), ClipboardOwner::xclipArguments({}),
                                                     QByteArray("  plain words\n"));
        else if (kind == "image")
            owner = std::make_unique<ClipboardOwner>(
                QStringLiteral("xclip"), ClipboardOwner::xclipArguments({QStringLiteral("-t"),
                                                                          QStringLiteral("image/png"), png}));
        else if (kind == "incr")
            owner = std::make_unique<ClipboardOwner>(QStringLiteral(SELECTION_OWNER),
                                                     QStringList{QStringLiteral("incr"),
                                                                 QString::number(partsBytes)});
        else
            owner = std::make_unique<ClipboardOwner>(QStringLiteral(SELECTION_OWNER), slowProperty(partsBytes));
        QVERIFY(owner->owns());
        Follower follower(PasteboardLimits{4 * megabyte, 4 * megabyte});
        QTRY_COMPARE_WITH_TIMEOUT(follower.offers.size(), 1, offerWaitMs);
        const PasteboardContent &content = follower.offers.first();
        QVERIFY(!content.overLimit);
        if (kind == "text") {
            QCOMPARE(content.text, QStringLiteral("  plain words\n"));
        } else if (kind == "image") {
            QCOMPARE(content.image.size(), testImage().size());
            QCOMPARE(content.image.pixelColor(5, 7), QColor(250, 10, 20));
        } else {
            QCOMPARE(content.text.size(), partsBytes);
            QVERIFY(content.text.count(QLatin1Char('a')) == partsBytes);
            if (kind == "incr")
                QTRY_VERIFY(owner->lines().contains(QStringLiteral("done")));
        }
        QCOMPARE(follower.ownOffers, 0);
    }

    // An offer over the limits is refused without being read whole: from
    // the size an INCR transfer announces (the owner is never asked for a
    // part), from a property's length, as soon as parts pass the limit, and
    // from an image's header. The process's peak memory barely moves.
    void refusesOffersOverTheLimits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("INCR announcing more than the limit") << "incr announced";
        QTest::newRow("INCR passing the limit it did not announce") << "incr passing";
        QTest::newRow("one property over the limit") << "property";
        QTest::newRow("one property passing the limit slowly") << "slow property";
        QTest::newRow("image whose header is over the limit") << "image";
        QTest::newRow("image in parts whose header is over the limit") << "image in parts";
    }

    void refusesOffersOverTheLimits()
    {
        VELMORAX_REQUIRE_X11();
        QFETCH(QString, kind);
        QTemporaryDir dir;
        std::unique_ptr<ClipboardOwner> owner;
        const QString helper = QStringLiteral(SELECTION_OWNER);
        if (kind == "incr announced")
            owner = std::make_unique<ClipboardOwner>(helper, QStringList{"incr", QString::number(48 * megabyte)});
        else if (kind == "incr passing")
            owner = std::make_unique<ClipboardOwner>(helper,
                                                     QStringList{"incr", QString::number(48 * megabyte), "1000"});
        else if (kind == "property")
            owner = std::make_unique<ClipboardOwner>(helper, QStringList{"property", QString::number(48 * megabyte)});
        else if (kind == "slow property")
            owner = std::make_unique<ClipboardOwner>(helper, slowProperty(4 * megabyte));
        else if (kind == "image")
            owner = std::make_unique<ClipboardOwner>(
                QStringLiteral("xclip"),
                ClipboardOwner::xclipArguments({QStringLiteral("-t"), QStringLiteral("image/png"), widePng(dir, 8000)}));
        else
            owner = std::make_unique<ClipboardOwner>(
                helper, QStringList{"file", widePng(dir, 8000, 3 * megabyte), QStringLiteral("image/png")});
        QVERIFY(owner->owns());

        testsupport::resetPeakMemory();
        const qint64 before = testsupport::peakMemory();
        Follower follower(PasteboardLimits{1 * megabyte, 4 * megabyte});
        QTRY_COMPARE_WITH_TIMEOUT(follower.offers.size(), 1, offerWaitMs);
        QVERIFY(follower.offers.first().overLimit);
        QVERIFY(follower.offers.first().text.isEmpty());
        QVERIFY(follower.offers.first().image.isNull());
        const qint64 grown = testsupport::peakMemory() - before;
        QVERIFY2(grown < 12 * megabyte, qPrintable(QString::number(grown / megabyte) + " MB"));

        // The parts the owner was asked for (told once sent; a refused
        // transfer asks for no more).
        const auto toldParts = [&owner] { return owner->lines().filter(QStringLiteral("part")); };
        if (kind == "image in parts" || kind == "incr passing")
            QTRY_VERIFY_WITH_TIMEOUT(!toldParts().isEmpty(), offerWaitMs);
        else
            QTest::qWait(100);
        const QStringList told = toldParts();
        if (kind == "incr announced")
            QVERIFY2(told.isEmpty(), qPrintable(told.join(',')));
        if (kind == "image in parts") {
            // Stopped at its first part, which holds the header.
            QVERIFY(!told.isEmpty());
            QVERIFY2(told.last().section(' ', 1).toLongLong() <= 256 * 1024, qPrintable(told.last()));
        }
        if (kind == "incr passing") {
            QVERIFY(!owner->lines().contains(QStringLiteral("done")));
            QVERIFY(!told.isEmpty());
            const qint64 sent = told.last().section(' ', 1).toLongLong();
            QVERIFY2(sent <= 2 * megabyte, qPrintable(told.last()));
        }
    }

    // An owner that never answers is left after the wait limit, and a new
    // owner ends the wait at once: its offer is read.
    void ownerThatNeverAnswers()
    {
        VELMORAX_REQUIRE_X11();
        auto silent = std::make_unique<ClipboardOwner>(QStringLiteral(SELECTION_OWNER), QStringList{"silent"});
        QVERIFY(silent->owns());
        Follower follower;
        QTest::qWait(100);
        ClipboardOwner next(QStringLiteral("xclip"), ClipboardOwner::xclipArguments({}), QByteArray("answered"));
        QVERIFY(next.owns());
        QTRY_COMPARE_WITH_TIMEOUT(follower.offers.size(), 1, offerWaitMs);
        QCOMPARE(follower.offers.first().text, QStringLiteral("answered"));

        // Left alone with it, the reader gives up and takes later offers.
        silent = std::make_unique<ClipboardOwner>(QStringLiteral(SELECTION_OWNER), QStringList{"silent"});
        QVERIFY(silent->owns());
        QTest::qWait(X11ClipboardReader::waitLimitMs + 200);
        QCOMPARE(follower.offers.size(), 1);
        silent.reset();
        ClipboardOwner last(QStringLiteral("xclip"), ClipboardOwner::xclipArguments({}), QByteArray("later"));
        QVERIFY(last.owns());
        QTRY_COMPARE_WITH_TIMEOUT(follower.offers.size(), 2, offerWaitMs);
        QCOMPARE(follower.offers.last().text, QStringLiteral("later"));
    }

    // While the clipboard does not change, the reader's thread is never
    // switched in; a copy then wakes it. Our own copies are not asked for.
    void sleepsUntilTheClipboardChanges()
    {
        VELMORAX_REQUIRE_X11();
        Follower follower;
        // Once it has started and read the clipboard as it is, its thread
        // sleeps: its count stops moving (however long a busy machine makes
        // the start), and then stays put.
        qint64 before = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const qint64 now = switchesOf("vx-clipboard");
                const bool settled = now > 0 && now == before;
                before = now;
                if (!settled)
                    QTest::qWait(300);
                return settled;
            },
            60000));
        QTest::qWait(1000);
        QCOMPARE(switchesOf("vx-clipboard"), before);

        // Qt claims the clipboard at the time of the last event its own
        // connection read; until that connection has seen xclip's claim, the
        // X server would turn down a claim of ours as older than xclip's.
        QSignalSpy seenByQt(QGuiApplication::clipboard(), &QClipboard::dataChanged);
        {
            ClipboardOwner owner(QStringLiteral("xclip"), ClipboardOwner::xclipArguments({}), QByteArray("woken"));
            QVERIFY(owner.owns());
            QTRY_VERIFY_WITH_TIMEOUT(!follower.offers.isEmpty(), offerWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!seenByQt.isEmpty(), offerWaitMs);
            QCOMPARE(follower.offers.last().text, QStringLiteral("woken"));
            // Qt stands for another program's offer with data of its own
            // kind, which the pasteboard never reads on the main thread.
            QVERIFY(QGuiApplication::clipboard()->mimeData()->inherits("QInternalMimeData"));
        }

        const int offers = int(follower.offers.size());
        QtPasteboard pasteboard(QGuiApplication::clipboard());
        QVERIFY(pasteboard.writeText(QStringLiteral("ours")));
        QTRY_COMPARE_WITH_TIMEOUT(follower.ownOffers, 1, offerWaitMs);
        QCOMPARE(follower.offers.size(), offers);
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->inherits("QInternalMimeData"));
    }
};

QTEST_MAIN(TestClipboardX11)
#include "tst_clipboard_x11.moc"
