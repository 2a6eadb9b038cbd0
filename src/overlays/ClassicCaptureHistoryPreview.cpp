/*
 * Paints a capture's detail: a header of mode symbol, elided title and age, a rounded plate
 * holding the thumbnail or placeholder words, and an optional notice under the plate. Layout is
 * worked out on demand from the current size through one chain: noticePixels picks the largest
 * notice size that still leaves the plate room for its words, plateRect takes the height left
 * after the header and that notice, and placeholderFont picks the largest size the shown words fit
 * in on that plate. paintEvent and the public rect and font accessors all go through this chain,
 * so they always agree. Setters and resizes call updateGeometry so the layout can honour
 * minimumSizeHint, and a one-second timer repaints to keep the age current.
 */
#include "overlays/ClassicCaptureHistoryPreview.h"

#include "canvas/SymbolIcon.h"
#include "overlays/OverlayLook.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

// An empty clock function falls back to the system's current time.
ClassicCaptureHistoryPreview::ClassicCaptureHistoryPreview(std::function<QDateTime()> now, QWidget *parent)
    : QWidget(parent), m_now(now ? std::move(now) : [] { return QDateTime::currentDateTime(); }),
      m_ageTimer(new QTimer(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The age counts on while the detail is shown.
    m_ageTimer->setInterval(1000);
    // qOverload<> picks the argument-less QWidget::update, since update is overloaded.
    connect(m_ageTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_ageTimer->start();
}

void ClassicCaptureHistoryPreview::setItem(const std::optional<CaptureItem> &item)
{
    // Unlike the other setters there is no equality check: every call relays out and repaints.
    m_item = item;
    updateGeometry();
    update();
}

void ClassicCaptureHistoryPreview::setPlaceholder(const QString &text, const QString &caption)
{
    // Unchanged text skips the relayout and repaint.
    if (m_placeholder == text && m_caption == caption)
        return;
    m_placeholder = text;
    m_caption = caption;
    updateGeometry();
    update();
}

void ClassicCaptureHistoryPreview::setNotice(const QString &text)
{
    if (m_notice == text)
        return;
    m_notice = text;
    updateGeometry();
    update();
}

namespace {

// The plate's least height beside a notice.
constexpr qreal smallestPlate = 48;
// The space between the header and the plate, and between the plate and the notice.
constexpr qreal plateGap = 12;
// noticeGap is counted inside noticeHeight, so noticeRect subtracts it again to get the text's own
// height.
constexpr qreal noticeGap = 10;
// The plate's padding around its picture or words.
constexpr qreal platePadding = 12;
// The sizes the notice and the placeholder are written in: the first that
// fits, down to the last.
constexpr int noticeSizes[] = {12, 11, 10, 9};
// The last entry (9) is the size plateNeed measures with, since placeholderFont can fall that far.
constexpr int placeholderSizes[] = {13, 12, 11, 10, 9};

} // namespace

// Title line, a 2-point gap, then the age line; paintEvent draws the header with the same fonts
// and offsets, so the two must change together.
qreal ClassicCaptureHistoryPreview::headerHeight() const
{
    const QFontMetricsF titleMetrics(OverlayLook::font(15, QFont::Medium));
    const QFontMetricsF ageMetrics(OverlayLook::font(12, QFont::Medium));
    return titleMetrics.height() + 2 + ageMetrics.height();
}

qreal ClassicCaptureHistoryPreview::layoutWidth() const
{
    // Before its first layout the detail has no width yet: a narrow guess.
    return width() > 100 ? width() : 300;
}

// The text wraps in a box only limited by width, so the height is whatever the wrapped lines need:
// two 15-high lines give ceil(30) + 10 = 40.
qreal ClassicCaptureHistoryPreview::noticeHeight(int pixels) const
{
    if (m_notice.isEmpty())
        return 0;
    const QRectF needed =
        QFontMetricsF(OverlayLook::font(pixels, QFont::Medium))
            .boundingRect(QRectF(0, 0, layoutWidth(), 1e6), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_notice);
    return std::ceil(needed.height()) + noticeGap;
}

bool ClassicCaptureHistoryPreview::showsPlaceholder() const
{
    // Words are shown only for an item with no thumbnail and a non-empty placeholder.
    return m_item && m_item->thumbnail.isNull() && !m_placeholder.isEmpty();
}

// With no words to show, the plate only needs the 48-point minimum; otherwise words 40 high need
// 40 + 2 × 12 = 64.
qreal ClassicCaptureHistoryPreview::plateNeed(const QString &words) const
{
    // The words in the smallest size, else a small plate.
    if (!showsPlaceholder() || words.isEmpty())
        return smallestPlate;
    // Clamped to 1 so a very narrow detail still gives a positive wrapping width.
    const qreal inner = std::max<qreal>(1, layoutWidth() - 2 * platePadding);
    const QRectF needed = QFontMetricsF(OverlayLook::font(placeholderSizes[std::size(placeholderSizes) - 1],
                                                         QFont::Medium))
                              .boundingRect(QRectF(0, 0, inner, 1e6), Qt::AlignCenter | Qt::TextWordWrap, words);
    return std::max(smallestPlate, std::ceil(needed.height()) + 2 * platePadding);
}

QString ClassicCaptureHistoryPreview::shortestPlaceholder() const
{
    // The caption stands in only when both a caption and a notice are set; otherwise the full
    // placeholder is the shortest there is.
    return m_caption.isEmpty() || m_notice.isEmpty() ? m_placeholder : m_caption;
}

// plateNeed does not depend on the notice size, so only the notice shrinks from step to step: with
// room 150, a full plate need of 100 and notice heights 60 at 12 and 50 at 11, size 12 gives 160
// and fails, size 11 gives exactly 150 and is chosen.
int ClassicCaptureHistoryPreview::noticePixels() const
{
    // The largest size that leaves the plate room for the placeholder's
    // words; where none does (a small screen), for its few words (the
    // notice under it says them all).
    const qreal room = height() - headerHeight() - plateGap;
    // The full words are tried at every notice size before the caption is tried, so keeping the
    // whole placeholder wins over a larger notice.
    for (const QString &words : {m_placeholder, shortestPlaceholder()}) {
        for (int pixels : noticeSizes) {
            if (noticeHeight(pixels) + plateNeed(words) <= room)
                return pixels;
        }
    }
    return noticeSizes[std::size(noticeSizes) - 1];
}

QString ClassicCaptureHistoryPreview::shownPlaceholder() const
{
    if (!showsPlaceholder())
        return QString();
    // Re-measured at the chosen notice size; when the full words still need more than is left, the
    // caption (or, without a notice, the placeholder again) is shown.
    const qreal room = height() - headerHeight() - plateGap - noticeHeight(noticePixels());
    return plateNeed(m_placeholder) <= room ? m_placeholder : shortestPlaceholder();
}

QFont ClassicCaptureHistoryPreview::noticeFont() const
{
    return OverlayLook::font(noticePixels(), QFont::Medium);
}

QRectF ClassicCaptureHistoryPreview::plateRect() const
{
    const qreal top = headerHeight() + plateGap;
    // The plate's height never goes below 0 when header and notice leave nothing.
    return QRectF(0, top, width(), std::max<qreal>(0, height() - top - noticeHeight(noticePixels())));
}

QRectF ClassicCaptureHistoryPreview::noticeRect() const
{
    const qreal notice = noticeHeight(noticePixels());
    if (notice <= 0)
        return QRectF();
    // The notice starts noticeGap below the plate's foot and runs to the widget's bottom.
    return QRectF(0, plateRect().bottom() + noticeGap, width(), notice - noticeGap);
}

QFont ClassicCaptureHistoryPreview::placeholderFont() const
{
    const QRectF inner = plateRect().adjusted(platePadding, platePadding, -platePadding, -platePadding);
    const QString words = shownPlaceholder();
    QFont font;
    // Sizes run from 13 down; the first in which the words fit both ways is kept, and when none
    // fits the loop leaves the font at the last, 9.
    for (int pixels : placeholderSizes) {
        font = OverlayLook::font(pixels, QFont::Medium);
        const QRectF needed = QFontMetricsF(font).boundingRect(inner, Qt::AlignCenter | Qt::TextWordWrap, words);
        if (needed.height() <= inner.height() && needed.width() <= inner.width())
            break;
    }
    return font;
}

QRectF ClassicCaptureHistoryPreview::placeholderRect() const
{
    if (!showsPlaceholder())
        return QRectF();
    const QRectF inner = plateRect().adjusted(platePadding, platePadding, -platePadding, -platePadding);
    // Measured with the same font, rect and words paintEvent draws, so it is where the words
    // actually appear.
    return QFontMetricsF(placeholderFont()).boundingRect(inner, Qt::AlignCenter | Qt::TextWordWrap, shownPlaceholder());
}

// Width 0 so only height is constrained: header, gap, the shortest words' plate and the notice at
// its smallest size.
QSize ClassicCaptureHistoryPreview::minimumSizeHint() const
{
    const int smallestNotice = noticeSizes[std::size(noticeSizes) - 1];
    return QSize(0, int(std::ceil(headerHeight() + plateGap + plateNeed(shortestPlaceholder())
                                  + noticeHeight(smallestNotice))));
}

void ClassicCaptureHistoryPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The words take more lines at a narrower width.
    if (!m_notice.isEmpty() || showsPlaceholder())
        updateGeometry();
}

QString ClassicCaptureHistoryPreview::ageText() const
{
    if (!m_item)
        return {};
    // Seconds from the capture's date to now, positive for a capture in the past.
    return OverlayLook::relativeAge(m_item->date.secsTo(m_now()));
}

void ClassicCaptureHistoryPreview::paintEvent(QPaintEvent *)
{
    // Without an item nothing is painted, though the age timer keeps asking for repaints.
    if (!m_item)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = this->width();

    const QImage symbol = SymbolIcon::image(::symbol(m_item->mode), 17, OverlayLook::white(0.72), devicePixelRatioF());
    const QFont titleFont = OverlayLook::font(15, QFont::Medium);
    const QFont ageFont = OverlayLook::font(12, QFont::Medium);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF ageMetrics(ageFont);
    const qreal headerHeight = this->headerHeight();
    // The 17-point symbol is centred vertically on the two-line header.
    painter.drawImage(QRectF(0, (headerHeight - 17) / 2, 17, 17), symbol);
    const qreal textX = 27;
    painter.setFont(titleFont);
    painter.setPen(OverlayLook::white(0.9));
    painter.drawText(QRectF(textX, 0, width - textX, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_item->title, Qt::ElideRight, width - textX));
    painter.setFont(ageFont);
    painter.setPen(OverlayLook::white(0.68 * 0.6));
    painter.drawText(QRectF(textX, titleMetrics.height() + 2, width - textX, ageMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, ageText());

    // The notice takes the plate's foot.
    const QRectF plate = plateRect();
    if (!m_notice.isEmpty()) {
        painter.setFont(noticeFont());
        painter.setPen(OverlayLook::white(0.82));
        painter.drawText(noticeRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_notice);
    }
    QPainterPath plateShape;
    plateShape.addRoundedRect(plate, 18, 18);
    painter.fillPath(plateShape, OverlayLook::white(0.08));
    const QRectF inner = plate.adjusted(platePadding, platePadding, -platePadding, -platePadding);
    // A thumbnail takes precedence over placeholder words; an invalid inner rect (a plate under 24
    // points in either direction) shows neither.
    if (!m_item->thumbnail.isNull() && inner.isValid()) {
        // KeepAspectRatio fits the whole picture inside the padding, centred: 1600 × 900 into 276
        // × 150 becomes about 266.7 × 150.
        const QSizeF fitted = QSizeF(m_item->thumbnail.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        const QRectF target(inner.center().x() - fitted.width() / 2, inner.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_item->thumbnail);
    } else if (showsPlaceholder() && inner.isValid()) {
        painter.setFont(placeholderFont());
        painter.setPen(OverlayLook::white(0.62));
        painter.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, shownPlaceholder());
    }
}
