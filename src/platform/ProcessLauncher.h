#pragma once

#include <QString>
#include <QStringList>

// Starts programs that outlive the caller.
class ProcessLauncher
{
public:
    virtual ~ProcessLauncher() = default;

    // Starts program with arguments as a process of its own, with standard
    // input, output and error on the null device, and returns at once without
    // keeping it. False when the program could not be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;

    // The launcher of the running program.
    static ProcessLauncher &system();
};

// Starts processes with QProcess::startDetached.
class SystemProcessLauncher : public ProcessLauncher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override;
};
