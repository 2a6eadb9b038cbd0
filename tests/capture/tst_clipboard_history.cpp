#include "support/FakePasteboard.h"

#include "capture/ClipboardHistory.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

QImage solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

PasteboardContent imageOffer(const QImage &image)
{
    return PasteboardContent{image, {}, {}, false, false};
}

PasteboardContent urlOffer(const QUrl &url, const QString &text = QString())
{
    return PasteboardContent{{}, {url}, text, false, false};
}

QStringList titles(const ClipboardHistory &history)
{
    QStringList out;
    for (const ClipboardHistoryItem &item : history.items())
        out << item.title;
    return out;
}

} // namespace

class ClipboardHistoryTest : public QObject
{
    Q_OBJECT

private slots:
    // What the clipboard holds when the history starts is its first entry;
    // starting again reads it again and adds nothing new.
    void startUpContentIsTheFirstEntry()
    {
        FakePasteboard pasteboard;
        pasteboard.offerText("already there");
        ClipboardHistory history(pasteboard);
        QVERIFY(history.items().isEmpty());
        history.start();
        QCOMPARE(titles(history), QStringList{"already there"});
        QCOMPARE(pasteboard.limits.textBytes, ClipboardHistory::maximumTextBytes);
        QCOMPARE(pasteboard.limits.imageBytes, ClipboardHistory::maximumImageBytes);
        history.start();
        QCOMPARE(pasteboard.follows, 2);
        QCOMPARE(titles(history), QStringList{"already there"});
        pasteboard.offerText("next");
        QCOMPARE(titles(history), (QStringList{"next", "already there"}));
    }

    // Our own copies arrive like any other, and a history that is gone
    // receives nothing.
    void ownCopiesAndLifetime()
    {
        FakePasteboard pasteboard;
        {
            ClipboardHistory history(pasteboard);
            history.start();
            QVERIFY(pasteboard.writeText("copied here"));
            QCOMPARE(titles(history), QStringList{"copied here"});
        }
        pasteboard.offerText("after the history");
    }

    // A large picture is reduced (a copied file's read first) away from the
    // main thread; what is copied after it waits, so the entries keep the
    // order of the copies.
    void picturesKeepTheirPlace_data()
    {
        QTest::addColumn<bool>("file");
        QTest::addColumn<QString>("title");
        QTest::newRow("image file") << true << "shot.png";
        QTest::newRow("large image") << false << "Clipboard image";
    }

    void picturesKeepTheirPlace()
    {
        QFETCH(bool, file);
        QFETCH(QString, title);
        QTemporaryDir dir;
        const QString shot = dir.filePath("shot.png");
        const QImage picture = solid(2000, 1000, Qt::red);
        QVERIFY(picture.save(shot));
        FakePasteboard pasteboard;
        ClipboardHistory history(pasteboard);
        history.start();
        pasteboard.offer(file ? urlOffer(QUrl::fromLocalFile(shot)) : imageOffer(picture));
        pasteboard.offerText("copied after it");
        QTRY_COMPARE(titles(history), (QStringList{"copied after it", title}));
        QCOMPARE(history.items().last().preview.size(), QSize(320, 160));
        QCOMPARE(history.items().last().preview.pixelColor(5, 5), QColor(Qt::red));
    }

    void sequences_data()
    {
        QTest::addColumn<QStringList>("copied");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("same twice") << QStringList{"A", "A"} << QStringList{"A"};
        QTest::newRow("A-B-A") << QStringList{"A", "B", "A"} << QStringList{"A", "B", "A"};
        QTest::newRow("blanks skipped") << QStringList{"A", " \n\t", "", "B"} << QStringList{"B", "A"};
        // Text compared as copied: the same words with other spaces are another copy.
        QTest::newRow("differently spaced") << QStringList{"A", " A\n"} << QStringList{"A", "A"};
    }

    void sequences()
    {
        QFETCH(QStringList, copied);
        QFETCH(QStringList, expected);
        FakePasteboard pasteboard;
        ClipboardHistory history(pasteboard);
        history.start();
        for (const QString &text : copied)
            pasteboard.offerText(text);
        QCOMPARE(titles(history), expected);
    }

    void fortyFirstEntryDropsTheOldest()
    {
        FakePasteboard pasteboard;
        ClipboardHistory history(pasteboard);
        history.start();
        for (int i = 1; i <= 41; ++i)
            pasteboard.offerText(QString::number(i));
        QCOMPARE(history.items().size(), 40);
        QCOMPARE(history.items().first().title, QStringLiteral("41"));
        QCOMPARE(history.items().last().title, QStringLiteral("2"));
    }

