#pragma once

#include <QLabel>

// What the preview shows without a capture: "Please take a screenshot to
// start editing." in 18 pt semibold, white 0.72, centred on every line, in
// all the room it is given.
class EmptyScreenshotPrompt : public QLabel
{
    Q_OBJECT

public:
    explicit EmptyScreenshotPrompt(QWidget *parent = nullptr);

    static QString promptText();
};
