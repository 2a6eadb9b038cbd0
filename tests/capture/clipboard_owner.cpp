// A second X client that takes the clipboard with one offer and keeps it
// until its standard input closes:
//   clipboard_owner text <text> | image <png> | urls <url> [text] | hinted <text>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSocketNotifier>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    auto *data = new QMimeData;
    const QString kind = args[1];
    if (kind == "text") {
        data->setText(args[2]);
    } else if (kind == "image") {
        data->setImageData(QImage(args[2]));
    } else if (kind == "urls") {
        data->setUrls({QUrl(args[2])});
        if (args.size() > 3)
            data->setText(args[3]);
    } else if (kind == "hinted") {
        data->setText(args[2]);
        data->setData("x-kde-passwordManagerHint", "secret");
    } else {
        return 2;
    }
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
