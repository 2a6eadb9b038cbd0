// The baseline of the start-up benchmark: a Qt Widgets program that shows one
// empty window, as large as the editor opens, and waits.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare-qt"));
    window.resize(1280, 820);
    window.show();
    return app.exec();
}
