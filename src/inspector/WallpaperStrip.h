#pragma once

#include "inspector/InspectorContext.h"
#include "inspector/WallpaperThumbnails.h"

#include <QImage>
#include <QList>
#include <QWidget>

class AdaptiveGridLayout;
struct WallpaperPreset;
class GlassButton;
class SectionTitle;
class WallpaperTile;

// The "Wallpapers" section: the built-in wallpapers, then the photos the user
// added (newest first), then a tile that adds a photo. A click makes that
// picture the background. A built-in tile is ringed by the selected wallpaper
// id, a photo tile by the background photo's path.
//
// The built-in pictures are decoded once, on worker threads from when the
// section is made (a wallpaper whose picture file is missing gets no tile;
// a tile stays empty until its picture is in), and every thumbnail is
// scaled once per pixel ratio. The photo tiles are remade only when the
// uploaded list changes.
class WallpaperStrip : public QWidget
{
    Q_OBJECT

public:
    struct BuiltIn
    {
        QString id;
        QString name;
        QImage image;
    };

    explicit WallpaperStrip(const InspectorContext &context, QWidget *parent = nullptr);

    // The open panel of the photo tile: a picture file becomes the background
    // and the newest uploaded photo. A cancelled panel, or a file that does
    // not decode as a picture, changes nothing.
    void chooseCustomBackgroundImage();

    SectionTitle *header() const { return m_header; }
    QWidget *grid() const { return m_grid; }
    const QList<WallpaperTile *> &builtInTiles() const { return m_builtInTiles; }
    const QList<WallpaperTile *> &uploadedTiles() const { return m_uploadedTiles; }
    GlassButton *addPhotoTile() const { return m_addPhoto; }
    const WallpaperThumbnails &thumbnails() const { return m_thumbnails; }

    static const QString photoPanelTitle;  // "Choose Background Photo"
    static const QString photoPanelPrompt; // "Use Photo"

private:
    void decodeBuiltIns(const QList<WallpaperPreset> &present);
    void setBuiltInImage(int index, const QImage &image);
    void rebuildUploadedTiles();
    void updateSelection();
    void updateAddPhotoSymbol();

    InspectorContext m_context;
    WallpaperThumbnails m_thumbnails;
    QList<BuiltIn> m_builtIns;
    SectionTitle *m_header;
    QWidget *m_grid;
    AdaptiveGridLayout *m_layout;
    QList<WallpaperTile *> m_builtInTiles;
    QList<WallpaperTile *> m_uploadedTiles;
    GlassButton *m_addPhoto;
};
