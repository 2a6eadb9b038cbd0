#include "platform/MaimScreenshotTool.h"

#include <QFileInfo>
#include <QProcess>

MaimScreenshotTool::MaimScreenshotTool(QString program)
    : m_program(std::move(program))
{
}

QStringList MaimScreenshotTool::arguments(Selection selection, const QRect &screenGeometry, const QString &outputPath)
{
    // maim takes any word that starts with "-" for an option; an absolute path
    // never does.
    const QString path = QFileInfo(outputPath).absoluteFilePath();
    switch (selection) {
    case Selection::area:
        return {QStringLiteral("-s"), QStringLiteral("-u"), QStringLiteral("-o"), QStringLiteral("-q"), path};
    case Selection::window:
        return {QStringLiteral("-s"), QStringLiteral("-u"), QStringLiteral("-o"), QStringLiteral("-q"),
                QStringLiteral("-t"), QStringLiteral("9999999"), path};
    case Selection::screen:
        if (screenGeometry.isValid()) {
            return {QStringLiteral("-u"), QStringLiteral("-g"),
                    QStringLiteral("%1x%2+%3+%4")
                        .arg(screenGeometry.width())
                        .arg(screenGeometry.height())
                        .arg(screenGeometry.x())
                        .arg(screenGeometry.y()),
                    path};
        }
        // No rectangle known: the whole X screen.
        break;
    case Selection::other:
        break;
    }
    return {QStringLiteral("-u"), path};
}

SystemScreenshotTool::Result MaimScreenshotTool::run(Selection selection, const QRect &screenGeometry,
                                                     const QString &outputPath)
{
    QProcess process;
    process.setProgram(m_program);
    process.setArguments(arguments(selection, screenGeometry, outputPath));
    // No pipes: the tool's messages go where ours go, and it reads nothing.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    Result result;
    if (!process.waitForStarted(-1)) {
        result.outcome = Result::Outcome::failedToStart;
        result.errorString = process.errorString();
        return result;
    }
    process.waitForFinished(-1);
    if (process.exitStatus() == QProcess::CrashExit) {
        result.outcome = Result::Outcome::crashed;
        result.errorString = process.errorString();
        return result;
    }
    result.outcome = Result::Outcome::exited;
    result.exitCode = process.exitCode();
    return result;
}
