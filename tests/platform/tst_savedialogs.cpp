// The real file dialogs, driven offscreen: what they show and what they
// return when accepted or cancelled.
#include "support/ModalDialog.h"

#include "platform/QtSaveDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Each slot sets a handler with whenModalDialogShows before the QtSaveDialogs call; the handler
// records what the dialog shows and then accepts or rejects it, and the checks run only once the
// call has returned.
class TestSaveDialogs : public QObject
{
    Q_OBJECT

private slots:
    void savePathProposesTheNameAndFilters()
    {
        // The dialog opens in the folder it is given, not the working folder.
        QTemporaryDir dir;
        QTemporaryDir working;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(working.path()));
        const QStringList filters{QStringLiteral("PNG image (*.png)"), QStringLiteral("JPEG image (*.jpg *.jpeg)"),
                                  QStringLiteral("TIFF image (*.tiff *.tif)")};
        // native starts true and suffix starts as "unset", so if the handler never runs, the
        // checks on them fail instead of passing on default values.
        QString title, typed, opened, selected;
        QStringList shown;
        bool native = true;
        QString suffix = QStringLiteral("unset");
        testsupport::whenModalDialogShows<QFileDialog>([&](QFileDialog *dialog) {
            title = dialog->windowTitle();
            shown = dialog->nameFilters();
            // A dialog counts as native unless DontUseNativeDialog is set; only the widget-based
            // dialog has the named children looked up below.
            native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
            suffix = dialog->defaultSuffix();
            opened = dialog->directory().absolutePath();
            selected = dialog->selectedNameFilter();
            // If no child called "fileNameEdit" exists, typed stays empty and the comparison with
            // the proposed name fails.
            if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                typed = edit->text();
            // The cast reaches QDialog's public accept, and the call still dispatches to the file
            // dialog's own override.
            static_cast<QDialog *>(dialog)->accept();
        });
        QtSaveDialogs dialogs;
        // The fields are, in order: the title, the start folder, the proposed name, the filters
        // and the selected filter. Here the JPEG filter is chosen to match the .jpg name.
        const std::optional<QString> chosen =
            dialogs.savePath({QStringLiteral("Save Velmorax"), dir.path(), QStringLiteral("Velmorax-2025-03-07-14-05-09.jpg"),
                              filters, filters.at(1)});
        QCOMPARE(title, QStringLiteral("Save Velmorax"));
        QCOMPARE(shown, filters);
        QCOMPARE(selected, filters.at(1));
        QCOMPARE(opened, QDir(dir.path()).absolutePath());
        QVERIFY(!native);
        // A name typed without an extension gets the proposed name's.
        QCOMPARE(suffix, QStringLiteral("jpg"));
        QCOMPARE(typed, QStringLiteral("Velmorax-2025-03-07-14-05-09.jpg"));
        QVERIFY(chosen);
        // Nothing was typed before accepting, so the result is the start folder joined with the
        // proposed name.
        QCOMPARE(*chosen, QDir(dir.path()).filePath(QStringLiteral("Velmorax-2025-03-07-14-05-09.jpg")));
        QVERIFY(QDir::setCurrent(before));
    }

    void chooseFolderShowsTheMessageAndAcceptLabel()
    {
        QTemporaryDir dir;
        QString title, accept, message;
        QString opened;
        bool directoriesOnly = false;
        testsupport::whenModalDialogShows<QFileDialog>([&](QFileDialog *dialog) {
            title = dialog->windowTitle();
            accept = dialog->labelText(QFileDialog::Accept);
            opened = dialog->directory().absolutePath();
            // Only Directory mode counts as directories-only.
            directoriesOnly = dialog->fileMode() == QFileDialog::Directory;
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("message")))
                message = label->text();
            static_cast<QDialog *>(dialog)->accept();
        });
        QtSaveDialogs dialogs;
        // The arguments are the title, the message, the accept label and the start folder.
        const std::optional<QString> chosen = dialogs.chooseFolder(
            QStringLiteral("Allow Downloads Access"), QStringLiteral("Choose your folder."), QStringLiteral("Allow"),
            dir.path());
        QCOMPARE(title, QStringLiteral("Allow Downloads Access"));
        QCOMPARE(accept, QStringLiteral("Allow"));
        QCOMPARE(message, QStringLiteral("Choose your folder."));
        QCOMPARE(opened, QDir(dir.path()).absolutePath());
        QVERIFY(directoriesOnly);
        QVERIFY(chosen);
        // Both sides are compared in absolute form, so another spelling of the same folder still
        // matches.
        QCOMPARE(QDir(*chosen).absolutePath(), QDir(dir.path()).absolutePath());
    }

    // A start folder that does not exist (no Downloads folder yet) is still
    // proposed: the dialog opens in its nearest parent with its name typed,
    // says so, and "Allow" takes it.
    void chooseFolderProposesAMissingFolder_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("opensIn");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("explained");
        // An empty opensIn means the home folder itself: QDir(home).filePath("") is home. The
        // typed text is the path relative to home, e.g. "Gone/Downloads" when neither level
        // exists.
        QTest::newRow("existing") << "Downloads" << "Downloads" << "" << false;
        QTest::newRow("missing") << "Missing" << "" << "Missing" << true;
        QTest::newRow("missing with its parent") << "Gone/Downloads" << "" << "Gone/Downloads" << true;
    }
    void chooseFolderProposesAMissingFolder()
    {
        QFETCH(QString, start);
        QFETCH(QString, opensIn);
        QFETCH(QString, typed);
        QFETCH(bool, explained);
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Downloads")));
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Pictures")));
        const QString startFolder = QDir(home.path()).filePath(start);
        QString opened, name, message;
        bool allowUsable = false;
        testsupport::whenModalDialogShows<QFileDialog>([&](QFileDialog *dialog) {
            // The folder's listing comes in the background; Qt looks at the
            // button again then.
            QTest::qWait(300);
            opened = dialog->directory().absolutePath();
            if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name = edit->text();
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("message")))
                message = label->text();
            auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            // The Allow button is the box's Open button; without a box or that button, allowUsable
            // stays false and the check at 277 fails.
            QPushButton *allow = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
            allowUsable = allow && allow->isEnabled();
            if (allowUsable)
                allow->click();
            // A dialog still open after the click is rejected, so chooseFolder returns and the
            // test fails on its checks instead of waiting forever.
            if (dialog->isVisible())
                dialog->reject();
        });
        QtSaveDialogs dialogs;
        const std::optional<QString> chosen = dialogs.chooseFolder(
            QStringLiteral("Allow Downloads Access"), QStringLiteral("Choose your folder."), QStringLiteral("Allow"),
            startFolder);
        QCOMPARE(opened, QDir(QDir(home.path()).filePath(opensIn)).absolutePath());
        QCOMPARE(name, typed);
        QVERIFY(allowUsable);
        QVERIFY(message.startsWith(QStringLiteral("Choose your folder.")));
        // The explanation must appear exactly when the start folder is missing: true for "missing"
        // and "missing with its parent", false for "existing".
        QCOMPARE(message.contains(QStringLiteral("does not exist yet: Allow makes it.")), explained);
        if (explained)
            QVERIFY(message.contains(startFolder));
        QVERIFY(chosen);
        // cleanPath on both sides ignores differences such as a trailing slash or doubled
        // separators.
        QCOMPARE(QDir::cleanPath(*chosen), QDir::cleanPath(startFolder));
        // The dialog makes nothing; the caller does.
        QCOMPARE(QFileInfo::exists(startFolder), !explained);
    }

    void cancelGivesNothing()
    {
        QtSaveDialogs dialogs;
        testsupport::whenModalDialogShows<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
        // Empty folder, filters and selected filter are accepted as input; a rejected dialog gives
        // an empty optional.
        QVERIFY(!dialogs.savePath({QStringLiteral("Save Velmorax"), QString(), QStringLiteral("a.png"), {}, QString()}));
        // A handler is set again before the second dialog.
        testsupport::whenModalDialogShows<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
        QVERIFY(!dialogs.chooseFolder(QStringLiteral("Allow Downloads Access"), {}, QStringLiteral("Allow"), {}));
    }

    void busyPointerIsRestored()
    {
        QtSaveDialogs dialogs;
        // Busy is not counted: two calls with true followed by one with false leave no override
        // cursor. If each true pushed an override, one would still be left.
        dialogs.setBusy(true);
        dialogs.setBusy(true);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        dialogs.setBusy(false);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }
};

// QTEST_MAIN provides the QApplication that the widget-based file dialogs need.
QTEST_MAIN(TestSaveDialogs)
#include "tst_savedialogs.moc"
