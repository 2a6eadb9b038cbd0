#include "model/AnnotationTool.h"

QString rawValue(AnnotationTool tool)
{
    switch (tool) {
    case AnnotationTool::cursor: return QStringLiteral("Select");
    case AnnotationTool::crop: return QStringLiteral("Crop");
    case AnnotationTool::smartRedact: return QStringLiteral("Redact");
    case AnnotationTool::rectangle: return QStringLiteral("Box stroke");
    case AnnotationTool::filledRectangle: return QStringLiteral("Fill");
    case AnnotationTool::ellipse: return QStringLiteral("Oval");
    case AnnotationTool::line: return QStringLiteral("Line");
    case AnnotationTool::arrow: return QStringLiteral("Arrow");
    case AnnotationTool::text: return QStringLiteral("Text");
    case AnnotationTool::pixelate: return QStringLiteral("Pixelate");
    case AnnotationTool::blur: return QStringLiteral("Blur");
    case AnnotationTool::magnify: return QStringLiteral("Magnify");
    case AnnotationTool::spotlight: return QStringLiteral("Spotlight");
    case AnnotationTool::counter: return QStringLiteral("Step");
    case AnnotationTool::cursorStamp: return QStringLiteral("Cursor");
    case AnnotationTool::pencil: return QStringLiteral("Pencil");
    case AnnotationTool::highlighter: return QStringLiteral("Highlight");
    }
    return {};
}

QString symbol(AnnotationTool tool)
{
    switch (tool) {
    case AnnotationTool::cursor: return QStringLiteral("cursorarrow");
    case AnnotationTool::crop: return QStringLiteral("crop");
    case AnnotationTool::smartRedact: return QStringLiteral("eye.slash");
    case AnnotationTool::rectangle: return QStringLiteral("rectangle");
    case AnnotationTool::filledRectangle: return QStringLiteral("square.fill");
    case AnnotationTool::ellipse: return QStringLiteral("circle");
    case AnnotationTool::line: return QStringLiteral("line.diagonal");
    case AnnotationTool::arrow: return QStringLiteral("arrow.down.left");
    case AnnotationTool::text: return QStringLiteral("textformat");
    case AnnotationTool::pixelate: return QStringLiteral("checkerboard.rectangle");
    case AnnotationTool::blur: return QStringLiteral("drop.degreesign");
    case AnnotationTool::magnify: return QStringLiteral("plus.magnifyingglass");
    case AnnotationTool::spotlight: return QStringLiteral("scope");
    case AnnotationTool::counter: return QStringLiteral("1.circle");
    case AnnotationTool::cursorStamp: return QStringLiteral("cursorarrow.click.2");
    case AnnotationTool::pencil: return QStringLiteral("pencil");
    case AnnotationTool::highlighter: return QStringLiteral("highlighter");
    }
    return {};
}

template <>
QList<AnnotationTool> allCases<AnnotationTool>()
{
    return {AnnotationTool::cursor,      AnnotationTool::crop,      AnnotationTool::smartRedact,
            AnnotationTool::rectangle,   AnnotationTool::filledRectangle,
            AnnotationTool::ellipse,     AnnotationTool::line,      AnnotationTool::arrow,
            AnnotationTool::text,        AnnotationTool::pixelate,  AnnotationTool::blur,
            AnnotationTool::magnify,     AnnotationTool::spotlight, AnnotationTool::counter,
            AnnotationTool::cursorStamp, AnnotationTool::pencil,    AnnotationTool::highlighter};
}

namespace AnnotationTools {
const QList<AnnotationTool> &toolbarTools()
{
    static const QList<AnnotationTool> tools{AnnotationTool::highlighter, AnnotationTool::smartRedact,
                                             AnnotationTool::pixelate, AnnotationTool::blur,
                                             AnnotationTool::rectangle};
    return tools;
}
} // namespace AnnotationTools
