#include "editor/SidewaysStrip.h"

#include "canvas/ScrollFollowsFocus.h"
#include "editor/SymbolButton.h"

#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Room left beside a control the chevrons bring into view, so that the edge
// of the panel around it shows too.
constexpr int stopMargin = 7;

} // namespace

SidewaysStrip::SidewaysStrip(QWidget *parent)
    : QScrollArea(parent)
    , m_back(new SymbolButton(QStringLiteral("chevron.left"), 14, QSize(chevronWidth, 30), this))
    , m_forward(new SymbolButton(QStringLiteral("chevron.right"), 14, QSize(chevronWidth, 30), this))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // Transparent: the bar (or the panel under the strip) shows through.
    QPalette clear = palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The focused control comes into view with the panel edge beside it.
    new ScrollFollowsFocus(this, stopMargin);

    m_back->setToolTip(QStringLiteral("Show earlier controls"));
    m_forward->setToolTip(QStringLiteral("Show more controls"));
    for (SymbolButton *chevron : {m_back, m_forward}) {
        // Pointing at the chevrons is enough; Tab walks the controls
        // themselves, and the strip follows the focus.
        chevron->setFocusPolicy(Qt::NoFocus);
        chevron->hide();
    }
    connect(m_back, &QAbstractButton::clicked, this, &SidewaysStrip::scrollBack);
    connect(m_forward, &QAbstractButton::clicked, this, &SidewaysStrip::scrollForward);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &SidewaysStrip::refreshChevrons);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &SidewaysStrip::refreshChevrons);
}

void SidewaysStrip::setStops(const QList<QWidget *> &stops)
{
    m_stops.clear();
    for (QWidget *stop : stops)
        m_stops.append(stop);
}

int SidewaysStrip::contentWidth() const
{
    const QWidget *content = widget();
    if (!content)
        return 0;
    // What the scroll area lays the content out at: at least its minimum.
    return std::max({content->minimumSizeHint().width(), content->minimumWidth(), 0});
}

bool SidewaysStrip::overflows() const
{
    return contentWidth() > width();
}

int SidewaysStrip::widthShowing(int stopWidth)
{
    return 2 * chevronWidth + stopWidth + 2 * stopMargin;
}

QSize SidewaysStrip::minimumSizeHint() const
{
    int widest = 0;
    for (const QRect &place : stopPlaces())
        widest = std::max(widest, place.width());
    return QSize(widthShowing(widest), QScrollArea::minimumSizeHint().height());
}

QRect SidewaysStrip::visibleContent() const
{
    return QRect(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), viewport()->size());
}

QRect SidewaysStrip::placeInContent(const QWidget *control) const
{
    const QWidget *content = widget();
    if (!content || !control || !content->isAncestorOf(control))
        return QRect();
    return QRect(control->mapTo(content, QPoint(0, 0)), control->size());
}

