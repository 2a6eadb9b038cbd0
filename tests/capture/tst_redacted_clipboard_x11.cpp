// The real X clipboard after a copy from a redacted capture's preview:
// another X client that pastes it gets the redacted picture, at once (while
// the picture's file is still being written) and with the quick-actions
// folder blocked (so that file never comes).
#include "RedactedCaptureFixture.h"

#include "platform/QtPasteboard.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

using namespace redacted;

class RedactedClipboardX11Test : public QObject
{
    Q_OBJECT

private slots:
    void init() { VELMORAX_REQUIRE_X11(); }

    void anotherProgramPastesTheRedactedPicture_data()
    {
        QTest::addColumn<bool>("folderBlocked");
        QTest::newRow("at once") << false;
        QTest::newRow("folder blocked") << true;
    }

    void anotherProgramPastesTheRedactedPicture()
    {
        QFETCH(bool, folderBlocked);
        const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
        if (xclip.isEmpty())
            QSKIP("xclip is missing (scripts/install-deps installs it)");
        QtPasteboard clipboard(QGuiApplication::clipboard());
        Fixture f(false, &clipboard);
        if (folderBlocked)
            f.blockQuickActionFolder();
        f.captureAndRedact();
        QCOMPARE(f.panels.overlays.size(), 1);
        f.panels.overlays.first()->callbacks.onCopy();
        QCOMPARE(f.store->status(), QStringLiteral("Copied screenshot to clipboard."));

        QProcess reader;
        reader.start(xclip, {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                             QStringLiteral("-t"), QStringLiteral("image/png")});
        // This process serves the clipboard: its event loop must keep turning.
        QTRY_COMPARE(reader.state(), QProcess::NotRunning);
        QCOMPARE(reader.exitCode(), 0);
        QImage pasted;
        QVERIFY(pasted.loadFromData(reader.readAllStandardOutput(), "PNG"));
        verifyRedacted(pasted);
    }
};

QTEST_MAIN(RedactedClipboardX11Test)
#include "tst_redacted_clipboard_x11.moc"
