#pragma once

#include <QAbstractButton>
#include <QImage>

class WallpaperThumbnails;

// A wallpaper or photo tile: the picture filling a 42-point square with
// rounded corners (radius 10), the shared rims and shadows around it, and
// while selected a white ring (radius 7, 3 points in, 2 wide). The picture's
// name is the tooltip, shown as plain text.
class WallpaperTile : public QAbstractButton
{
    Q_OBJECT

public:
    WallpaperTile(const QImage &image, const QString &name, WallpaperThumbnails *thumbnails,
                  QWidget *parent = nullptr);

    const QImage &image() const { return m_image; }
    // A tile may get its picture after it was made (null: paints nothing).
    void setImage(const QImage &image);
    QString name() const { return m_name; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override { return QSize(42, 42); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    QString m_name;
    WallpaperThumbnails *m_thumbnails;
    bool m_selected = false;
};
