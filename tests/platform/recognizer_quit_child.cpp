// Ends as the program ends while a text recognition is under way: the media
// module (the real one) is loaded, its recogniser warms up and is asked to
// read a picture, and the event loop ends while that goes on; then the
// recogniser and the module go as the program's do, and main() returns
// through ModuleTextRecognizer::endOfMain. Prints "reading" once the
// recognition has been asked for, "ended" once main() is about to return.
// With TESSDATA_PREFIX at a folder whose eng.traineddata is a pipe nobody
// writes, the recogniser never returns.
#include "platform/MediaModule.h"
#include "platform/ModuleTextRecognizer.h"

#include <QCoreApplication>
#include <QImage>
#include <QTimer>

#include <cstdio>

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

int run(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    MediaModule media{QStringLiteral(MEDIA_MODULE)};
    ModuleTextRecognizer recognizer{&media};
    recognizer.prepare();
    QImage page(640, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    recognizer.recognize(page, &app, [](const TextRecognition &) { say("answered"); });
    say("reading");
    // Long enough for the warm-up to be opening its data.
    QTimer::singleShot(500, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    const int code = run(argc, argv);
    say("ended");
    return ModuleTextRecognizer::endOfMain(code);
}
