#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <functional>

class DragStarter;

// A transparent layer laid over a capture's picture: pressing on it with the
// left button and moving the pointer drags the saved file out (copy only). The
// first move with the button held starts the drag, with no threshold; a plain
// click starts nothing. onSuccessfulDrag runs once after an accepted drop.
// The three values may be replaced at any time (a reused card); the action
// current when the drop ends is the one that runs. With a file provider the
// file is asked for as the drag starts instead; an empty answer starts none.
class ScreenshotFileDragSource : public QWidget
{
    Q_OBJECT

public:
    ScreenshotFileDragSource(const QImage &image, const QUrl &fileURL, std::function<void()> onSuccessfulDrag,
                             DragStarter *starter = nullptr, QWidget *parent = nullptr);

    void setImage(const QImage &image) { m_image = image; }
    void setFileURL(const QUrl &fileURL) { m_fileURL = fileURL; }
    void setOnSuccessfulDrag(std::function<void()> action) { m_onSuccessfulDrag = std::move(action); }
    void setFileProvider(std::function<QUrl()> provider) { m_fileProvider = std::move(provider); }
    QImage image() const { return m_image; }
    QUrl fileURL() const { return m_fileURL; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    QUrl m_fileURL;
    std::function<void()> m_onSuccessfulDrag;
    std::function<QUrl()> m_fileProvider;
    DragStarter *m_starter;
    bool m_pressed = false;
};
