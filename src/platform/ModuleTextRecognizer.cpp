/*
 * Sends recognitions and preparation to one recogniser, made lazily from the media module's
 * components. When the module has already loaded, a call goes straight through; otherwise it is
 * queued on the load with m_context. The destructor gives the recogniser stopPatienceMs to stop.
 * One that does not stop is released rather than destroyed, and this is flagged in a process-wide
 * atomic. endOfMain reads that flag to end the process before static destructors can run under the
 * recogniser's threads.
 */
#include "platform/ModuleTextRecognizer.h"

#include "platform/MediaComponents.h"
#include "platform/MediaModule.h"

#include <QPointer>

#include <atomic>
#include <cstdio>
#include <cstdlib>

ModuleTextRecognizer::ModuleTextRecognizer(MediaModule *module) : m_module(module) {}

namespace {

// One flag shared by every instance; it is atomic because a destructor sets it and endOfMain reads
// it.
std::atomic<bool> recognizerLeftRunning{false};

} // namespace

ModuleTextRecognizer::~ModuleTextRecognizer()
{
    if (m_recognizer && !m_recognizer->stopWithin(stopPatienceMs)) {
        // Its threads wait for data that does not come, or read on: they
        // keep the recogniser, which goes with the process.
        static_cast<void>(m_recognizer.release());
        recognizerLeftRunning = true;
    }
}

bool ModuleTextRecognizer::leftRunning()
{
    return recognizerLeftRunning;
}

int ModuleTextRecognizer::endOfMain(int code)
{
    if (recognizerLeftRunning) {
        // _Exit need not flush open streams, so buffered output is written out first.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

bool ModuleTextRecognizer::stopWithin(int milliseconds)
{
    // When no recogniser has been made yet, nothing is at work.
    return !m_recognizer || m_recognizer->stopWithin(milliseconds);
}

void ModuleTextRecognizer::recognize(const QImage &image, const UnderPointer &underPointer, SecondLook secondLook,
                                     QObject *guard, Completion done)
{
    if (const std::optional<MediaModule::Loaded> loaded = m_module->ready(); loaded && loaded->components) {
        recognizeWith(loaded->components, image, underPointer, std::move(secondLook), guard, std::move(done));
        return;
    }
    // The guard is held as a QPointer, so a guard destroyed while the module loads drops the
    // recognition without calling done.
    m_module->whenLoaded(&m_context, [this, image, underPointer, secondLook = std::move(secondLook),
                                      guard = QPointer<QObject>(guard),
                                      done = std::move(done)](const MediaModule::Loaded &loaded) {
        if (!guard)
            return;
        if (!loaded.components) {
            // The caller still gets an answer when the module is missing: recognizerMissing with
            // the load's failure text.
            done(TextRecognition::failedWith(TextRecognitionFailure::recognizerMissing,
                                             MediaModule::failureText(loaded.error)));
            return;
        }
        recognizeWith(loaded.components, image, underPointer, secondLook, guard, done);
    });
}

void ModuleTextRecognizer::prepare()
{
    if (const std::optional<MediaModule::Loaded> loaded = m_module->ready(); loaded && loaded->components) {
        recognizerOf(loaded->components)->prepare();
        return;
    }
    m_module->whenLoaded(&m_context, [this](const MediaModule::Loaded &loaded) {
        // Without the module there is nothing to load; a recognition reports why.
        if (loaded.components)
            recognizerOf(loaded.components)->prepare();
    });
}

TextRecognizer *ModuleTextRecognizer::recognizerOf(MediaComponents *components)
{
    if (!m_recognizer)
        m_recognizer = components->makeTextRecognizer();
    return m_recognizer.get();
}

void ModuleTextRecognizer::recognizeWith(MediaComponents *components, const QImage &image,
                                         const UnderPointer &underPointer, SecondLook secondLook, QObject *guard,
                                         Completion done)
{
    recognizerOf(components)->recognize(image, underPointer, std::move(secondLook), guard, std::move(done));
}
