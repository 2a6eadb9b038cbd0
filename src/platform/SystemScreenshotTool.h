#pragma once

#include <QRect>
#include <QString>

// The desktop's screenshot program, which lets the user pick an area or a
// window and writes the picture as a PNG. run() blocks until the program
// ends; it is called on a worker thread.
class SystemScreenshotTool
{
public:
    enum class Selection { area, window, other, screen };

    struct Result
    {
        enum class Outcome { exited, crashed, failedToStart };
        Outcome outcome = Outcome::exited;
        int exitCode = 0;
        QString errorString;
    };

    virtual ~SystemScreenshotTool() = default;

    // screenGeometry (device pixels, root coordinates) is used only for
    // Selection::screen.
    virtual Result run(Selection selection, const QRect &screenGeometry, const QString &outputPath) = 0;
};
