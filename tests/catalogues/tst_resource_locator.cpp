/*
 * Tests ResourceLocator's search for a named file across candidate folders. Before each test, init
 * empties one temporary tree and recreates app/resources and work in it. roots() then treats app
 * as the program folder and work as the current directory. A test creates files with create and
 * reads the locator's answer through found, which returns the hit relative to the temporary root.
 * The remaining tests look directly at the subdirectory forms, at the folder list with duplicates
 * dropped, and at overrideRoots, which sets process-wide roots for calls that pass none.
 */
#include "model/ResourceLocator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Layout of every case, below a temporary root:
//   app/                      the program folder (main bundle)
//   app/resources/            its resource folder
//   work/                     the current directory
// Candidate bundles: app/resources, then every existing
// Velmorax_Velmorax.bundle in app/resources, app, <root>, work,
// work/build/bin/resources, work/resources.
class TestResourceLocator : public QObject
{
    Q_OBJECT

private:
    // A single tree for the whole test object; init wipes it so that files from one data row are
    // not seen by the next.
    QTemporaryDir m_root;

    // Built fresh on every call from the program folder app and the current directory work.
    ResourceLocator::Roots roots() const
    {
        return ResourceLocator::Roots::forProgram(m_root.filePath(QStringLiteral("app")),
                                                  m_root.filePath(QStringLiteral("work")));
    }

