/*
 * Builds the timer control: a tool button whose menu pops up at once on press, with one item per
 * length from CaptureStore::timerDurations(). Each item carries its seconds as data. Triggering an
 * item stores that length and then starts a timer capture. The store's timerDurationChanged signal
 * drives refresh(), which marks the matching item, and paintEvent draws the label from the store's
 * current length.
 */
#include "editor/TimerCaptureMenu.h"

#include "canvas/PanelDecoration.h"
#include "canvas/SymbolIcon.h"
#include "capture/CaptureStore.h"
#include "editor/CaptureActions.h"

#include <QMenu>
#include <QPainter>

TimerCaptureMenu::TimerCaptureMenu(CaptureStore *store, CaptureActions *actions, QWidget *parent)
    : QToolButton(parent)
    , m_store(store)
    , m_actions(actions)
{
    setFixedSize(56, 38);
    setToolTip(QStringLiteral("Timer duration"));
    setPopupMode(QToolButton::InstantPopup);
    setCursor(Qt::PointingHandCursor);
    clearNativeGlass(this, 19);
    auto *menu = new QMenu(this);
    for (const int seconds : CaptureStore::timerDurations()) {
        QAction *item = menu->addAction(QStringLiteral("%1 seconds").arg(seconds));
        item->setData(seconds);
        // Each lambda captures its own `seconds` by value. The length is written before capture()
        // is called, and a capture starts even when the length was already current.
        connect(item, &QAction::triggered, this, [this, seconds] {
            m_store->setTimerDuration(seconds);
            m_actions->capture(CaptureMode::timer);
        });
    }
    setMenu(menu);
    connect(store, &CaptureStore::timerDurationChanged, this, &TimerCaptureMenu::refresh);
    // Run once here so the checkmark is right before any change signal arrives.
    refresh();
}

QString TimerCaptureMenu::labelText() const
{
    return QStringLiteral("%1s").arg(m_store->timerDuration());
}

QList<QAction *> TimerCaptureMenu::items() const
{
    return menu()->actions();
}

QString TimerCaptureMenu::markSymbol(const QAction *item)
{
    return item->property("symbol").toString();
}

void TimerCaptureMenu::refresh()
{
    for (QAction *item : items()) {
        // Items are matched by their stored seconds, not their text. The "symbol" property mirrors
        // the icon so that markSymbol() can report the mark.
        const bool current = item->data().toInt() == m_store->timerDuration();
        item->setProperty("symbol", current ? QStringLiteral("checkmark") : QString());
        item->setIcon(current ? SymbolIcon::icon(QStringLiteral("checkmark"), QColor(Qt::white)) : QIcon());
        item->setIconVisibleInMenu(current);
    }
    // The label's text comes from the store, so the button repaints.
    update();
}

QFont TimerCaptureMenu::labelFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(11);
    font.setBold(true);
    font.setFamilies({QStringLiteral("Nunito"), QStringLiteral("Ubuntu"), font.family()});
    return font;
}

void TimerCaptureMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor color = QColor::fromRgbF(1, 1, 1, 0.84f);
    const QFont font = labelFont(this->font());
    painter.setFont(font);
    const QString text = labelText();
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text);
    const int symbolSize = 14;
    // The symbol, a 4-point gap and the text are centred as one block. For example, text 20 wide
    // gives a total of 14 + 4 + 20 = 38, and in the 56-wide button x = (56 − 38) / 2 = 9.
    const qreal total = symbolSize + 4 + textWidth;
    const qreal x = (width() - total) / 2;
    const QPixmap icon = SymbolIcon::pixmap(QStringLiteral("timer"), symbolSize, color, devicePixelRatioF());
    painter.drawPixmap(QPointF(x, (height() - symbolSize) / 2.0), icon);
    painter.setPen(color);
    painter.drawText(QRectF(x + symbolSize + 4, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
}
