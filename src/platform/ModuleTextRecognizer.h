#pragma once

#include "platform/TextRecognizer.h"

#include <memory>

class MediaComponents;
class MediaModule;

// TextRecognizer through the media module's recogniser, made on the first
// recognition. A recognition asked for while the module still loads is
// queued until the load has ended; without the module it answers with the
// error MediaModule::failureText(). Lives on the main thread. Its end waits
// at most stopPatienceMs for the recognition under way; a recogniser still
// at work after that is left to the process's end.
class ModuleTextRecognizer : public TextRecognizer
{
public:
    explicit ModuleTextRecognizer(MediaModule *module);
    ~ModuleTextRecognizer() override;

    using TextRecognizer::recognize;
    void recognize(const QImage &image, const UnderPointer &underPointer, SecondLook secondLook, QObject *guard,
                   Completion done) override;
    // Loads the module, then the recogniser's engines, in the background.
    void prepare() override;
    bool stopWithin(int milliseconds) override;

    // How long the end of a recogniser waits for a recognition under way.
    static constexpr int stopPatienceMs = 200;
    // A recogniser was left at work when its owner ended (see stopWithin).
    static bool leftRunning();
    // As main() returns `code`, after everything of the program has ended:
    // when a recogniser was left at work, its threads still run, so the
    // process ends here (standard streams flushed) without the exit
    // handlers and static destructors running under them. Else `code`.
    static int endOfMain(int code);

private:
    TextRecognizer *recognizerOf(MediaComponents *components);
    void recognizeWith(MediaComponents *components, const QImage &image, const UnderPointer &underPointer,
                       SecondLook secondLook, QObject *guard, Completion done);

    MediaModule *m_module;
    // Queued recognitions are dropped with it.
    QObject m_context;
    std::unique_ptr<TextRecognizer> m_recognizer;
};
