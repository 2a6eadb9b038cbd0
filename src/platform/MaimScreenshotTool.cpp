#include "platform/MaimScreenshotTool.h"

#include "platform/LibraryLog.h"

#include <QFileInfo>
#include <QProcess>

namespace {

constexpr qsizetype maximumLine = 4096;

} // namespace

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
    // What the tool prints (why it failed, a cancelled pick) is its own: it
    // goes to the libraries' debug category, never to the terminal. It reads
    // nothing.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    Result result;
    if (!process.waitForStarted(-1)) {
        result.outcome = Result::Outcome::failedToStart;
        result.errorString = process.errorString();
        return result;
    }
    const QString name = QFileInfo(m_program).fileName();
    QByteArray pending;
    const auto forward = [&](bool ended) {
        pending += process.readAll();
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            qCDebug(LibraryLog::category()).noquote() << name + u':' << QString::fromLocal8Bit(pending.first(end));
            pending.remove(0, end + 1);
        }
        // A tool that never ends its line is not kept in memory for ever.
        if (!pending.isEmpty() && (ended || pending.size() > maximumLine)) {
            qCDebug(LibraryLog::category()).noquote() << name + u':' << QString::fromLocal8Bit(pending);
            pending.clear();
        }
    };
    // Lines are passed on as they come; false once the tool has ended.
    while (process.waitForReadyRead(-1))
        forward(false);
    process.waitForFinished(-1);
    forward(true);
    if (process.exitStatus() == QProcess::CrashExit) {
        result.outcome = Result::Outcome::crashed;
        result.errorString = process.errorString();
        return result;
    }
    result.outcome = Result::Outcome::exited;
    result.exitCode = process.exitCode();
    return result;
}
