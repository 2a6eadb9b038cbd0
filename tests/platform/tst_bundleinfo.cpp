#include "platform/BundleInfo.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestBundleInfo : public QObject
{
    Q_OBJECT

private slots:
    void readsTypedValues();
    void unreadableFileHasNoKeys_data();
    void unreadableFileHasNoKeys();
    void buildWritesInfoJson();
};

void TestBundleInfo::readsTypedValues()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("Info.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"VelmoraxBuildChannel":"Production","CFBundleVersion":"7","Number":3})");
    file.close();

    JsonBundleInfo info(file.fileName());
    QCOMPARE(info.value("VelmoraxBuildChannel").toString(), QString("Production"));
    QCOMPARE(info.value("CFBundleVersion").typeId(), QMetaType::QString);
    QVERIFY(info.value("Number").typeId() != QMetaType::QString);
    QVERIFY(!info.value("Missing").isValid());
}

void TestBundleInfo::unreadableFileHasNoKeys_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("malformed") << QByteArray("{\"CFBundleVersion\":");
    QTest::newRow("array") << QByteArray("[\"CFBundleVersion\"]");
    QTest::newRow("empty") << QByteArray();
}

void TestBundleInfo::unreadableFileHasNoKeys()
{
    QFETCH(QByteArray, contents);
    QTemporaryDir dir;
    QFile file(dir.filePath("Info.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    QVERIFY(!JsonBundleInfo(file.fileName()).value("CFBundleVersion").isValid());
    QVERIFY(!JsonBundleInfo(dir.filePath("absent.json")).value("CFBundleVersion").isValid());
}

void TestBundleInfo::buildWritesInfoJson()
{
    const QString path = testsupport::runtimeDir() + "/Info.json";
    JsonBundleInfo info(path);
    QCOMPARE(info.value("CFBundleDisplayName").toString(), QString("Velmorax"));
    QVERIFY(!info.value("CFBundleShortVersionString").toString().isEmpty());
}

QTEST_GUILESS_MAIN(TestBundleInfo)
#include "tst_bundleinfo.moc"