QList<QRect> SidewaysStrip::stopPlaces() const
{
    QList<QRect> places;
    if (m_stops.isEmpty()) {
        if (const QWidget *content = widget()) {
            for (const QWidget *child : content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (!child->isHidden())
                    places.append(child->geometry());
            }
        }
    } else {
        for (const QPointer<QWidget> &stop : m_stops) {
            if (stop && !stop->isHidden())
                places.append(placeInContent(stop));
        }
    }
    std::sort(places.begin(), places.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    return places;
}

int SidewaysStrip::page() const
{
    // A step through a control wider than the strip keeps a quarter of what
    // was in view, so no part of the control is skipped.
    return std::max(1, viewport()->width() * 3 / 4);
}

void SidewaysStrip::scrollForward()
{
    QScrollBar *bar = horizontalScrollBar();
    const int value = bar->value();
    const int end = value + viewport()->width();
    // The first stop that reaches past the trailing edge comes to the
    // leading edge, with the controls after it following; a stop wider than
    // the strip that is already under way moves on by a page.
    int target = bar->maximum();
    for (const QRect &place : stopPlaces()) {
        if (place.right() + 1 + stopMargin <= end)
            continue;
        const int start = place.left() - stopMargin;
        target = start > value ? start : std::min(value + page(), place.right() + 1 + stopMargin - viewport()->width());
        if (target > value)
            break;
    }
    bar->setValue(std::min(std::max(target, value + 1), bar->maximum()));
}

void SidewaysStrip::scrollBack()
{
    QScrollBar *bar = horizontalScrollBar();
    const int value = bar->value();
    const int width = viewport()->width();
    // The last stop that begins before the leading edge comes to the
    // trailing edge, with the controls before it following; a stop wider
    // than the strip that is under way moves back by a page.
    int target = 0;
    const QList<QRect> places = stopPlaces();
    for (auto it = places.crbegin(); it != places.crend(); ++it) {
        const int start = it->left() - stopMargin;
        if (start >= value)
            continue;
        const int endsAt = it->right() + 1 + stopMargin - width;
        target = endsAt < value ? endsAt : std::max(value - page(), start);
        if (target < value)
            break;
    }
    bar->setValue(std::max(std::min(target, value - 1), bar->minimum()));
}

void SidewaysStrip::refreshChevrons()
{
    const bool more = overflows();
    // The chevrons take columns of their own at the ends, so no control
    // lies under them.
    const int side = more ? chevronWidth : 0;
    if (viewportMargins() != QMargins(side, 0, side, 0))
        setViewportMargins(side, 0, side, 0);
    const QScrollBar *bar = horizontalScrollBar();
    m_back->setVisible(more);
    m_forward->setVisible(more);
    m_back->setEnabled(bar->value() > bar->minimum());
    m_forward->setEnabled(bar->value() < bar->maximum());
    const int top = (height() - m_back->height()) / 2;
    m_back->move(0, top);
    m_forward->move(width() - chevronWidth, top);
    hideCutStops();
}

QRect SidewaysStrip::wholeStopsSpan() const
{
    const QRect shown = visibleContent();
    if (!overflows())
        return shown;
    const QWidget *content = widget();
    // A stop, the piece of the content it belongs to (the panel of its
    // group), where it is the only one, or the first or last, and whether
    // it is a text that names the stop after it.
    struct Stop
    {
        QRect place;
        const QWidget *piece = nullptr;
        bool label = false;
    };
    QList<Stop> stops;
    if (m_stops.isEmpty()) {
        for (const QRect &place : stopPlaces())
            stops.append({place});
    } else {
        for (const QPointer<QWidget> &stop : m_stops) {
            if (!stop || stop->isHidden())
                continue;
            const QWidget *piece = stop;
            while (piece->parentWidget() && piece->parentWidget() != content)
                piece = piece->parentWidget();
            stops.append({placeInContent(stop), piece, qobject_cast<const QLabel *>(stop.data()) != nullptr});
        }
        std::sort(stops.begin(), stops.end(), [](const Stop &a, const Stop &b) { return a.place.left() < b.place.left(); });
    }
    const auto pieceRect = [&stops](qsizetype i) { return stops.at(i).piece ? stops.at(i).piece->geometry() : stops.at(i).place; };
    const auto samePiece = [&stops](qsizetype a, qsizetype b) {
        return stops.at(a).piece && stops.at(a).piece == stops.at(b).piece;
    };
    int from = shown.left();
    int to = shown.right() + 1;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        const QRect place = stops.at(i).place;
        // A stop wider than the strip is seen part by part.
        if (place.width() > shown.width())
            continue;
        // Cut at the trailing edge: it goes, with the texts that name it,
        // and with them the panel they open, whose shadow and rim fall in
        // the room before it: the cut goes halfway through that room.
        if (place.left() < to && place.right() + 1 > to) {
            // (Where the strip is too narrow for a text and what it names
            // together, the text is a stop of its own.)
            qsizetype first = i;
            while (first > 0 && samePiece(first - 1, i) && stops.at(first - 1).label
                   && place.right() + 1 - stops.at(first - 1).place.left() <= shown.width())
                --first;
            // Halfway to the stop before it in its group, so that no part of
            // a ring round it shows either.
            int edge = first > 0 && samePiece(first - 1, first)
                ? (stops.at(first - 1).place.right() + 1 + stops.at(first).place.left()) / 2
                : stops.at(first).place.left();
            if ((first == 0 || !samePiece(first - 1, first)) && pieceRect(first).left() >= from)
                edge = first > 0 ? (pieceRect(first - 1).right() + 1 + pieceRect(first).left()) / 2 : pieceRect(first).left();
            to = std::min(to, std::max(edge, from));
        }
        // Cut at the leading edge: it goes, with the panel it closes.
        if (place.left() < from && place.right() + 1 > from) {
            const bool lastOfPiece = i == stops.size() - 1 || !samePiece(i, i + 1);
            int edge = lastOfPiece ? place.right() + 1 : (place.right() + 1 + stops.at(i + 1).place.left()) / 2;
            if (lastOfPiece && pieceRect(i).right() + 1 <= to)
                edge = i + 1 < stops.size() ? (pieceRect(i).right() + 1 + pieceRect(i + 1).left()) / 2
                                            : pieceRect(i).right() + 1;
            from = std::max(from, std::min(edge, to));
        }
    }
    return QRect(from, shown.top(), std::max(1, to - from), shown.height());
}

void SidewaysStrip::hideCutStops()
{
    // Only the part of the view that holds whole stops shows (and takes
    // clicks): a stop the strip's edge cuts is not drawn at all, so the row
    // ends on a whole control, and the chevron beside it says there is more.
    QWidget *view = viewport();
    const QRect span = wholeStopsSpan().translated(-visibleContent().topLeft());
    const QRect all(QPoint(0, 0), view->size());
    if (span.contains(all)) {
        if (!view->mask().isEmpty())
            view->clearMask();
    } else if (view->mask() != QRegion(span)) {
        view->setMask(span);
    }
}

bool SidewaysStrip::event(QEvent *event)
{
    const bool handled = QScrollArea::event(event);
    // The content asks for another width.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        refreshChevrons();
    return handled;
}

bool SidewaysStrip::focusNextPrevChild(bool next)
{
    // Moves the focus only: the strip brings the control into view with its
    // own margins (the scroll area's would leave 50 points beside it).
    return QWidget::focusNextPrevChild(next);
}

bool SidewaysStrip::eventFilter(QObject *watched, QEvent *event)
{
    // The scroll area watches its content already; the chevrons follow.
    const bool handled = QScrollArea::eventFilter(watched, event);
    if (watched == widget() && event->type() == QEvent::Resize)
        refreshChevrons();
    return handled;
}

void SidewaysStrip::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    refreshChevrons();
}

void SidewaysStrip::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step / 2);
    event->accept();
}
