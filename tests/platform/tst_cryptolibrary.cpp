// libgcrypt's set-up, shared by libsecret (the keychain) and libssh (in the
// media module's FFmpeg), must not run on two threads at once. Each first use
// runs in a fresh process (cryptolibrary_child; the set-up happens once per
// process) with a real keyring and the built module, and no library may find
// the set-up unfinished and start it itself: when both first uses run side by
// side, the child holds a library's set-up until the other's begins too, so
// that without the program's own set-up the two overlap.

#include "platform/MediaModule.h"
#include "support/KeyringSession.h"

#include <QTest>

using testsupport::KeyringSession;

class TestCryptoLibrary : public QObject
{
    Q_OBJECT

private slots:
    void firstUsesFindTheSetUpFinished_data();
    void firstUsesFindTheSetUpFinished();
};

void TestCryptoLibrary::firstUsesFindTheSetUpFinished_data()
{
    QTest::addColumn<QStringList>("uses");
    QTest::newRow("the keychain's first call") << QStringList{QStringLiteral("keychain")};
    QTest::newRow("the media module's load") << QStringList{QStringLiteral("module")};
    QTest::newRow("both, on two threads") << QStringList{QStringLiteral("keychain"), QStringLiteral("module")};
}

void TestCryptoLibrary::firstUsesFindTheSetUpFinished()
{
    QFETCH(QStringList, uses);
    const QStringList arguments = QStringList{MediaModule::pathIn(qEnvironmentVariable("VELMORAX_RUNTIME_DIR"))} + uses;
    if (const QString missing = KeyringSession::missingTools(); !missing.isEmpty())
        QSKIP(qPrintable("needs " + missing + " (scripts/install-deps installs them)"));
    const KeyringSession::Run run = KeyringSession::run(QStringLiteral(CRYPTO_CHILD), arguments);
    if (run.keyringUnavailable())
        QSKIP(qPrintable("no usable Secret Service could be started here: " + QString::fromLocal8Bit(run.output)));
    QVERIFY2(run.finished, "the child did not finish within 60 s");
    QVERIFY2(run.succeeded(), qPrintable(QStringLiteral("exit status %1, code %2: %3")
                                             .arg(int(run.exitStatus))
                                             .arg(run.exitCode)
                                             .arg(QString::fromLocal8Bit(run.output))));
}

QTEST_GUILESS_MAIN(TestCryptoLibrary)
#include "tst_cryptolibrary.moc"
