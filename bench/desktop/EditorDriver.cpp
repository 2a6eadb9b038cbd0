#include "EditorDriver.h"

#include "DesktopRig.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/inotify.h>
#include <unistd.h>

namespace desk {

QPoint Editor::paddingHandle(const QImage &pixels) const
{
    constexpr int row = 50;
    const int from = 760, to = window.width() - 240;
    if (pixels.height() > row && pixels.width() > to) {
        // The longest run of near-white pixels on the row.
        int bestStart = -1, bestLength = 0, start = -1;
        for (int x = from; x <= to; ++x) {
            const QRgb p = pixels.pixel(x, row);
            const bool white = qRed(p) > 225 && qGreen(p) > 225 && qBlue(p) > 225;
            if (white && start < 0)
                start = x;
            if ((!white || x == to) && start >= 0) {
                const int length = x - start + (white ? 1 : 0);
                if (length > bestLength) {
                    bestLength = length;
                    bestStart = start;
                }
                start = -1;
            }
        }
        if (bestLength >= 6)
            return at(bestStart + bestLength / 2, row);
    }
    return at(876, row);
}

Editor editorOf(DesktopX &x, xcb_window_t window)
{
    Editor editor{x.geometry(window)};
    if (editor.window.width() < 1000 || editor.window.height() < 700)
        fail(QStringLiteral("the editor window is too small for its controls (%1 x %2)")
                 .arg(editor.window.width())
                 .arg(editor.window.height()));
    return editor;
}

void useTool(DesktopX &x, QPoint tool, std::pair<QPoint, QPoint> patch)
{
    x.click(tool);
    x.idle(300);
    x.drag(patch.first, patch.second, 12, 10);
    x.idle(500);
}

void xdotool(const QString &display, const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(20000) || tool.exitCode() != 0)
        fail(QStringLiteral("xdotool %1 failed").arg(arguments.join(QLatin1Char(' '))));
}

FolderWatch::FolderWatch(const QString &folder)
    : m_folder(folder)
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0
        || inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE)
            < 0)
        fail(QStringLiteral("cannot watch %1").arg(folder));
}

FolderWatch::~FolderWatch()
{
    ::close(m_fd);
}

bool FolderWatch::written(const QString &name)
{
    alignas(inotify_event) char buffer[8192];
    bool named = false;
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            if (event->len > 0 && QFile::decodeName(event->name) == name)
                named = true;
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (!named)
        return false;
    QFile file(m_folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 12 || !file.seek(file.size() - 12))
        return false;
    return file.read(12) == QByteArray::fromHex("0000000049454e44ae426082");
}

} // namespace desk
