#include "overlays/ClassicCaptureHistoryPreview.h"

#include "canvas/SymbolIcon.h"
#include "overlays/OverlayLook.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

ClassicCaptureHistoryPreview::ClassicCaptureHistoryPreview(std::function<QDateTime()> now, QWidget *parent)
    : QWidget(parent), m_now(now ? std::move(now) : [] { return QDateTime::currentDateTime(); }),
      m_ageTimer(new QTimer(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The age counts on while the detail is shown.
    m_ageTimer->setInterval(1000);
    connect(m_ageTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_ageTimer->start();
}

void ClassicCaptureHistoryPreview::setItem(const std::optional<CaptureItem> &item)
{
    m_item = item;
    update();
}

void ClassicCaptureHistoryPreview::setPlaceholder(const QString &text)
{
    if (m_placeholder == text)
        return;
    m_placeholder = text;
    update();
}

void ClassicCaptureHistoryPreview::setNotice(const QString &text)
{
    if (m_notice == text)
        return;
    m_notice = text;
    update();
}

QString ClassicCaptureHistoryPreview::ageText() const
{
    if (!m_item)
        return {};
    return OverlayLook::relativeAge(m_item->date.secsTo(m_now()));
}

void ClassicCaptureHistoryPreview::paintEvent(QPaintEvent *)
{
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
    const qreal headerHeight = titleMetrics.height() + 2 + ageMetrics.height();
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
    const QFont noticeFont = OverlayLook::font(12, QFont::Medium);
    const qreal noticeHeight = m_notice.isEmpty()
        ? 0
        : QFontMetricsF(noticeFont).boundingRect(QRectF(0, 0, width, 1000), Qt::TextWordWrap, m_notice).height() + 10;
    const QRectF plate(0, headerHeight + 12, width, height() - headerHeight - 12 - noticeHeight);
    if (noticeHeight > 0) {
        painter.setFont(noticeFont);
        painter.setPen(OverlayLook::white(0.82));
        painter.drawText(QRectF(0, plate.bottom() + 10, width, noticeHeight - 10),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_notice);
    }
    QPainterPath plateShape;
    plateShape.addRoundedRect(plate, 18, 18);
    painter.fillPath(plateShape, OverlayLook::white(0.08));
    const QRectF inner = plate.adjusted(12, 12, -12, -12);
    if (!m_item->thumbnail.isNull() && inner.isValid()) {
        const QSizeF fitted = QSizeF(m_item->thumbnail.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        const QRectF target(inner.center().x() - fitted.width() / 2, inner.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_item->thumbnail);
    } else if (!m_placeholder.isEmpty() && inner.isValid()) {
        painter.setFont(OverlayLook::font(13, QFont::Medium));
        painter.setPen(OverlayLook::white(0.62));
        painter.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, m_placeholder);
    }
}
