#pragma once

#include "platform/TextRecognizer.h"

#include <memory>

class MediaComponents;
class MediaModule;

// TextRecognizer through the media module's recogniser, made on the first
// recognition. A recognition asked for while the module still loads is
// queued until the load has ended; without the module it answers with the
// error MediaModule::failureText(). Lives on the main thread.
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

private:
    TextRecognizer *recognizerOf(MediaComponents *components);
    void recognizeWith(MediaComponents *components, const QImage &image, const UnderPointer &underPointer,
                       SecondLook secondLook, QObject *guard, Completion done);

    MediaModule *m_module;
    // Queued recognitions are dropped with it.
    QObject m_context;
    std::unique_ptr<TextRecognizer> m_recognizer;
};
