#include "render/FeatherMask.h"

#include "render/AnnotationPainter.h"
#include "render/PixelFilters.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

bool usable(const QSizeF &size, qreal sigma, int margin)
{
    return size.width() > 0 && size.height() > 0 && std::isfinite(size.width()) && std::isfinite(size.height())
        && std::isfinite(sigma) && margin >= 0 && size.width() + 2.0 * margin < 1e5
        && size.height() + 2.0 * margin < 1e5;
}

// The rectangle's coverage at (margin, margin) of an image of `imageSize`,
// blurred.
QImage blurredMask(const QSize &imageSize, const QSizeF &size, qreal cornerRadius, qreal sigma, int margin)
{
    QImage mask(imageSize, QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull())
        return {};
    mask.fill(Qt::transparent);
    {
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing, true);
        m.fillPath(AnnotationPainter::roundedRect(QRectF(QPointF(margin, margin), size), cornerRadius), Qt::white);
    }
    return PixelFilters::gaussianBlur(mask, sigma);
}

// A span [from, to) of one axis made one way.
struct Span
{
    int from;
    int to;
    bool repeated;
};

} // namespace

int FeatherMask::Axis::sourceOf(int i) const
{
    if (i <= middle)
        return i;
    return i <= middle + removed ? middle : i - removed;
}

FeatherMask::Axis FeatherMask::axisOf(qreal length, qreal cornerRadius, int margin, int reach)
{
    Axis axis;
    axis.full = int(std::ceil(length)) + 2 * margin;
    // The middle pixel and the blur's reach on either side of it stay clear
    // of the corners' arcs and of the antialiased ends.
    const qreal needed = 2 * (std::min(cornerRadius, length / 2) + reach) + 8;
    axis.removed = length > needed + 1 ? int(std::floor(length - needed)) : 0;
    axis.middle = int(std::floor(margin + (length - axis.removed) / 2));
    return axis;
}

QImage FeatherMask::roundedRectWhole(const QSizeF &size, qreal cornerRadius, qreal sigma, int margin)
{
    if (!usable(size, sigma, margin))
        return {};
    return blurredMask(QSize(int(std::ceil(size.width())) + 2 * margin, int(std::ceil(size.height())) + 2 * margin),
                       size, cornerRadius, sigma, margin);
}

FeatherMask FeatherMask::roundedRect(const QSizeF &size, qreal cornerRadius, qreal sigma, int margin)
{
    if (!usable(size, sigma, margin))
        return {};
    const int reach = PixelFilters::blurReach(sigma) + 1;
    FeatherMask mask;
    mask.m_x = axisOf(size.width(), cornerRadius, margin, reach);
    mask.m_y = axisOf(size.height(), cornerRadius, margin, reach);
    // A shortened side stays longer than twice the radius, so the short
    // rectangle has the whole one's corners (a radius is cut to half the
    // side it lies on, and only an unshortened side can cut it).
    mask.m_short = blurredMask(QSize(mask.m_x.full - mask.m_x.removed, mask.m_y.full - mask.m_y.removed),
                               QSizeF(size.width() - mask.m_x.removed, size.height() - mask.m_y.removed),
                               cornerRadius, sigma, margin);
    if (mask.m_short.isNull())
        return {};
    mask.m_size = QSize(mask.m_x.full, mask.m_y.full);
    return mask;
}

std::vector<FeatherMask::Piece> FeatherMask::pieces() const
{
    if (isNull())
        return {};
    const auto spans = [](const Axis &a) {
        std::vector<Span> list;
        if (a.removed == 0) {
            list.push_back(Span{0, a.full, false});
        } else {
            list.push_back(Span{0, a.middle + 1, false});
            list.push_back(Span{a.middle + 1, a.middle + 1 + a.removed, true});
            list.push_back(Span{a.middle + 1 + a.removed, a.full, false});
        }
        return list;
    };
    std::vector<Piece> result;
    for (const Span &row : spans(m_y)) {
        for (const Span &column : spans(m_x)) {
            if (row.from >= row.to || column.from >= column.to)
                continue;
            const QRect area(column.from, row.from, column.to - column.from, row.to - row.from);
            const bool opaque = row.repeated && column.repeated
                && reinterpret_cast<const QRgb *>(m_short.constScanLine(m_y.middle))[m_x.middle] == 0xffffffffu;
            result.push_back(Piece{area, opaque});
        }
    }
    return result;
}

QImage FeatherMask::image(const QRect &requested) const
{
    const QRect area = requested.intersected(QRect(QPoint(0, 0), m_size));
    if (isNull() || area.isEmpty())
        return {};
    QImage out(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    // The columns in three runs: copied before the repeated middle, the
    // middle repeated, copied after it (shifted back by the removed ones).
    const int left = area.left(), right = area.left() + area.width();
    const int repeatFrom = std::clamp(m_x.middle + 1, left, right);
    const int repeatTo = std::clamp(m_x.middle + 1 + m_x.removed, left, right);
    for (int y = 0; y < area.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(m_short.constScanLine(m_y.sourceOf(area.top() + y)));
        QRgb *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        std::copy(in + left, in + repeatFrom, row);
        std::fill(row + (repeatFrom - left), row + (repeatTo - left), in[m_x.middle]);
        if (repeatTo < right)
            std::copy(in + m_x.sourceOf(repeatTo), in + m_x.sourceOf(right - 1) + 1, row + (repeatTo - left));
    }
    return out;
}
