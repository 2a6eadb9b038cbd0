// The desktop entry and the application icon: the build tree's entry passes
// desktop-file-validate, the icons are at every hicolor size, and
// `cmake --install` puts entry and icons into the prefix's share/ (where
// desktops look) and into the install folder, each entry valid and starting
// the program.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString validate(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("desktop-file-validate"), {file});
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("desktop-file-validate did not finish");
    const QString output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    return p.exitCode() == 0 && output.isEmpty() ? QString() : output + QStringLiteral(" (exit %1)").arg(p.exitCode());
}

QString entryValue(const QString &file, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return QString();
}

const QList<int> &iconSizes()
{
    static const QList<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256};
    return sizes;
}

// Every icon of the theme layout under share/, each PNG at its own size.
void verifyIcons(const QString &share)
{
    for (const int size : iconSizes()) {
        const QString file = share + QStringLiteral("/icons/hicolor/%1x%1/apps/velmorax.png").arg(size);
        const QImage icon(file);
        QVERIFY2(!icon.isNull(), qPrintable(file));
        QCOMPARE(icon.size(), QSize(size, size));
        // A picture, not a flat square: transparent corners, colour inside.
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    }
    QVERIFY(QFile::exists(share + QStringLiteral("/icons/hicolor/scalable/apps/velmorax.svg")));
}

} // namespace

class DesktopEntryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
            QSKIP("needs desktop-file-validate (scripts/install-deps)");
    }

    void buildTree()
    {
        const QString share = testsupport::runtimeDir() + QStringLiteral("/share");
        const QString entry = share + QStringLiteral("/applications/velmorax.desktop");
        QVERIFY2(QFile::exists(entry), qPrintable(entry));
        const QString problems = validate(entry);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QCOMPARE(entryValue(entry, QStringLiteral("Icon")), QStringLiteral("velmorax"));
        QCOMPARE(entryValue(entry, QStringLiteral("TryExec")), testsupport::runtimeDir() + QStringLiteral("/velmorax"));
        verifyIcons(share);
    }

    void installed()
    {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        const QString buildDir = QDir(testsupport::runtimeDir()).absoluteFilePath(QStringLiteral(".."));
        QProcess install;
        install.start(QStringLiteral("cmake"), {"--install", buildDir, "--prefix", prefix.path()});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());

        // Where desktops look: the entry starts the installed program by its path.
        const QString entry = prefix.filePath(QStringLiteral("share/applications/velmorax.desktop"));
        QString problems = validate(entry);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QCOMPARE(entryValue(entry, QStringLiteral("TryExec")), prefix.filePath(QStringLiteral("Velmorax/velmorax")));
        QVERIFY(QFile::exists(entryValue(entry, QStringLiteral("TryExec"))));
        verifyIcons(prefix.filePath(QStringLiteral("share")));

        // In the install folder, to be linked: the entry starts "velmorax"
        // from the PATH, so it stays right when the folder is moved or updated.
        const QString folderEntry = prefix.filePath(QStringLiteral("Velmorax/share/applications/velmorax.desktop"));
        problems = validate(folderEntry);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QCOMPARE(entryValue(folderEntry, QStringLiteral("Exec")), QStringLiteral("velmorax"));
        verifyIcons(prefix.filePath(QStringLiteral("Velmorax/share")));
    }
};

QTEST_MAIN(DesktopEntryTest)
#include "tst_desktopentry.moc"
