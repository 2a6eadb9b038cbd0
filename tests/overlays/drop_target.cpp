// A second X client with one window that takes file drops and tells what it
// read, as a file manager or an image editor would read a drop: after the
// release, from the source, over the X selection.
//   drop_target <file for the PNG bytes read>
// Prints "ready <x> <y> <width> <height>" (the window in root coordinates)
// once it is shown, then for each drop "drop <url> <bytes of image/png>"
// after writing those bytes to the file. Runs until its standard input closes.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

class DropWindow : public QWidget
{
public:
    explicit DropWindow(const QString &pngPath) : m_pngPath(pngPath)
    {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("velmorax drop target"));
        setAutoFillBackground(true);
        QPalette look = palette();
        look.setColor(QPalette::Window, QColor(250, 226, 120));
        setPalette(look);
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent *event) override
    {
        const QList<QUrl> urls = event->mimeData()->urls();
        const QByteArray png = event->mimeData()->data(QStringLiteral("image/png"));
        QFile file(m_pngPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(png);
        file.close();
        event->setDropAction(Qt::CopyAction);
        event->accept();
        std::printf("drop %s %lld\n", urls.isEmpty() ? "-" : urls.first().toEncoded().constData(),
                    static_cast<long long>(png.size()));
        std::fflush(stdout);
    }

private:
    QString m_pngPath;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    DropWindow window(args[1]);
    window.setGeometry(700, 120, 320, 240);
    window.show();
    // A window manager may still move the window as it maps it: the place is
    // told once it has settled.
    QTimer::singleShot(400, &window, [&window] {
        const QPoint origin = window.mapToGlobal(QPoint(0, 0));
        std::printf("ready %d %d %d %d\n", origin.x(), origin.y(), window.width(), window.height());
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
