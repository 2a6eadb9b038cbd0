#include "app/WindowPresenter.h"

#include "platform/AppActivation.h"
#include "platform/NotificationHub.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

class WindowPresenterTest : public QObject
{
    Q_OBJECT

private slots:
    void keepWindowVisible_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<QRectF>("expected");
        // Top-left coordinates; a visible area 1440 × 875 below a 25-point panel.
        const QRectF area(0, 25, 1440, 875);
        QTest::newRow("small window grows, keeping its bottom-left corner")
            << QRectF(100, 400, 600, 400) << area << QRectF(100, 180, 920, 620);
        QTest::newRow("grown past the right edge moves left")
            << QRectF(1000, 400, 600, 400) << area << QRectF(520, 180, 920, 620);
        QTest::newRow("larger than the area is shrunk to it")
            << QRectF(-50, 0, 3000, 2000) << area << area;
        QTest::newRow("above the top moves down")
            << QRectF(100, 0, 1000, 700) << area << QRectF(100, 25, 1000, 700);
        QTest::newRow("below the bottom moves up")
            << QRectF(100, 500, 1000, 700) << area << QRectF(100, 200, 1000, 700);
        QTest::newRow("left of the area moves right")
            << QRectF(-300, 100, 1000, 700) << area << QRectF(0, 100, 1000, 700);
        QTest::newRow("narrow area wins over the minimum")
            << QRectF(0, 0, 600, 400) << QRectF(0, 0, 800, 500) << QRectF(0, 0, 800, 500);
        QTest::newRow("on a second screen") << QRectF(1500, 300, 920, 620) << QRectF(1440, 0, 1920, 1080)
                                            << QRectF(1500, 300, 920, 620);
    }

    void keepWindowVisible()
    {
        QFETCH(QRectF, frame);
        QFETCH(QRectF, visible);
        QFETCH(QRectF, expected);
        QCOMPARE(WindowPresenter::keepWindowVisible(frame, visible), expected);
    }

    void withoutAScreenTheFrameStays()
    {
        const QRectF frame(5, 6, 7, 8);
        QCOMPARE(WindowPresenter::keepWindowVisible(frame, std::nullopt), frame);
    }

    void hidingSparesOnlyTheQuickPreviews()
    {
        QtAppActivation activation;
        NotificationHub hub;
        QStringList posted;
        connect(&hub, &NotificationHub::posted, this, [&](const QString &name) { posted << name; });
        WindowPresenter presenter(&activation, &hub);

        QWidget editor;
        editor.setWindowTitle(QStringLiteral("Velmorax"));
        QWidget preview;
        preview.setWindowTitle(QStringLiteral("Velmorax Quick Capture"));
        QWidget shelf;
        shelf.setWindowTitle(QStringLiteral("Velmorax Quick Capture Shelf"));
        QWidget pin;
        pin.setWindowTitle(QStringLiteral("Pinned Velmorax"));
        for (QWidget *w : {&editor, &preview, &shelf, &pin})
            w->show();
        presenter.hideEditorToMenuBar();
        QVERIFY(!editor.isVisible());
        QVERIFY(preview.isVisible());
        QVERIFY(!shelf.isVisible());
        QVERIFY(!pin.isVisible());
        QCOMPARE(activation.policy(), AppActivation::Policy::accessory);
        presenter.hideEditorToMenuBar(); // announced again while already hidden
        QCOMPARE(posted, (QStringList{"VelmoraxDidEnterMenuBarMode", "VelmoraxDidEnterMenuBarMode"}));
    }

    void showEditorBringsBackTheSameWindowAtLeastMinimumSize()
    {
        QtAppActivation activation;
        NotificationHub hub;
        QStringList posted;
        connect(&hub, &NotificationHub::posted, this, [&](const QString &name) { posted << name; });
        WindowPresenter presenter(&activation, &hub);

        QWidget preview; // made first, but never chosen
        preview.setWindowTitle(QStringLiteral("Velmorax Quick Capture"));
        QWidget panel; // cannot take the keyboard
        panel.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        QWidget editor;
        editor.setWindowTitle(QStringLiteral("Velmorax"));
        editor.resize(600, 400);
        presenter.addWindow(&preview);
        presenter.addWindow(&panel);
        presenter.addWindow(&editor);
        presenter.addWindow(&editor);

        presenter.showEditor();
        QVERIFY(editor.isVisible());
        QVERIFY(!panel.isVisible());
        QVERIFY(!preview.isVisible());
        QVERIFY(editor.width() >= 920 || editor.width() == editor.screen()->availableGeometry().width());
        QCOMPARE(activation.policy(), AppActivation::Policy::regular);
        presenter.hideEditorToMenuBar();
        QVERIFY(!editor.isVisible());
        presenter.showEditor();
        QVERIFY(editor.isVisible());
        QCOMPARE(posted, (QStringList{"VelmoraxDidLeaveMenuBarMode", "VelmoraxDidEnterMenuBarMode",
                                      "VelmoraxDidLeaveMenuBarMode"}));
    }

    void showEditorWithoutAWindowStillAnnounces()
    {
        QtAppActivation activation;
        NotificationHub hub;
        int left = 0;
        hub.observe(WindowPresenter::didLeaveMenuBarMode, this, [&](const QVariant &) { ++left; });
        WindowPresenter presenter(&activation, &hub);
        presenter.showEditor();
        QCOMPARE(left, 1);
        QCOMPARE(activation.policy(), AppActivation::Policy::regular);
    }
};

QTEST_MAIN(WindowPresenterTest)
#include "tst_windowpresenter.moc"
