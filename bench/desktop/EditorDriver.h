#pragma once

#include "DesktopX.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <utility>

namespace desk {

// The editor's controls, where its default layout puts them (window-relative;
// those on the right counted from the right edge).
struct Editor
{
    QRect window; // on the screen

    QPoint at(int left, int top) const { return window.topLeft() + QPoint(left, top); }
    QPoint fromRight(int right, int top) const { return QPoint(window.right() - right, window.top() + top); }
    // The padding slider's handle (while no tool is chosen): the white knob
    // on the top bar's row between the captures' controls and the gear,
    // found in the window's pixels; where it sat at 0 when not found.
    QPoint paddingHandle(const QImage &pixels) const;
    QPoint firstGradient() const { return at(43, 187); }
    QPoint browserFrame() const { return at(240, 577); }
    QPoint save() const { return fromRight(49, 51); }
    QPoint highlightTool() const { return at(379, 109); }
    QPoint redactTool() const { return at(500, 109); }
    QPoint pixelateTool() const { return at(622, 109); }
    QPoint blurTool() const { return at(744, 109); }
    QPoint boxTool() const { return at(865, 109); }
    // The canvas between the sidebar, the tool strip and the bottom bar.
    QRect canvas() const
    {
        return QRect(at(335, 177), QPoint(window.right() - 41, window.bottom() - 135));
    }
    // A patch's corners in a grid of three columns and three rows (-1, 0, 1)
    // around the canvas's middle, inside the capture with or without a frame.
    std::pair<QPoint, QPoint> patch(int column, int row) const
    {
        const QRect area = canvas();
        const QPoint cell(area.width() / 10, area.height() / 8);
        const QPoint centre = area.center() + QPoint(column * cell.x() * 5 / 2, row * cell.y() * 2);
        const QPoint half(cell.x() * 3 / 5, cell.y() * 3 / 5);
        return {centre - half, centre + half};
    }
};

// The editor window's controls; ends the benchmark when it is too small for them.
Editor editorOf(DesktopX &x, xcb_window_t window);

// Clicks a tool of the strip and drags a patch with it.
void useTool(DesktopX &x, QPoint tool, std::pair<QPoint, QPoint> patch);

// Runs xdotool on `display` (for typing text into a dialog).
void xdotool(const QString &display, const QStringList &arguments);

// Files appearing in a folder.
class FolderWatch
{
public:
    explicit FolderWatch(const QString &folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    // True when the PNG file `name` is there whole: it got its name since the
    // last call (linked in from an unnamed file, renamed into place, or
    // closed after writing) and ends with the PNG's end chunk.
    bool written(const QString &name);

private:
    QString m_folder;
    int m_fd = -1;
};

} // namespace desk
