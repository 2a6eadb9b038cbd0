#pragma once
#include <QRect>
#include <QString>
class SystemScreenshotTool {     // run() blocks until the tool ends; called on a worker thread
public:
    enum class Selection { area, window, other, screen };
    struct Result { enum class Outcome { exited, crashed, failedToStart }; Outcome outcome = Outcome::exited; int exitCode = 0; QString errorString; };
    virtual ~SystemScreenshotTool() = default;
    // screenGeometry (device pixels, root coordinates) is used only for Selection::screen.
    virtual Result run(Selection selection, const QRect &screenGeometry, const QString &outputPath) = 0;
};
