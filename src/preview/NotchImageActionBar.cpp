/*
 * Builds the hover bar of four round symbol buttons (copy, copy and save, edit, delete) centred in
 * a row, and paints a darkening gradient behind them. Each button runs the callback passed for its
 * slot; the buttons stay reachable through buttons() in that same order.
 */
#include "preview/NotchImageActionBar.h"

#include "preview/SymbolActionButton.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

NotchImageActionBar::NotchImageActionBar(std::function<void()> onCopy, std::function<void()> onSave,
                                         std::function<void()> onEdit, std::function<void()> onDelete,
                                         QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    // With the fixed bar height of 48, the 18 top and 6 bottom margins leave 24 points, exactly
    // the height of one notch button.
    row->setContentsMargins(0, 18, 0, 6);
    row->setSpacing(8);
    // Equal stretches before and after the buttons keep the group centred at any bar width.
    row->addStretch(1);
    // The callbacks are moved into this local table. Each button then receives a copy of its
    // entry's action.
    const struct
    {
        const char *symbol;
        const char *help;
        std::function<void()> action;
    } entries[] = {
        {"doc.on.doc", "Copy", std::move(onCopy)},
        {"square.and.arrow.down", "Copy and save", std::move(onSave)},
        {"pencil", "Open in Velmorax", std::move(onEdit)},
        {"trash", "Delete screenshot", std::move(onDelete)},
    };
    for (const auto &entry : entries) {
        // Each button is parented to the bar, so Qt deletes it with the bar; m_buttons only keeps
        // pointers to them.
        auto *button = new NotchImageActionButton(QString::fromLatin1(entry.symbol), QString::fromLatin1(entry.help),
                                                  entry.action, this);
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.append(button);
    }
    row->addStretch(1);
}

void NotchImageActionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The gradient runs top to bottom over the bar's own height, from fully clear to black at 0.78
    // along the lower edge.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0));
    gradient.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.78));
    painter.fillRect(rect(), gradient);
}
