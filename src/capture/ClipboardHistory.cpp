#include "capture/ClipboardHistory.h"

#include "model/PictureFileReader.h"
#include "render/Typeface.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrentRun>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Unicode White_Space and line breaks at both ends.
QString trimmed(const QString &text)
{
    return text.trimmed();
}

// Rectangles of the card are given from its bottom-left corner, y upward; the
// card image is drawn top-down.
QRectF flipped(double x, double y, double w, double h, double cardHeight = 240)
{
    return QRectF(x, cardHeight - y - h, w, h);
}

// Whether `text` takes more than `limit` bytes as UTF-8; counts no further
// than the limit.
bool longerThan(const QString &text, qint64 limit)
{
    // Every UTF-16 unit is at most 3 bytes of UTF-8 (a surrogate pair is 4 for 2).
    if (qint64(text.size()) * 3 <= limit)
        return false;
    if (qint64(text.size()) > limit)
        return true;
    qint64 bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        bytes += u < 0x80 ? 1 : u < 0x800 || QChar::isSurrogate(u) ? 2 : 3;
        if (bytes > limit)
            return true;
    }
    return false;
}

} // namespace

ClipboardHistory::ClipboardHistory(Pasteboard &pasteboard, QObject *parent)
    : QObject(parent)
    , m_pasteboard(pasteboard)
{
}

PasteboardLimits ClipboardHistory::limits()
{
    return PasteboardLimits{maximumTextBytes, maximumImageBytes};
}

void ClipboardHistory::start()
{
    m_pasteboard.follow(this, limits(), [this](const PasteboardContent &content) { take(content); });
}

void ClipboardHistory::take(const PasteboardContent &content)
{
    m_waiting.enqueue(content);
    takeWaiting();
}

void ClipboardHistory::takeWaiting()
{
    while (!m_building && !m_waiting.isEmpty()) {
        const PasteboardContent content = m_waiting.dequeue();
        // Reducing a large picture takes long enough to be felt (some 80 ms
        // for 4096 x 4096 pixels with transparency), reading a file longer.
        const bool picture = !content.passwordManagerHint && !content.overLimit
            && (content.image.isNull() ? !content.urls.isEmpty() && content.urls.first().isLocalFile()
                                       : content.image.width() > previewWidth);
        if (!picture) {
            add(itemFrom(content));
            continue;
        }
        m_building = true;
        using Watcher = QFutureWatcher<std::optional<ClipboardHistoryItem>>;
        auto *watcher = new Watcher(this);
        connect(watcher, &Watcher::finished, this, [this, watcher] {
            watcher->deleteLater();
            m_building = false;
            add(watcher->result());
            takeWaiting();
        });
        watcher->setFuture(QtConcurrent::run([content] { return itemFrom(content); }));
    }
}

void ClipboardHistory::add(const std::optional<ClipboardHistoryItem> &item)
{
    if (!item)
        return;
    if (!m_items.isEmpty() && matches(m_items.first(), *item))
        return;
    emit willChange();
    m_items.prepend(*item);
    if (m_items.size() > maximumItems)
        m_items.erase(m_items.begin() + maximumItems, m_items.end());
    qint64 total = 0;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        total += bytesHeld(m_items.at(i));
        // The newest entry always stays (it is within the item limits).
        if (i > 0 && total > maximumTotalBytes) {
            m_items.erase(m_items.begin() + i, m_items.end());
            break;
        }
    }
    emit itemsChanged();
}

void ClipboardHistory::remove(const QUuid &id)
{
    emit willChange();
    m_items.removeIf([&id](const ClipboardHistoryItem &item) { return item.id == id; });
    emit itemsChanged();
}

std::optional<ClipboardHistoryItem> ClipboardHistory::itemFrom(const PasteboardContent &content)
{
    if (content.passwordManagerHint || content.overLimit)
        return std::nullopt;
    const QDateTime now = QDateTime::currentDateTime();
    if (!content.image.isNull()) {
        // Counted at 4 bytes a pixel at least: a one-bit picture of 8000 x
        // 8000 pixels is no smaller once drawn.
        const qint64 pixels = qint64(content.image.width()) * content.image.height();
        if (std::max<qint64>(pixels * 4, content.image.sizeInBytes()) > maximumImageBytes)
            return std::nullopt;
        return ClipboardHistoryItem(QStringLiteral("Clipboard image"), now, reduced(content.image, previewWidth),
                                    ClipboardHistoryPayload::fromImage(content.image));
    }
    if (!content.urls.isEmpty()) {
        const QUrl &url = content.urls.first();
        // Local regular files only: a web link is never fetched, and a FIFO
        // or device is never opened.
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) {
            const QString name = QFileInfo(url.toLocalFile()).fileName();
            const QImage image = loadImage(url.toLocalFile());
            const QImage preview = image.isNull() ? textPreview(name, QStringLiteral("File"))
                                                  : reduced(image, previewWidth);
            return ClipboardHistoryItem(name, now, preview, ClipboardHistoryPayload::fromFile(url));
        }
    }
    if (longerThan(content.text, maximumTextBytes))
        return std::nullopt;
    const QString title = trimmed(content.text);
    if (title.isEmpty())
        return std::nullopt;
    // The payload keeps the text as copied; only the title and card are trimmed.
    return ClipboardHistoryItem(title, now, textPreview(title, QStringLiteral("Text")),
                                ClipboardHistoryPayload::fromText(content.text));
}

