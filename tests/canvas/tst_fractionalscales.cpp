// Drawings that are put together from bands, tiles or pieces meet without a
// seam on a screen of any scale, 1.25, 1.5 and 1.75 included, where a point
// is not a whole number of pixels and a widget may begin inside a pixel. The
// screen is a 2880 x 1800 one whose scale comes from its logical DPI, as X11
// gives it (Xft.dpi); each case runs scale_probe on it, since an application
// takes its screens' scale when it starts.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

class FractionalScalesTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // What scale_probe reports for `drawing` on the screen at `scale`.
    QString probe(const QString &drawing, qreal scale)
    {
        const QString config = m_dir.filePath(QStringLiteral("screen-%1.json").arg(scale));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write %1").arg(config);
        file.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": 2880, "
                                  "\"height\": 1800, \"logicalDpi\": %1, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                       .arg(std::lround(96 * scale))
                       .toUtf8());
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        env.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(SCALE_PROBE), {drawing});
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0)
            return QStringLiteral("the probe did not finish");
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void drawnWithoutSeams_data()
    {
        QTest::addColumn<QString>("drawing");
        QTest::addColumn<qreal>("scale");
        // canvas: a flat full screen capture in the editor's canvas, painted
        // whole and in strips (bands of the picture put down one by one);
        // redactions: a blur and a pixelation over it (feathered pieces);
        // backdrop: a gradient backdrop's fill (made in rows of pieces);
        // shadow: a panel's shadow (nine pieces of a small blurred patch);
        // outline: a long translucent outline (bands along its edges).
        for (const char *drawing : {"canvas", "redactions", "backdrop", "shadow", "outline"}) {
            for (const qreal scale : {1.0, 1.25, 1.5, 1.75, 2.0})
                QTest::addRow("%s at %g", drawing, scale) << QString::fromLatin1(drawing) << scale;
        }
    }

    void drawnWithoutSeams()
    {
        QFETCH(QString, drawing);
        QFETCH(qreal, scale);
        QCOMPARE(probe(drawing, scale), QStringLiteral("seamless"));
    }
};

QTEST_APPLESS_MAIN(FractionalScalesTest)
#include "tst_fractionalscales.moc"
