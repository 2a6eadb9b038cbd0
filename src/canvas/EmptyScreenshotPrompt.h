#pragma once

#include <QLabel>

// What the preview shows without a capture: "Please take a screenshot to
// start editing." in 18 pt semibold, white 0.72, centred on every line, in
// all the room it is given. In a room too low for all its lines it shows
// those that fit, the last of them ending in an ellipsis (never fewer than
// its first letter and the ellipsis), with the whole text as its tooltip.
class EmptyScreenshotPrompt : public QLabel
{
    Q_OBJECT

public:
    explicit EmptyScreenshotPrompt(QWidget *parent = nullptr);

    static QString promptText();

    // The lines as they are drawn in the room the prompt has now.
    QStringList shownLines() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The lines of the text wrapped at the prompt's width, and whether all
    // of them fit its height.
    QStringList wrappedLines(bool *allFit) const;
};
