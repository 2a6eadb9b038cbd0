#include "support/TestSupport.h"

#include "capture/ClipboardHistory.h"
#include "platform/QtPasteboard.h"
#include "platform/Scheduler.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

namespace {

// Another program holding the clipboard.
class Owner
{
public:
    explicit Owner(const QStringList &args)
    {
        m_process.start(QStringLiteral(CLIPBOARD_OWNER), args);
        m_ready = m_process.waitForStarted(10000) && m_process.waitForReadyRead(15000)
            && m_process.readLine().trimmed() == "ready";
    }
    ~Owner()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool ready() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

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

        QtPasteboard reader(QGuiApplication::clipboard());
        QtScheduler scheduler;
        ClipboardHistory history(reader, scheduler);
        history.start();
        const int before = reader.changeCount();
        const int entriesBefore = int(history.items().size());
        Owner owner(args);
        QVERIFY(owner.ready());
        QTRY_VERIFY_WITH_TIMEOUT(reader.changeCount() != before, 10000);
        // Two ticks later the offer has been looked at.
        QTest::qWait(2 * ClipboardHistory::pollIntervalMs);
        if (payload < 0) {
            QCOMPARE(int(history.items().size()), entriesBefore);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(int(history.items().size()), entriesBefore + 1, 5000);
        const ClipboardHistoryItem &item = history.items().first();
        QCOMPARE(item.title, title);
        QCOMPARE(int(item.payload.kind), payload);
        if (kind == "text")
            QCOMPARE(item.payload.text, QStringLiteral("  copied words \n"));
        if (kind == "image")
            QCOMPARE(item.preview.size(), QSize(320, 107));
    }

    // What the clipboard holds when the history starts is its first entry;
    // our own writes count as changes too.
    void startUpContentAndOwnWrites()
    {
        QtPasteboard reader(QGuiApplication::clipboard());
        const auto before = reader.changeCount();
        Owner owner({"text", "there before"});
        QVERIFY(owner.ready());
        // This process has heard of the new owner (its clipboard cache is
        // fresh), not just of an owner an earlier case left behind.
        QTRY_VERIFY_WITH_TIMEOUT(reader.changeCount() > before, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), QStringLiteral("there before"), 10000);
        QtScheduler scheduler;
        ClipboardHistory history(reader, scheduler);
        history.start();
        QCOMPARE(history.items().size(), 1);
        QCOMPARE(history.items().first().title, QStringLiteral("there before"));
        QGuiApplication::clipboard()->setText(QStringLiteral("our own copy"));
        QTRY_COMPARE_WITH_TIMEOUT(history.items().first().title, QStringLiteral("our own copy"), 5000);
        QCOMPARE(history.items().size(), 2);
    }
};

QTEST_MAIN(ClipboardHistoryX11Test)
#include "tst_clipboard_history_x11.moc"
