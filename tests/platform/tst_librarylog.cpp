// What other libraries print stays off the terminal unless the libraries'
// category is switched on: a program that logs as Velmorax does (its own
// warnings shown; a library's stderr line and Qt's default category hidden,
// or shown under the user's rules; the hidden lines printed when it aborts).

#include "platform/LibraryLog.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

class LibraryLogTest : public QObject
{
    Q_OBJECT

private slots:
    void terminalShowsTheProgramsOwnLines_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("rulesFile");
        QTest::addColumn<bool>("aborts");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        const QString own = QStringLiteral("velmorax.child: our own warning\n");
        const QString line = QStringLiteral("a library's line");
        const QString warning = QStringLiteral("a library's Qt warning");
        QTest::newRow("default rules") << QString() << QString() << false << QStringList{own}
                                       << QStringList{line, warning};
        QTest::newRow("libraries' category on")
            << QStringLiteral("velmorax.libraries.debug=true") << QString() << false
            << QStringList{own, QStringLiteral("velmorax.libraries: a library's line\n"), warning + '\n'}
            << QStringList{};
        QTest::newRow("the user's rule for Qt's default category")
            << QStringLiteral("default.warning=true") << QString() << false << QStringList{own, warning + '\n'}
            << QStringList{line};
        QTest::newRow("the user's rules file")
            << QString() << QStringLiteral("[Rules]\ndefault.warning=true\n") << false
            << QStringList{own, warning + '\n'} << QStringList{line};
        QTest::newRow("abort") << QString() << QString() << true
                               << QStringList{own, QStringLiteral("velmorax: what other libraries printed last:\n"
                                                                  "a library's line\n")}
                               << QStringList{warning};
    }

    void terminalShowsTheProgramsOwnLines()
    {
        QFETCH(QString, rules);
        QFETCH(QString, rulesFile);
        QFETCH(bool, aborts);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_LOGGING_RULES", "QT_LOGGING_CONF", "QT_MESSAGE_PATTERN"})
            env.remove(QString::fromLatin1(name));
        if (!rules.isEmpty())
            env.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
        QTemporaryDir dir;
        if (!rulesFile.isEmpty()) {
            QFile file(dir.filePath(QStringLiteral("rules.ini")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(rulesFile.toUtf8());
            env.insert(QStringLiteral("QT_LOGGING_CONF"), file.fileName());
        }
        QProcess child;
        child.setProcessEnvironment(env);
        // No core file from the aborting row.
        child.setChildProcessModifier([] {
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
        });
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.start(QStringLiteral(LIBRARYLOG_CHILD), aborts ? QStringList{QStringLiteral("abort")} : QStringList{});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), aborts ? QProcess::CrashExit : QProcess::NormalExit);
        const QString output = QString::fromLocal8Bit(child.readAllStandardError());
        for (const QString &text : shown)
            QVERIFY2(output.contains(text), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(text, output)));
        for (const QString &text : hidden)
            QVERIFY2(!output.contains(text), qPrintable(QStringLiteral("\"%1\" shown in:\n%2").arg(text, output)));
    }
};

QTEST_MAIN(LibraryLogTest)
#include "tst_librarylog.moc"