qint64 ClipboardHistory::bytesHeld(const ClipboardHistoryItem &item)
{
    qint64 bytes = item.preview.sizeInBytes();
    // A title that is the text itself (nothing to trim) shares its characters.
    if (item.title.constData() != item.payload.text.constData())
        bytes += qint64(item.title.size()) * qint64(sizeof(QChar));
    switch (item.payload.kind) {
    case ClipboardHistoryPayload::Kind::image:
        // The preview of a small image is the image itself, held once.
        if (item.payload.image.cacheKey() == item.preview.cacheKey())
            return bytes;
        return bytes + item.payload.image.sizeInBytes();
    case ClipboardHistoryPayload::Kind::text:
        return bytes + qint64(item.payload.text.size()) * qint64(sizeof(QChar));
    case ClipboardHistoryPayload::Kind::file:
        break;
    }
    return bytes;
}

bool ClipboardHistory::matches(const ClipboardHistoryItem &a, const ClipboardHistoryItem &b)
{
    if (a.payload.kind != b.payload.kind)
        return false;
    switch (a.payload.kind) {
    case ClipboardHistoryPayload::Kind::image:
        if (a.preview.isNull() || b.preview.isNull())
            return a.preview.isNull() && b.preview.isNull();
        return a.preview.convertToFormat(QImage::Format_ARGB32) == b.preview.convertToFormat(QImage::Format_ARGB32);
    case ClipboardHistoryPayload::Kind::text:
        return a.payload.text == b.payload.text;
    case ClipboardHistoryPayload::Kind::file:
        return a.payload.file == b.payload.file;
    }
    return false;
}

QImage ClipboardHistory::loadImage(const QString &path)
{
    return PictureFileReader::read(path);
}

QImage ClipboardHistory::reduced(const QImage &image, int width)
{
    if (image.isNull() || image.width() <= width)
        return image;
    const double scale = double(width) / std::max(image.width(), 1);
    const int w = std::max(1, int(std::lround(image.width() * scale)));
    const int h = std::max(1, int(std::lround(image.height() * scale)));
    return image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage ClipboardHistory::textPreview(const QString &title, const QString &subtitle)
{
    QImage card(320, 240, QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::transparent);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QColor background = QColor::fromRgbF(0.075f, 0.078f, 0.084f, 1.0f);
    painter.fillRect(QRectF(0, 0, 320, 240), background);

    // Glow: a linear gradient at 28° (counter-clockwise from the x axis, y
    // upward) across the card grown by 40 on every side.
    const QRectF glowRect = flipped(-40, -40, 400, 320);
    const double angle = 28.0 * M_PI / 180.0;
    const QPointF direction(std::cos(angle), -std::sin(angle)); // y downward
    auto along = [&direction](const QPointF &p) { return p.x() * direction.x() + p.y() * direction.y(); };
    const QList<QPointF> corners = {glowRect.topLeft(), glowRect.topRight(), glowRect.bottomLeft(),
                                    glowRect.bottomRight()};
    QPointF first = corners.first();
    QPointF last = corners.first();
    for (const QPointF &corner : corners) {
        if (along(corner) < along(first))
            first = corner;
        if (along(corner) > along(last))
            last = corner;
    }
    QLinearGradient glow(first, first + direction * (along(last) - along(first)));
    glow.setColorAt(0, QColor::fromRgbF(0.22f, 0.36f, 0.40f, 0.72f));
    QColor clearBackground = background;
    clearBackground.setAlphaF(0);
    glow.setColorAt(1, clearBackground);
    painter.fillRect(glowRect, glow);

    // Badge with the subtitle.
    QPainterPath badge;
    badge.addRoundedRect(flipped(18, 186, 58, 24), 12, 12);
    painter.fillPath(badge, QColor::fromRgbF(1, 1, 1, 0.12f));
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.78f));
    const QFont subtitleFont = Typeface::font(11, QFont::Medium, &card);
    painter.setFont(subtitleFont);
    const QRectF subtitleRect = flipped(28, 191, 38, 14);
    painter.drawText(subtitleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QFontMetricsF(subtitleFont).elidedText(subtitle, Qt::ElideNone, subtitleRect.width()));

    // Title: one line per paragraph, each cut at the tail to fit, 22 per line,
    // as many lines as the box holds.
    const QFont titleFont = Typeface::font(18, QFont::Medium, &card);
    const QFontMetricsF metrics(titleFont);
    painter.setFont(titleFont);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.88f));
    const QRectF titleRect = flipped(20, 62, 280, 104);
    constexpr double lineHeight = 22;
    // Only the lines the box shows are laid out, each from its first
    // characters (far more than the box is wide): a text of megabytes costs
    // no more than a short one.
    constexpr qsizetype shownCharacters = 1000;
    double top = titleRect.top();
    for (const QStringView paragraph : QStringView(title).tokenize(QLatin1Char('\n'))) {
        if (top + lineHeight > titleRect.bottom() + 0.001)
            break;
        const QString line =
            metrics.elidedText(paragraph.left(shownCharacters).toString(), Qt::ElideRight, titleRect.width());
        // The glyphs sit centred in their fixed 22-unit line.
        const double baseline = top + (lineHeight - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
        painter.drawText(QPointF(titleRect.left(), baseline), line);
        top += lineHeight;
    }
    painter.end();
    return card;
}