    // A text or an image over its size limit makes no entry; one at the
    // limit does. Texts are measured as UTF-8, images as decoded pixels of
    // 4 bytes at least.
    void itemSizeLimits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<bool>("kept");
        const qsizetype limit = qsizetype(ClipboardHistory::maximumTextBytes);
        QTest::newRow("text at the limit") << QString(limit, QLatin1Char('a')) << QSize() << true;
        QTest::newRow("text a byte over") << QString(limit + 1, QLatin1Char('a')) << QSize() << false;
        // "é" is two bytes of UTF-8: half as many characters fill the limit.
        QTest::newRow("accented text at the limit") << QString(limit / 2, QChar(0xE9)) << QSize() << true;
        QTest::newRow("accented text over") << QString(limit / 2, QChar(0xE9)) + QLatin1Char('a') << QSize() << false;
        // 4096 × 4096 pixels of 4 bytes: exactly 64 MB.
        QTest::newRow("image at the limit") << QString() << QSize(4096, 4096) << true;
        QTest::newRow("image a row over") << QString() << QSize(4096, 4097) << false;
        QTest::newRow("one-bit image of as many pixels as 64 MB at 4 bytes") << "mono" << QSize(4096, 4096) << true;
        QTest::newRow("one-bit image over that") << "mono" << QSize(4096, 4097) << false;
    }

    void itemSizeLimits()
    {
        QFETCH(QString, text);
        QFETCH(QSize, imageSize);
        QFETCH(bool, kept);
        FakePasteboard pasteboard;
        ClipboardHistory history(pasteboard);
        pasteboard.offerText("small");
        history.start();
        if (imageSize.isValid() && text == "mono") {
            QImage mono(imageSize, QImage::Format_Mono);
            mono.fill(1);
            pasteboard.offer(imageOffer(mono));
        } else if (imageSize.isValid()) {
            pasteboard.offer(imageOffer(solid(imageSize.width(), imageSize.height(), Qt::darkRed)));
        } else {
            pasteboard.offerText(text);
        }
        // The next small copy is kept whatever came before.
        pasteboard.offerText("after");
        QTRY_COMPARE(titles(history).value(0), QStringLiteral("after"));
        QCOMPARE(history.items().size(), kept ? 3 : 2);
        QCOMPARE(history.items().last().title, QStringLiteral("small"));
        if (kept && !imageSize.isValid())
            QCOMPARE(history.items().at(1).payload.text.size(), text.size());
    }

    // Entries within their own limits still go, oldest first, once all of
    // them together hold more than the total limit.
    void totalStaysBounded()
    {
        FakePasteboard pasteboard;
        ClipboardHistory history(pasteboard);
        history.start();
        const QList<QColor> colors = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        for (const QColor &color : colors)
            pasteboard.offer(imageOffer(solid(4096, 4096, color)));
        pasteboard.offerText("last");
        QTRY_COMPARE(titles(history).value(0), QStringLiteral("last"));
        pasteboard.offered.reset();
        history.remove(history.items().first().id);
        qint64 total = 0;
        for (const ClipboardHistoryItem &item : history.items())
            total += ClipboardHistory::bytesHeld(item);
        QVERIFY(total <= ClipboardHistory::maximumTotalBytes);
        QCOMPARE(history.items().size(), 3);
        QCOMPARE(history.items().first().payload.image.pixel(0, 0), QColor(Qt::yellow).rgb());
        QCOMPARE(history.items().last().payload.image.pixel(0, 0), QColor(Qt::green).rgb());
    }

    // Title and card are trimmed; the entry keeps the text as copied.
    void textKeepsWhatWasCopied()
    {
        const auto item = ClipboardHistory::itemFrom(PasteboardContent{{}, {}, "   indented\n  code  \n", false, false});
        QVERIFY(item);
        QCOMPARE(item->title, QStringLiteral("indented\n  code"));
        QCOMPARE(item->payload.kind, ClipboardHistoryPayload::Kind::text);
        QCOMPARE(item->payload.text, QStringLiteral("   indented\n  code  \n"));
        QCOMPARE(item->preview.size(), QSize(320, 240));
    }

    void offers_data()
    {
        QTest::addColumn<QString>("offer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("kind"); // -1: no entry
        QTest::addColumn<QSize>("previewSize");
        using Kind = ClipboardHistoryPayload::Kind;
        QTest::newRow("image") << "image" << "Clipboard image" << int(Kind::image) << QSize(320, 160);
        QTest::newRow("small image kept as is") << "small image" << "Clipboard image" << int(Kind::image)
                                                << QSize(100, 50);
        QTest::newRow("image and file: image wins") << "image+file" << "Clipboard image" << int(Kind::image)
                                                    << QSize(320, 160);
        QTest::newRow("image file") << "image file" << "shot.png" << int(Kind::file) << QSize(320, 240);
        QTest::newRow("other file") << "text file" << "notes.txt" << int(Kind::file) << QSize(320, 240);
        QTest::newRow("FIFO: falls back to the offered text") << "fifo" << "/tmp/pipe" << int(Kind::text)
                                                              << QSize(320, 240);
        QTest::newRow("folder: falls back to text") << "folder" << "/tmp/folder" << int(Kind::text)
                                                    << QSize(320, 240);
        QTest::newRow("web link: its text, never fetched") << "web" << "https://example.com/a.png"
                                                           << int(Kind::text) << QSize(320, 240);
        QTest::newRow("password manager offer") << "hinted" << QString() << -1 << QSize();
        QTest::newRow("refused as over the limit") << "over" << QString() << -1 << QSize();
        QTest::newRow("nothing") << "empty" << QString() << -1 << QSize();
    }

    void offers()
    {
        QFETCH(QString, offer);
        QFETCH(QString, title);
        QFETCH(int, kind);
        QFETCH(QSize, previewSize);
        QTemporaryDir dir;
        const QString shot = dir.filePath("shot.png");
        QVERIFY(solid(640, 480, Qt::red).save(shot));
        const QString notes = dir.filePath("notes.txt");
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain");
        file.close();
        const QString fifo = dir.filePath("pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        PasteboardContent content;
        if (offer == "image")
            content = imageOffer(solid(1280, 640, Qt::blue));
        else if (offer == "small image")
            content = imageOffer(solid(100, 50, Qt::blue));
        else if (offer == "image+file")
            content = PasteboardContent{solid(1280, 640, Qt::blue), {QUrl::fromLocalFile(shot)}, {}, false, false};
        else if (offer == "image file")
            content = urlOffer(QUrl::fromLocalFile(shot));
        else if (offer == "text file")
            content = urlOffer(QUrl::fromLocalFile(notes));
        else if (offer == "fifo")
            content = urlOffer(QUrl::fromLocalFile(fifo), "/tmp/pipe");
        else if (offer == "folder")
            content = urlOffer(QUrl::fromLocalFile(dir.path()), "/tmp/folder");
        else if (offer == "web")
            content = urlOffer(QUrl("https://example.com/a.png"), "https://example.com/a.png");
        else if (offer == "hinted")
            content = PasteboardContent{{}, {}, "hunter2", true, false};
        else if (offer == "over")
            content.overLimit = true;

        const auto item = ClipboardHistory::itemFrom(content);
        if (kind < 0) {
            QVERIFY(!item);
            return;
        }
        QVERIFY(item);
        QCOMPARE(item->title, title);
        QCOMPARE(int(item->payload.kind), kind);
        QCOMPARE(item->preview.size(), previewSize);
        if (offer == "image file")
            QCOMPARE(item->preview.pixelColor(10, 10), QColor(Qt::red));
        if (offer == "text file")
            QCOMPARE(item->payload.file, QUrl::fromLocalFile(notes));
    }

    // Images count as equal by their small previews' pixels, not by object.
    void matching()
    {
        const auto a = ClipboardHistory::itemFrom(imageOffer(solid(800, 600, Qt::green)));
        const auto sameLook = ClipboardHistory::itemFrom(imageOffer(solid(800, 600, Qt::green).convertToFormat(QImage::Format_ARGB32)));
        const auto other = ClipboardHistory::itemFrom(imageOffer(solid(800, 600, Qt::yellow)));
        const auto text = ClipboardHistory::itemFrom(PasteboardContent{{}, {}, "Clipboard image", false, false});
        QVERIFY(ClipboardHistory::matches(*a, *sameLook));
        QVERIFY(!ClipboardHistory::matches(*a, *other));
        QVERIFY(!ClipboardHistory::matches(*a, *text));
    }

    void removeById()
    {
        FakePasteboard pasteboard;
        ClipboardHistory history(pasteboard);
        history.start();
        for (const char *text : {"one", "two", "three"})
            pasteboard.offerText(text);
        QSignalSpy changed(&history, &ClipboardHistory::itemsChanged);
        history.remove(history.items()[1].id);
        QCOMPARE(titles(history), (QStringList{"three", "one"}));
        QCOMPARE(changed.count(), 1);
        history.remove(QUuid::createUuid());
        QCOMPARE(history.items().size(), 2);
    }

    // The drawn card: 320 × 240, the dark background at its top-right
    // corner and the light badge near its top-left.
    void card()
    {
        const QImage card = ClipboardHistory::textPreview("A rather long line of copied text that will not fit", "Text");
        if (qEnvironmentVariableIsSet("VELMORAX_SAVE_CARD"))
            card.save(qEnvironmentVariable("VELMORAX_SAVE_CARD"));
        QCOMPARE(card.size(), QSize(320, 240));
        const QColor corner = card.pixelColor(318, 1);
        QVERIFY2(qAbs(corner.redF() - 0.075) < 0.03 && qAbs(corner.blueF() - 0.084) < 0.03, qPrintable(corner.name()));
        const QColor badge = card.pixelColor(20, 42);
        QVERIFY(badge.lightnessF() > corner.lightnessF());
    }
};

QTEST_MAIN(ClipboardHistoryTest)
#include "tst_clipboard_history.moc"
