// The editor on a tiling window manager (i3 with its bar, without a tray),
// tiled beside another program's window, as a real X client of a desktop of
// the suite's own: i3 gives the window the width it chooses, also one below
// the 920 points the window asks for; the export controls stay whole on
// screen and the canvas fits what there is.
#include "ProgramWindows.h"

#include "canvas/StyledButton.h"
#include "editor/BottomQuickBar.h"
#include "editor/ExportControls.h"
#include "editor/SymbolButton.h"
#include "editor/TopEditorBar.h"

#include "support/OwnDesktop.h"
#include "support/TestSupport.h"
#include "support/X11Desktop.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

namespace {

constexpr quint32 desktopColour = 0x2E8B57;
constexpr quint32 otherColour = 0xC04020;

// The editor window as the program builds it: the root view with the
// inspector column under a menu bar.
struct TiledEditor
{
    TiledEditor()
    {
        window.setWindowTitle(QStringLiteral("Velmorax"));
        window.menuBar()->addMenu(QStringLiteral("Velmorax"))->addAction(QStringLiteral("Settings\u2026"));
        content = windows.editor.release();
        window.setCentralWidget(content);
        window.resize(1280, 820);
    }

    xcb_window_t id() const { return xcb_window_t(window.winId()); }

    ProgramWindows windows;
    ContentView *content = nullptr;
    QMainWindow window;
};

} // namespace

class TilingTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void editorTiledNarrowKeepsItsControls_data();
    void editorTiledNarrowKeepsItsControls();

private:
    // Shows the editor; i3 tiles it to the right of the other window.
    bool showTiled(TiledEditor &editor);
    QByteArray i3(const QString &command);

    std::unique_ptr<X11Desktop> m_desktop;
    xcb_window_t m_other = XCB_NONE;
};

void TilingTest::init()
{
    VELMORAX_REQUIRE_X11();
    QVERIFY(testsupport::OwnDesktop::current());
    m_desktop = std::make_unique<X11Desktop>();
    QVERIFY(m_desktop->connected());
    QCOMPARE(m_desktop->windowManager(), QStringLiteral("i3"));
    xcb_connection_t *c = m_desktop->connection();
    // The desktop's background, and the other program's window in a colour
    // of its own.
    const quint32 background[] = {desktopColour};
    xcb_change_window_attributes(c, m_desktop->root(), XCB_CW_BACK_PIXEL, background);
    xcb_clear_area(c, 0, m_desktop->root(), 0, 0, 0, 0);
    m_other = m_desktop->mapOwnWindow();
    QVERIFY(m_other != XCB_NONE);
    const quint32 fill[] = {otherColour};
    xcb_change_window_attributes(c, m_other, XCB_CW_BACK_PIXEL, fill);
    xcb_clear_area(c, 0, m_other, 0, 0, 0, 0);
    xcb_flush(c);
}

void TilingTest::cleanup()
{
    m_desktop.reset();
    m_other = XCB_NONE;
    i3(QStringLiteral("workspace 1"));
}

QByteArray TilingTest::i3(const QString &command)
{
    return testsupport::OwnDesktop::current()->i3Message({command});
}

bool TilingTest::showTiled(TiledEditor &editor)
{
    editor.window.show();
    if (!QTest::qWaitForWindowExposed(&editor.window))
        return false;
    // Two columns side by side on the 1280 points of the screen.
    return QTest::qWaitFor([&] {
        const QRect other = m_desktop->rootGeometry(m_other);
        return other.width() < 700 && editor.window.width() < 700 && editor.content->width() == editor.window.width();
    });
}

void TilingTest::editorTiledNarrowKeepsItsControls_data()
{
    // The width i3 gives the editor's column.
    QTest::addColumn<int>("column");
    QTest::newRow("796") << 796;
    QTest::newRow("640, half the screen") << 640;
    QTest::newRow("533") << 533;
    QTest::newRow("450") << 450;
}

void TilingTest::editorTiledNarrowKeepsItsControls()
{
    QFETCH(int, column);
    TiledEditor editor;
    QVERIFY(showTiled(editor));
    QVERIFY(!i3(QStringLiteral("[id=%1] resize set width %2 px").arg(editor.id()).arg(column)).isEmpty());
    // The window takes the column less i3's borders.
    QTRY_VERIFY(qAbs(editor.window.width() - column) < 12);
    QVERIFY(editor.window.width() < editor.window.minimumWidth());
    ContentView *content = editor.content;
    QTRY_COMPARE(content->width(), editor.window.width());
    // Export and its save button, whole, inside the window and on the screen
    // (once the layout requests posted on the way have been handled).
    const QRect screen(QPoint(0, 0), editor.window.screen()->size());
    const ExportControls *exports = content->topBar()->exportControls();
    const auto whole = [&editor](const QWidget *control) {
        return editor.window.rect().contains(QRect(control->mapTo(&editor.window, QPoint(0, 0)), control->size()))
            && control->width() >= control->sizeHint().width();
    };
    QTRY_VERIFY(whole(exports->exportButton()) && whole(exports->saveButton()));
    for (const QWidget *control : QList<const QWidget *>{exports->exportButton(), exports->saveButton()})
        QVERIFY(screen.contains(QRect(control->mapToGlobal(QPoint(0, 0)), control->size())));
    QCOMPARE(exports->saveButton()->text(), QStringLiteral("PNG"));
    QVERIFY(content->rect().contains(
        QRect(content->topBar()->captureButton(CaptureMode::area)->mapTo(content, QPoint(0, 0)),
              content->topBar()->captureButton(CaptureMode::area)->size())));
    for (const QWidget *button : content->bottomBar()->quickButtons())
        QVERIFY(content->rect().contains(QRect(button->mapTo(content, QPoint(0, 0)), button->size())));

    // "Fit": the canvas inside the workspace, which ends at the window's edges.
    CanvasWorkspace *workspace = content->workspace();
    QCOMPARE(workspace->geometry().right(), content->rect().right());
    const QRectF canvas = workspace->displayedCanvasRect();
    QVERIFY(!canvas.isEmpty());
    QVERIFY(workspace->canvasArea().adjusted(-0.5, -0.5, 0.5, 0.5).contains(canvas));
}

VELMORAX_OWN_DESKTOP_MAIN(TilingTest, {testsupport::OwnDesktop::Manager::i3, QSize(1280, 800), true, false})
#include "tst_tiling_x11.moc"
