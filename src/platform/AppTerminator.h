#pragma once

#include <QtGlobal>

// Ends the running program.
class AppTerminator
{
public:
    virtual ~AppTerminator() = default;

    // The id of the process that terminateNow() and terminateAfter() end, so a
    // helper that runs on after it can wait for it to be gone.
    virtual qint64 processId() const = 0;

    // Quits the program on the next turn of the main event loop.
    virtual void terminateNow() = 0;

    // Quits the program milliseconds from now, on the main thread.
    virtual void terminateAfter(int milliseconds) = 0;

    // The terminator of the running program.
    static AppTerminator &application();
};

// Quits the application's event loop.
class QtAppTerminator : public AppTerminator
{
public:
    qint64 processId() const override;
    void terminateNow() override;
    void terminateAfter(int milliseconds) override;
};
