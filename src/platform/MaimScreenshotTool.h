#pragma once

#include "platform/SystemScreenshotTool.h"

#include <QStringList>

// SystemScreenshotTool on maim (with slop for the interactive pick). The tool
// is started directly, never through a shell, with an argument list built
// from the selection alone:
//   area    -s -u -o -q path            (drag a rectangle)
//   window  -s -u -o -q -t 9999999 path (the tolerance turns any drag into a
//                                        click, which picks the window)
//   other   -u path                     (the whole X screen)
//   screen  -u -g WxH+X+Y path          (one monitor's rectangle)
// -u leaves the pointer out, -o keeps slop off OpenGL (which fails without a
// GPU, e.g. under Xvfb) and -q keeps the selection from printing. maim exits
// 1 when the user cancels the pick with Escape or a right click. What it
// prints (why it failed, as when another client holds the pointer) becomes
// lines of the libraries' debug category (LibraryLog) as they come.
class MaimScreenshotTool : public SystemScreenshotTool
{
public:
    explicit MaimScreenshotTool(QString program = QStringLiteral("/usr/bin/maim"));

    Result run(Selection selection, const QRect &screenGeometry, const QString &outputPath) override;

    static QStringList arguments(Selection selection, const QRect &screenGeometry, const QString &outputPath);

private:
    QString m_program;
};
