// Shows an icon on the desktop's XEmbed tray through the program's own tray
// (QtSystemTray), at the scale the environment gives this process
// (QT_SCALE_FACTOR), and prints "docked <window>" (the icon window's X id,
// decimal) once the host has taken it in. It runs until it is ended; to each
// line "peak" on its input it answers "peak <bytes>", the most it has held in
// memory so far (an answer that does not come: its main thread is stuck).
//
// The icon is a checked pattern of single device pixels in two colours,
// under a clear top row and edged in red on its right and bottom, drawn at
// whatever size it is asked for: a slot shows exactly that picture, from its
// top-left pixel to its bottom-right one, only when the icon is drawn at the
// slot's size in device pixels and fills it (neither scaled, nor drawn
// larger and cut, nor beside a strip of the tray's background), and shows
// the tray's background where the icon is clear.
#include "platform/SystemTray.h"
#include "support/ResidentPeak.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace {

QImage checked(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = y == 0                                              ? qRgba(0, 0, 0, 0)
                : x == size.width() - 1 || y == size.height() - 1 ? qRgb(220, 20, 20)
                : (x + y) % 2                                     ? qRgb(30, 60, 200)
                                                                  : qRgb(230, 200, 40);
    }
    return image;
}

// Square, as the program's icon is.
class CheckedIconEngine : public QIconEngine
{
public:
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }
    // As Qt draws an icon from a vector source: a picture of the rectangle's
    // size in device pixels (rounded), put in the rectangle.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override { return QPixmap::fromImage(checked(size)); }
    QIconEngine *clone() const override { return new CheckedIconEngine; }
};

} // namespace

int main(int argc, char *argv[])
{
    testsupport::ResidentPeak resident;
    QApplication app(argc, argv);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray asked;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        const ssize_t length = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (length <= 0) {
            input.setEnabled(false);
            return;
        }
        asked.append(buffer, length);
        while (asked.contains('\n')) {
            const QByteArray line = asked.left(asked.indexOf('\n')).trimmed();
            asked.remove(0, asked.indexOf('\n') + 1);
            if (line == "peak") {
                std::printf("peak %lld\n", static_cast<long long>(resident.peak()));
                std::fflush(stdout);
            }
        }
    });
    QtSystemTray tray;
    tray.show(QIcon(new CheckedIconEngine), QStringLiteral("Velmorax"), nullptr);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!tray.checkDocked())
            return;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QSystemTrayIconSys")) {
                std::printf("docked %llu\n", static_cast<unsigned long long>(widget->internalWinId()));
                std::fflush(stdout);
                poll.stop();
            }
        }
    });
    poll.start(100);
    return app.exec();
}
