/*
 * Builds the bar's three symbol buttons, centres them in one row and forwards each button's click
 * to the bar's matching signal, so an owner can connect to the bar or reach a button through its
 * accessor. The paint event fills the whole bar with a vertical gradient behind the buttons, clear
 * at the top and darkest at the bottom edge.
 */
#include "overlays/HistoryNotchActionBar.h"

#include "canvas/SymbolIcon.h"
#include "overlays/OverlayLook.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>

namespace {

// A plain 24 × 24 button with a white symbol (12 pt) and a tooltip; no look
// of its own on hover.
QToolButton *actionButton(const QString &symbol, const QString &help)
{
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(SymbolIcon::icon(symbol, OverlayLook::white(0.92)));
    button->setIconSize(QSize(14, 14));
    button->setFixedSize(24, 24);
    // Escaped so text that looks like markup still shows as written, since Qt may render tooltip
    // text as rich text.
    button->setToolTip(help.toHtmlEscaped());
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

} // namespace

HistoryNotchActionBar::HistoryNotchActionBar(QWidget *parent)
    : QWidget(parent),
      m_open(actionButton(QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("Open"))),
      m_copy(actionButton(QStringLiteral("doc.on.doc"), QStringLiteral("Copy"))),
      m_remove(actionButton(QStringLiteral("trash"), QStringLiteral("Remove")))
{
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    // 18 above plus the 24-high buttons plus 6 below make the 48 of barHeight.
    row->setContentsMargins(0, 18, 0, 6);
    row->setSpacing(9);
    row->addStretch(1);
    row->addWidget(m_open);
    row->addWidget(m_copy);
    row->addWidget(m_remove);
    row->addStretch(1);
    connect(m_open, &QToolButton::clicked, this, &HistoryNotchActionBar::openClicked);
    connect(m_copy, &QToolButton::clicked, this, &HistoryNotchActionBar::copyClicked);
    connect(m_remove, &QToolButton::clicked, this, &HistoryNotchActionBar::removeClicked);
}

void HistoryNotchActionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0, 0, 0, 0));
    gradient.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.78));
    painter.fillRect(rect(), gradient);
}