    // A path ending in '/' becomes a folder, anything else a one-byte file; parent folders are
    // made first in both cases.
    void create(const QString &relative)
    {
        const QString path = m_root.filePath(relative);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        if (relative.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(path));
            return;
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    // Gives an empty string when nothing is found, otherwise the path relative to the root, so
    // expected values read like the layout above. A path outside the root is returned whole.
    QString found(const QString &name, const QString &extension, const QString &subdirectory) const
    {
        const QUrl url = ResourceLocator::url(name, extension, subdirectory, roots());
        if (url.isEmpty())
            return {};
        QString path = url.toLocalFile();
        // The prefix includes the slash, so a relative result has no leading '/'.
        const QString prefix = m_root.path() + QLatin1Char('/');
        return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
    }

private slots:
    void init()
    {
        // isValid is false when the temporary folder could not be created.
        QVERIFY(m_root.isValid());
        // Clears everything the previous test made; the two mkpath calls rebuild the root itself.
        QDir(m_root.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("app/resources"))));
        QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("work"))));
    }

    // A request that begins with "Resources/" also tries the rest of it. A bare request also tries
    // itself with "Resources/" in front. "Resources" without a slash counts as bare.
    void subdirectoryForms_data()
    {
        QTest::addColumn<QString>("subdirectory");
        QTest::addColumn<QStringList>("forms");
        QTest::newRow("prefixed") << "Resources/Sounds" << QStringList{"Resources/Sounds", "Sounds"};
        QTest::newRow("bare") << "Sounds" << QStringList{"Sounds", "Resources/Sounds"};
        QTest::newRow("no slash is not a prefix") << "Resources" << QStringList{"Resources", "Resources/Resources"};
        // Stripping the prefix from "Resources/" leaves an empty second form.
        QTest::newRow("prefix alone") << "Resources/" << QStringList{"Resources/", ""};
        QTest::newRow("nested") << "Resources/Wallpapers" << QStringList{"Resources/Wallpapers", "Wallpapers"};
    }

    void subdirectoryForms()
    {
        QFETCH(QString, subdirectory);
        QFETCH(QStringList, forms);
        QCOMPARE(ResourceLocator::subdirectoryCandidates(subdirectory), forms);
    }

    // Three cases are told apart: "Resources/" yields an empty second form that is not null; a
    // null request yields one null form; an empty request yields one form and no alternate.
    void prefixAloneLeavesTheEmptyFormNotTheAbsentOne()
    {
        const QStringList forms = ResourceLocator::subdirectoryCandidates(QStringLiteral("Resources/"));
        QCOMPARE(forms.size(), 2);
        QVERIFY(!forms.at(1).isNull());
        QVERIFY(forms.at(1).isEmpty());

        const QStringList top = ResourceLocator::subdirectoryCandidates(QString());
        QCOMPARE(top.size(), 1);
        QVERIFY(top.at(0).isNull());
        QCOMPARE(ResourceLocator::subdirectoryCandidates(QStringLiteral("")).size(), 1);
    }

    void searchOrder_data()
    {
        QTest::addColumn<QString>("subdirectory");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");

        const QString wp = QStringLiteral("Resources/Wallpapers");
        QTest::newRow("installed resources folder")
            << wp << QStringList{"app/resources/Wallpapers/x.png"} << "app/resources/Wallpapers/x.png";
        QTest::newRow("requested form before the other form")
            << wp << QStringList{"app/resources/Wallpapers/x.png", "app/resources/Resources/Wallpapers/x.png"}
            << "app/resources/Resources/Wallpapers/x.png";
        QTest::newRow("bare request tries the prefixed form second")
            << "Wallpapers" << QStringList{"app/resources/Resources/Wallpapers/x.png"}
            << "app/resources/Resources/Wallpapers/x.png";
        // The program folder's own resources folder comes before any bundle inside the program
        // folder, even though the bundle holds the requested form.
        QTest::newRow("main bundle before a resource bundle")
            << wp << QStringList{"app/Velmorax_Velmorax.bundle/Resources/Wallpapers/x.png", "app/resources/Wallpapers/x.png"}
            << "app/resources/Wallpapers/x.png";
        // Bundles are all searched before plain folders. The bundle in work matches through the
        // bare form, yet it still beats app/Resources, which matches the requested form.
        QTest::newRow("every bundle before any folder")
            << wp << QStringList{"app/Resources/Wallpapers/x.png", "work/Velmorax_Velmorax.bundle/Wallpapers/x.png"}
            << "work/Velmorax_Velmorax.bundle/Wallpapers/x.png";
        // The bare file name at the start is a bundle in the root, the parent of app, and it comes
        // before the bundle in work.
        QTest::newRow("bundle beside the program folder")
            << wp << QStringList{"Velmorax_Velmorax.bundle/Wallpapers/x.png", "work/Velmorax_Velmorax.bundle/Wallpapers/x.png"}
            << "Velmorax_Velmorax.bundle/Wallpapers/x.png";
        QTest::newRow("program folder before its parent")
            << wp << QStringList{"Wallpapers/x.png", "app/Wallpapers/x.png"} << "app/Wallpapers/x.png";
        QTest::newRow("parent before the current directory")
            << wp << QStringList{"work/Wallpapers/x.png", "Wallpapers/x.png"} << "Wallpapers/x.png";
        QTest::newRow("current directory before the build tree")
            << wp << QStringList{"work/build/bin/resources/Wallpapers/x.png", "work/Wallpapers/x.png"}
            << "work/Wallpapers/x.png";
        QTest::newRow("build tree before the source tree")
            << wp << QStringList{"work/resources/Wallpapers/x.png", "work/build/bin/resources/Wallpapers/x.png"}
            << "work/build/bin/resources/Wallpapers/x.png";
        QTest::newRow("source tree")
            << wp << QStringList{"work/resources/Wallpapers/x.png"} << "work/resources/Wallpapers/x.png";
        // A folder with the file's name is enough for a match.
        QTest::newRow("a folder of that name counts")
            << wp << QStringList{"app/resources/Wallpapers/x.png/"} << "app/resources/Wallpapers/x.png";
        // With no subdirectory only top-level files count: app/resources/Wallpapers/x.png is
        // skipped, and work/x.png is the first top-level hit.
        QTest::newRow("empty subdirectory: top level only")
            << "" << QStringList{"app/resources/Wallpapers/x.png", "work/x.png"} << "work/x.png";
        // The empty alternate form of "Resources/" finds app/x.png at the top of the program
        // folder.
        QTest::newRow("prefix alone also tries the top level")
            << "Resources/" << QStringList{"app/x.png"} << "app/x.png";
        // The extension must match exactly; x.jpg does not satisfy a png request.
        QTest::newRow("other extension is not a match")
            << wp << QStringList{"app/resources/Wallpapers/x.jpg"} << "";
        QTest::newRow("nothing anywhere") << wp << QStringList{} << "";
    }

    void searchOrder()
    {
        QFETCH(QString, subdirectory);
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        for (const QString &file : files)
            create(file);
        // The extension is passed without a dot.
        QCOMPARE(found(QStringLiteral("x"), QStringLiteral("png"), subdirectory), expected);
    }

    void aFolderFoundTwiceIsSearchedOnceAtItsFirstPlace()
    {
        // Run from inside the program folder: the current directory is the
        // executable's folder.
        const QString app = m_root.filePath(QStringLiteral("app"));
        // "app/." names the same folder as app. The plain list would be app/resources, app, root,
        // app/., app/./build/bin/resources, app/./resources. Dropping the later copies of app and
        // app/resources leaves four folders, and no bundles exist here.
        const auto sameFolder = ResourceLocator::Roots::forProgram(app, app + QStringLiteral("/."));
        const QStringList folders = ResourceLocator::candidateResourceDirectories(sameFolder);
        QCOMPARE(folders.size(), 4);
        QCOMPARE(folders.at(0), app + QStringLiteral("/resources"));
        QCOMPARE(folders.at(1), app);
        // The parent may be spelled with ".." or "/.", so both sides are cleaned before comparing.
        QCOMPARE(QDir::cleanPath(folders.at(2)), QDir::cleanPath(m_root.path()));
        QVERIFY(folders.at(3).endsWith(QStringLiteral("build/bin/resources")));
    }

    // Every call looks at the disk again. The first call finds nothing; the second finds the
    // source-tree copy; the third returns app/resources, which ranks higher, once it exists.
    void nothingIsCached()
    {
        const QString subdirectory = QStringLiteral("Resources/Wallpapers");
        QCOMPARE(found(QStringLiteral("x"), QStringLiteral("png"), subdirectory), QString());
        create(QStringLiteral("work/resources/Wallpapers/x.png"));
        QCOMPARE(found(QStringLiteral("x"), QStringLiteral("png"), subdirectory),
                 QStringLiteral("work/resources/Wallpapers/x.png"));
        create(QStringLiteral("app/resources/Wallpapers/x.png"));
        QCOMPARE(found(QStringLiteral("x"), QStringLiteral("png"), subdirectory),
                 QStringLiteral("app/resources/Wallpapers/x.png"));
    }

    // overrideRoots changes state shared by every later call. It is reset before any check can
    // fail, so other tests never see it. Once reset, the default roots do not contain this
    // temporary file.
    void overriddenRootsServeCallsWithoutRoots()
    {
        create(QStringLiteral("app/resources/Wallpapers/x.png"));
        ResourceLocator::overrideRoots(roots());
        const QUrl url = ResourceLocator::url(QStringLiteral("x"), QStringLiteral("png"),
                                              QStringLiteral("Resources/Wallpapers"));
        ResourceLocator::overrideRoots(std::nullopt);
        QCOMPARE(url.toLocalFile(), m_root.filePath(QStringLiteral("app/resources/Wallpapers/x.png")));
        QVERIFY(ResourceLocator::url(QStringLiteral("x"), QStringLiteral("png"),
                                     QStringLiteral("Resources/Wallpapers"))
                    .isEmpty());
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestResourceLocator)
#include "tst_resource_locator.moc"
