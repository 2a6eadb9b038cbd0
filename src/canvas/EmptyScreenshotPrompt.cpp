#include "canvas/EmptyScreenshotPrompt.h"

#include "canvas/ChromeLook.h"

EmptyScreenshotPrompt::EmptyScreenshotPrompt(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(promptText());
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    QFont f = font();
    f.setPixelSize(18);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ChromeLook::white(0.72));
    setPalette(palette);
}

QString EmptyScreenshotPrompt::promptText()
{
    return QStringLiteral("Please take a screenshot to start editing.");
}
