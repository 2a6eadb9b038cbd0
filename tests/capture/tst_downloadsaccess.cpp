// The Downloads grant: asked once and kept, a refusal stores nothing, a
// stored value that is no usable folder is dropped and asked for at once,
// and a deleted folder comes back.
#include "capture/DownloadsAccessStore.h"

#include "platform/SettingsStore.h"

#include "support/ScriptedSaveDialogs.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestDownloadsAccess : public QObject
{
    Q_OBJECT

private:
    // Runs one quick save's access and returns the error; `folder` gets the
    // folder the body saw (empty when it did not run).
    static QString use(DownloadsAccessStore &store, QString *folder)
    {
        // Cleared first so that a call whose body never runs leaves it empty, even though the same
        // variable is reused across calls.
        folder->clear();
        // The store hands the body the granted folder; the error it returns is the body's own
        // error, or the store's reason when access is not granted.
        return store.withAuthorizedDownloadsDirectory([folder](const QString &granted) {
            *folder = granted;
            // An empty string is the body's success, so the store's result is empty too.
            return QString();
        });
    }

private slots:
    void askedOnceThenSilent()
    {
        testsupport::TempSettings temp;
        SettingsStore settings(temp.settings());
        QTemporaryDir downloads;
        ScriptedSaveDialogs dialogs;
        dialogs.folderAnswers = {downloads.path()};
        DownloadsAccessStore store(&settings, dialogs, downloads.path());

        QString folder;
        QCOMPARE(use(store, &folder), QString());
        QCOMPARE(folder, downloads.path());
        // The first use asks exactly once, with the Downloads path offered as the start folder.
        QCOMPARE(dialogs.folderRequests.size(), 1);
        const auto request = dialogs.folderRequests.first();
        QCOMPARE(request.title, QStringLiteral("Allow Downloads Access"));
        QCOMPARE(request.message, QStringLiteral("Choose your Downloads folder once so Velmorax can save screenshots "
                                                 "there without asking every time."));
        QCOMPARE(request.acceptLabel, QStringLiteral("Allow"));
        QCOMPARE(request.startFolder, downloads.path());
        // The grant is read back through a reopened settings object, so it must have reached
        // storage and not only this store.
        QCOMPARE(temp.reopen()->value(DownloadsAccessStore::bookmarkKey()).toString(), downloads.path());

        // The second use takes the stored path and runs the body without a dialog, so the request
        // count stays at one.
        QCOMPARE(use(store, &folder), QString());
        QCOMPARE(folder, downloads.path());
        QCOMPARE(dialogs.folderRequests.size(), 1);
    }

    void refusalStoresNothingAndAsksAgain()
    {
        testsupport::TempSettings temp;
        SettingsStore settings(temp.settings());
        QTemporaryDir chosen;
        ScriptedSaveDialogs dialogs;
        // The first scripted answer is no folder, which is a refusal; the second answer is taken
        // by the second use.
        dialogs.folderAnswers = {std::nullopt, chosen.path()};
        // The default folder does not exist and differs from the chosen one, so the store takes
        // whatever folder is picked.
        DownloadsAccessStore store(&settings, dialogs, QStringLiteral("/nonexistent"));

        QString folder;
        QCOMPARE(use(store, &folder), QStringLiteral("Downloads access was not granted."));
        QVERIFY(folder.isEmpty());
        QVERIFY(!settings.contains(DownloadsAccessStore::bookmarkKey()));

        // Any folder is accepted.
        QCOMPARE(use(store, &folder), QString());
        QCOMPARE(folder, chosen.path());
        // Both uses asked, since the refusal left nothing stored to reuse.
        QCOMPARE(dialogs.folderRequests.size(), 2);
    }

    // Every row stores something that is not an absolute path held as a string: raw bytes, an
    // empty string, a relative name, a list and a number.
    void unusableValueIsDroppedAndAskedAtOnce_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("bytes") << QVariant(QByteArray("bookmark data"));
        QTest::newRow("empty") << QVariant(QString());
        QTest::newRow("relative") << QVariant(QStringLiteral("Downloads"));
        QTest::newRow("list") << QVariant(QStringList{QStringLiteral("/a"), QStringLiteral("/b")});
        QTest::newRow("number") << QVariant(7);
    }
    void unusableValueIsDroppedAndAskedAtOnce()
    {
        QFETCH(QVariant, stored);
        testsupport::TempSettings temp;
        // The value is written and synced through one settings object, then read through a
        // reopened one, so the store meets it as storage gives it back.
        temp.settings()->setValue(DownloadsAccessStore::bookmarkKey(), stored);
        temp.settings()->sync();
        const std::unique_ptr<QSettings> reopened = temp.reopen();
        SettingsStore settings(reopened.get());
        QTemporaryDir chosen;
        ScriptedSaveDialogs dialogs;
        dialogs.folderAnswers = {chosen.path()};
        // With an empty default folder, only the dialog's answer can supply a folder.
        DownloadsAccessStore store(&settings, dialogs, QString());

        QString folder;
        QCOMPARE(use(store, &folder), QString());
        QCOMPARE(folder, chosen.path());
        // A single request shows the unusable value led straight to asking in the same use,
        // without a failed use first.
        QCOMPARE(dialogs.folderRequests.size(), 1);
        // The unusable value was replaced by the newly chosen path.
        QCOMPARE(settings.value(DownloadsAccessStore::bookmarkKey()).toString(), chosen.path());
    }

    void deletedFolderIsMadeAgain()
    {
        testsupport::TempSettings temp;
        SettingsStore settings(temp.settings());
        QTemporaryDir root;
        const QString granted = QDir(root.path()).filePath(QStringLiteral("Downloads"));
        QVERIFY(QDir().mkpath(granted));
        ScriptedSaveDialogs dialogs;
        dialogs.folderAnswers = {granted};
        // The default and the answer are the same path, so the only dialog is the first use's.
        DownloadsAccessStore store(&settings, dialogs, granted);
        QString folder;
        QCOMPARE(use(store, &folder), QString());

        // The folder is removed after the grant is stored; the next use must make it again from
        // the stored path instead of asking.
        QVERIFY(QDir(granted).removeRecursively());
        QCOMPARE(use(store, &folder), QString());
        QCOMPARE(folder, granted);
        QVERIFY(QFileInfo(granted).isDir());
        QCOMPARE(dialogs.folderRequests.size(), 1);
    }

    // No Downloads folder yet: the dialog proposes it all the same, and the
    // folder granted is made before the save.
    void missingDownloadsFolderIsMadeWhenGranted()
    {
        testsupport::TempSettings temp;
        SettingsStore settings(temp.settings());
        QTemporaryDir home;
        const QString downloads = QDir(home.path()).filePath(QStringLiteral("Downloads"));
        ScriptedSaveDialogs dialogs;
        dialogs.folderAnswers = {downloads};
        // The default folder does not exist yet, and nothing in this test creates it.
        DownloadsAccessStore store(&settings, dialogs, downloads);
        QString folder;
        QCOMPARE(use(store, &folder), QString());
        QCOMPARE(dialogs.folderRequests.first().startFolder, downloads);
        QCOMPARE(folder, downloads);
        QVERIFY(QFileInfo(downloads).isDir());
        QCOMPARE(settings.value(DownloadsAccessStore::bookmarkKey()).toString(), downloads);
    }

    void bodyErrorIsPassedOn()
    {
        testsupport::TempSettings temp;
        SettingsStore settings(temp.settings());
        QTemporaryDir chosen;
        ScriptedSaveDialogs dialogs;
        dialogs.folderAnswers = {chosen.path()};
        DownloadsAccessStore store(&settings, dialogs, QString());
        // The body fails after access is granted, and the store returns the body's text unchanged.
        QCOMPARE(store.withAuthorizedDownloadsDirectory([](const QString &) { return QStringLiteral("disk full"); }),
                 QStringLiteral("disk full"));
        // The grant stays.
        QCOMPARE(settings.value(DownloadsAccessStore::bookmarkKey()).toString(), chosen.path());
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDownloadsAccess)
#include "tst_downloadsaccess.moc"
