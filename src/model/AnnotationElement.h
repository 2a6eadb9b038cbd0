#pragma once

#include "model/AnnotationResizeHandle.h"
#include "model/AnnotationTool.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>

// One annotation over a capture. Rectangles are in unit coordinates of the
// capture (fractions 0...1, origin top-left, y downward). Every construction
// takes a fresh id; copies keep it.
struct AnnotationElement
{
    AnnotationElement(AnnotationTool tool, const QRectF &rect, std::optional<QRectF> popoutRect,
                      double strength = 1.0, const QString &text = QStringLiteral("Text"),
                      qint64 sequence = 1);

    QUuid id;
    AnnotationTool tool;
    QRectF rect;
    // Magnifier only: where the enlarged copy goes; absent = placed automatically.
    std::optional<QRectF> popoutRect;
    double strength;
    QString text;
    qint64 sequence;
    // The corner of `rect` the drawing drag started from. Lines and arrows run
    // from this corner to the opposite one. Elements not drawn by hand keep the
    // default: from the top-left to the bottom-right corner.
    AnnotationResizeHandle dragStart = AnnotationResizeHandle::topLeft;

    // The corner a drag from `start` to `end` started from (ties count as
    // top / left, so a straight drag keeps the default direction).
    static AnnotationResizeHandle dragCorner(const QPointF &start, const QPointF &end);

    // Start and end of a line or arrow drawn in `frame`, the element's rect
    // mapped into drawing coordinates. With yDown false the frame is in a
    // y-upward space (the export), where the unit rect's top is the frame's
    // larger y.
    QPointF lineStart(const QRectF &frame, bool yDown = true) const;
    QPointF lineEnd(const QRectF &frame, bool yDown = true) const;

    // Exact comparison of every field (doubles compared as doubles, not fuzzily).
    friend bool operator==(const AnnotationElement &a, const AnnotationElement &b);
    friend bool operator!=(const AnnotationElement &a, const AnnotationElement &b) { return !(a == b); }
};

// Exact comparison of two rectangles' four doubles (QRectF == is fuzzy),
// each standardised first (a negative width or height made positive).
bool exactlyEqual(const QRectF &a, const QRectF &b);

// The corner of a rectangle, in a y-downward frame.
QPointF cornerPoint(const QRectF &frame, AnnotationResizeHandle corner);
// The corner diagonally across.
AnnotationResizeHandle oppositeCorner(AnnotationResizeHandle corner);
