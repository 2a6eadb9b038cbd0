#pragma once

#include "render/DeviceFrame.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include "model/Alignment.h"
#include "model/BackdropPreset.h"

#include <QImage>
#include <QString>

class EditorState;

// Where everything of an exported picture lies, in its points (y downward):
// the canvas, the inset surface, the framed capture and the capture itself.
// It follows the export step by step (the device frame, then the backdrop
// composition with the editor's look), so the editor's preview, which draws
// the same layers at its own scale, shows what copy, pin and save write.
struct CompositionLayout
{
    // The settings of the look the composition reads.
    struct Look
    {
        DeviceFrameStyle frame = DeviceFrameStyle::none;
        BackdropPreset preset = BackdropPreset::none();
        bool hasBackgroundImage = false;
        qreal padding = 0;
        qreal inset = 0;
        qreal cornerRadius = 0;
        qreal shadow = 0;
        QString ratio;
        Alignment alignment = Alignment::center;
        bool autoBalance = false;

        static Look of(const EditorState &state);
    };

    // Whether the backdrop composition applies; without it the picture is
    // the framed capture alone and the surface is empty.
    bool composed = false;
    QSizeF canvasSize;
    QRectF surfaceRect;
    // As drawn: 0 when a background picture and a device frame are both set.
    qreal cornerRadius = 0;
    qreal shadow = 0;
    QColor insetColor;
    // The device frame in its own points, and where the framed capture lies
    // in the canvas.
    DeviceFrame::FrameLayout frame;
    QRectF framedRect;
    // The surface's rounded corners cutting the framed capture (canvas
    // points); empty when nothing is cut.
    QPainterPath framedClip;

    // The capture's rectangle in the canvas.
    QRectF captureRect() const;
    // The surface, and the clip its rounded corners put on the framed
    // capture, as drawn through `toDevice` (canvas points to device pixels):
    // where the surface lies on the canvas's edge it reaches the canvas's
    // whole pixels there (PointPainting::reachingCanvasEdges), as the
    // backdrop under it does.
    QRectF surfaceOn(const QTransform &toDevice) const;
    QPainterPath framedClipOn(const QTransform &toDevice) const;
    // Maps a rectangle of the framed picture's points into the canvas.
    QRectF framedToCanvas(const QRectF &rect) const;

    // The layout of the export of a capture of `captureSize` with the state's
    // look. `artworkLoads`: whether the frame's overlay picture can be read.
    // `backdropPicture`: a picture lies behind the surface even without the
    // state's background image (the editor's looping video).
    static CompositionLayout of(const QSizeF &captureSize, const Look &look,
                                const QColor &currentInsetColor, bool artworkLoads, bool backdropPicture = false);
};
