#pragma once

#include <QLoggingCategory>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWaitCondition>

#include <functional>
#include <optional>
#include <thread>
#include <vector>

class MediaComponents;

// The program's side of the media module: a module that cannot be loaded.
Q_DECLARE_LOGGING_CATEGORY(lcMediaModule)

// The media module (velmorax_media.so): every service that needs FFmpeg,
// Tesseract or Qt Multimedia lives there, so the program itself starts
// without loading those libraries. The module is loaded once, on a thread of
// its own (the dynamic loader needs a good part of a second under load),
// when the first service asks for it or when load() is called. A module
// that is missing or cannot be loaded is remembered with the loader's
// reason; nothing is retried.
class MediaModule
{
public:
    // The outcome of the load: the module's services, or (null and) the reason.
    struct Loaded
    {
        MediaComponents *components = nullptr;
        QString error;
    };

    // How the module file becomes its services, on the load's thread:
    // loadFrom() unless a test holds the load back.
    using Loader = std::function<Loaded(const QString &path)>;

    // path: the module file (see pathIn()).
    explicit MediaModule(QString path, Loader loader = loadFrom);
    // Waits for a load under way. The module itself stays loaded.
    ~MediaModule();

    MediaModule(const MediaModule &) = delete;
    MediaModule &operator=(const MediaModule &) = delete;

    // Where a program in programFolder keeps its module: lib/velmorax_media.so
    // in that folder (build/bin/lib in a build tree, Velmorax/lib in an install).
    static QString pathIn(const QString &programFolder);
    // The running program's module, beside its executable.
    static QString runningProgramPath();
    // The text a service fails with when the module is not there:
    // "The media module could not be loaded: <reason>".
    static QString failureText(const QString &reason);
    // Loads the module file and makes its services (blocking: the dynamic
    // loader's work); libgcrypt is set up first (CryptoLibrary).
    static Loaded loadFrom(const QString &path);

    // Starts the load in the background, once; returns at once.
    void load();
    // The outcome when the load has ended; none while it runs or before it started.
    std::optional<Loaded> ready() const;
    // Starts the load if needed and blocks until it has ended. Off the main
    // thread, or where the caller blocks it anyway.
    Loaded wait();
    // Starts the load if needed; `then` runs on the thread that made this
    // object (the main thread) once the load has ended, always later, never
    // within this call, and not at all when `context` is gone by then.
    void whenLoaded(QObject *context, std::function<void(const Loaded &)> then);

private:
    void finish(const Loaded &loaded);
    // On the home thread: runs every waiting `then` whose context still lives.
    void deliver();

    const QString m_path;
    const Loader m_loader;
    mutable QMutex m_mutex;
    QWaitCondition m_ended;
    std::optional<Loaded> m_loaded;
    std::vector<std::pair<QPointer<QObject>, std::function<void(const Loaded &)>>> m_waiting;
    // Lives on the constructing thread: answers are delivered through it.
    QObject m_home;
    std::thread m_thread;
};
