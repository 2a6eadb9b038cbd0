// The clipboard history against a real X server, other programs holding the
// clipboard: Qt programs (clipboard_owner), xclip, and selection_owner, which
// never answers or offers too much.
#include "support/ClipboardOwner.h"
#include "support/TestSupport.h"

#include "capture/ClipboardHistory.h"
#include "platform/QtPasteboard.h"

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <sys/stat.h>

namespace {

// Another Qt program holding the clipboard.
std::unique_ptr<ClipboardOwner> qtOwner(const QStringList &args)
{
    return std::make_unique<ClipboardOwner>(QStringLiteral(CLIPBOARD_OWNER), args);
}

std::unique_ptr<ClipboardOwner> xclipText(const QByteArray &text)
{
    return std::make_unique<ClipboardOwner>(QStringLiteral("xclip"), ClipboardOwner::xclipArguments({}), text);
}

QStringList titles(const ClipboardHistory &history)
{
    QStringList out;
    for (const ClipboardHistoryItem &item : history.items())
        out << item.title;
    return out;
}

} // namespace

class ClipboardHistoryX11Test : public QObject
{
    Q_OBJECT

private slots:
    void init() { VELMORAX_REQUIRE_X11(); }

    void offersOfAnotherProgram_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("payload"); // -1: no entry
        using Kind = ClipboardHistoryPayload::Kind;
        QTest::newRow("text, spaces kept") << "text" << "copied words" << int(Kind::text);
        QTest::newRow("image") << "image" << "Clipboard image" << int(Kind::image);
        QTest::newRow("file") << "file" << "picture.png" << int(Kind::file);
        QTest::newRow("FIFO path") << "fifo" << "pipe-as-text" << int(Kind::text);
        QTest::newRow("web link") << "web" << "https://example.com/x.png" << int(Kind::text);
        QTest::newRow("password manager") << "hinted" << QString() << -1;
    }

    void offersOfAnotherProgram()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(int, payload);
        QTemporaryDir dir;
        const QString png = dir.filePath("picture.png");
        QImage image(900, 300, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(png));
        const QString fifo = dir.filePath("pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        QStringList args;
        if (kind == "text")
            args = {"text", "  copied words \n"};
        else if (kind == "image")
            args = {"image", png};
        else if (kind == "file")
            args = {"urls", QUrl::fromLocalFile(png).toString()};
        else if (kind == "fifo")
            args = {"urls", QUrl::fromLocalFile(fifo).toString(), "pipe-as-text"};
        else if (kind == "web")
            args = {"urls", "https://example.com/x.png", "https://example.com/x.png"};
        else
            args = {"hinted", "hunter2-secret"};

        QtPasteboard pasteboard(QGuiApplication::clipboard());
        ClipboardHistory history(pasteboard);
        history.start();
        const auto owner = qtOwner(args);
        QVERIFY(owner->owns());
        if (payload < 0) {
            // A copy after it is the only entry.
            const auto next = xclipText("after the secret");
            QVERIFY(next->owns());
            QTRY_COMPARE(titles(history), QStringList{"after the secret"});
            return;
        }
        QTRY_COMPARE(history.items().size(), 1);
        const ClipboardHistoryItem &item = history.items().first();
        QCOMPARE(item.title, title);
        QCOMPARE(int(item.payload.kind), payload);
        if (kind == "text")
            QCOMPARE(item.payload.text, QStringLiteral("  copied words \n"));
        if (kind == "image")
            QCOMPARE(item.preview.size(), QSize(320, 107));
    }

    // A copy made by xclip becomes an entry with no timer of ours running:
    // the history follows the clipboard's owner instead of asking.
    void followsCopiesWithoutTimers()
    {
        QtPasteboard pasteboard(QGuiApplication::clipboard());
        ClipboardHistory history(pasteboard);
        history.start();
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        const auto noTimers = [&] {
            return dispatcher->registeredTimers(&pasteboard).isEmpty()
                && dispatcher->registeredTimers(&history).isEmpty();
        };
        QVERIFY(noTimers());
        for (const QByteArray &text : {QByteArray("first copy"), QByteArray("second copy")}) {
            const auto owner = xclipText(text);
            QVERIFY(owner->owns());
            QTRY_COMPARE(titles(history).value(0), QString::fromUtf8(text));
            QVERIFY(noTimers());
        }
        QCOMPARE(titles(history), (QStringList{"second copy", "first copy"}));
    }

    // What the clipboard holds when the history starts is its first entry;
    // our own writes become entries too.
    void startUpContentAndOwnWrites()
    {
        QtPasteboard pasteboard(QGuiApplication::clipboard());
        const auto owner = qtOwner({"text", "there before"});
        QVERIFY(owner->owns());
        ClipboardHistory history(pasteboard);
        history.start();
        QTRY_COMPARE(titles(history), QStringList{"there before"});
        QVERIFY(pasteboard.writeText(QStringLiteral("our own copy")));
        QTRY_COMPARE(titles(history), (QStringList{"our own copy", "there before"}));
        QImage shot(1280, 640, QImage::Format_RGB32);
        shot.fill(Qt::darkMagenta);
        QVERIFY(pasteboard.writeImage(shot));
        QTRY_COMPARE(history.items().size(), 3);
        QCOMPARE(history.items().first().title, QStringLiteral("Clipboard image"));
        // Our own picture, as it is: not a round trip through PNG.
        QCOMPARE(history.items().first().payload.image.cacheKey(), shot.cacheKey());
    }

    // While an owner never answers, the main loop keeps turning (a 10 ms
    // timer keeps ticking through the whole wait), no entry is made, and a
    // later copy is taken as usual.
    void ownerThatNeverAnswers()
    {
        const auto silent = std::make_unique<ClipboardOwner>(QStringLiteral(SELECTION_OWNER), QStringList{"silent"});
        QVERIFY(silent->owns());
        QtPasteboard pasteboard(QGuiApplication::clipboard());
        ClipboardHistory history(pasteboard);
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longestGap = 0;
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, this, [&] {
            longestGap = std::max(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
            ++ticks;
        });
        clock.start();
        ticker.start();
        QTimer::singleShot(0, this, [&history] { history.start(); });
        QTRY_VERIFY(silent->lines().contains(QStringLiteral("asked")));
        QTest::qWait(1000);
        ticker.stop();
        QVERIFY(history.items().isEmpty());
        // A read on the main thread would have stopped the loop for the
        // whole wait (2 s here, 5 s in Qt's clipboard).
        QVERIFY2(longestGap < 1000, qPrintable(QString::number(longestGap) + " ms"));
        QVERIFY(ticks > 10);

        const auto next = xclipText("answered");
        QVERIFY(next->owns());
        QTRY_COMPARE(titles(history), QStringList{"answered"});
    }

    // An offer over the history's limit is refused from the size it
    // announces: the owner is never asked for a part, no entry is made, and
    // the next copy is taken.
    void offerOverTheLimit()
    {
        QtPasteboard pasteboard(QGuiApplication::clipboard());
        ClipboardHistory history(pasteboard);
        history.start();
        const qint64 announced = 200ll << 20;
        QVERIFY(announced > ClipboardHistory::maximumTextBytes);
        const auto large = std::make_unique<ClipboardOwner>(QStringLiteral(SELECTION_OWNER),
                                                           QStringList{"incr", QString::number(announced)});
        QVERIFY(large->owns());
        // Asked for its types, then for the text.
        QTRY_VERIFY(large->lines().count(QStringLiteral("asked")) == 2);
        QTest::qWait(100);
        const auto next = xclipText("small");
        QVERIFY(next->owns());
        QTRY_COMPARE(titles(history), QStringList{"small"});
        QVERIFY(large->lines().filter(QStringLiteral("part")).isEmpty());
    }
};

QTEST_MAIN(ClipboardHistoryX11Test)
#include "tst_clipboard_history_x11.moc"
