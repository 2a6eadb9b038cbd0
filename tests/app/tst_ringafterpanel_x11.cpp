// A button of the editor that opens a panel (the video's upload button and
// its file panel) gives the keyboard to the panel's window, where it moves
// about; when the panel closes, the button has the keyboard again and wears
// the focus ring as before, on a real X server with a window manager.
#include "KeyboardStops.h"
#include "ProgramWindows.h"

#include "app/KeyboardFocusFrame.h"
#include "inspector/GlassButton.h"
#include "inspector/InspectorSidebar.h"
#include "inspector/MotionBackgroundSection.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

class RingAfterPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void buttonRingedAgainAfterItsPanel()
    {
        VELMORAX_REQUIRE_X11();
        ProgramWindows w;
        QTemporaryDir files;
        const QString video = files.filePath(QStringLiteral("loop.mp4"));
        QImage poster(160, 90, QImage::Format_RGB32);
        poster.fill(Qt::darkCyan);
        w.reader.image = poster;
        w.editor->resize(640, 760);
        w.editor->show();
        QVERIFY(QTest::qWaitForWindowActive(w.editor.get()));
        auto *sidebar = static_cast<InspectorSidebar *>(w.editor->sidebar());
        GlassButton *upload = sidebar->motionBackgrounds()->uploadButton();
        QCOMPARE(KeyboardStops::tabTo(w.editor.get(), [&](QWidget *focus) { return focus == upload; }), upload);
        const auto *frame = qApp->findChild<KeyboardFocusFrame *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(frame->ringed(), upload);

        // The panel: its name field, then Tab to its button, Space.
        bool panelHadTheKeyboard = false;
        w.panels.answers = {video};
        w.panels.whileOpen = [&] {
            QDialog panel(w.editor.get());
            auto *column = new QVBoxLayout(&panel);
            auto *name = new QLineEdit(&panel);
            auto *use = new QPushButton(QStringLiteral("Use Video"), &panel);
            column->addWidget(name);
            column->addWidget(use);
            QObject::connect(use, &QPushButton::clicked, &panel, &QDialog::accept);
            QTimer::singleShot(0, &panel, [&] {
                // The window manager may hand the focus back and forth a
                // moment after the panel maps: the panel has it for good
                // once it kept it for a few checks.
                int kept = 0;
                QDeadlineTimer deadline(10000);
                while (kept < 4 && !deadline.hasExpired()) {
                    if (QApplication::activeWindow() == &panel) {
                        ++kept;
                    } else {
                        kept = 0;
                        panel.activateWindow();
                    }
                    QTest::qWait(50);
                }
                if (kept < 4) {
                    panel.reject();
                    return;
                }
                name->setFocus(Qt::OtherFocusReason);
                QTest::keyClicks(name, video);
                QTest::keyClick(name, Qt::Key_Tab);
                panelHadTheKeyboard = QApplication::focusWidget() == use;
                QTest::keyClick(use, Qt::Key_Space);
            });
            panel.exec();
        };
        QTest::keyClick(upload, Qt::Key_Space);
        w.panels.whileOpen = nullptr;
        QVERIFY(panelHadTheKeyboard);
        QVERIFY(QTest::qWaitForWindowActive(w.editor.get()));
        QTRY_COMPARE(QApplication::focusWidget(), upload);
        QCOMPARE(frame->ringed(), upload);
        // Once the video is ready and its section laid out anew.
        w.settleVideoLoads();
        QCOMPARE(w.state.customBackgroundVideoPath(), video);
        QStringList faults;
        const auto stopIsWhole = [&] {
            faults = KeyboardStops::faultsOfStop(w.editor.get(), sidebar->scrollArea()->viewport(), upload);
            return faults.isEmpty();
        };
        QTRY_VERIFY2(stopIsWhole(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(RingAfterPanelTest)
#include "tst_ringafterpanel_x11.moc"
