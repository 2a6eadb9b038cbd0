/*
 * Gives every settings pane its padded column and paints the pane gradient behind it. It also
 * turns show and hide events into appeared() and disappeared() for subclasses.
 */
#include "settings/SettingsPane.h"

#include "settings/SettingsLook.h"

#include <QHideEvent>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

SettingsPane::SettingsPane(int spacing, QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(SettingsLook::panePadding, SettingsLook::panePadding, SettingsLook::panePadding,
                                 SettingsLook::panePadding);
    m_column->setSpacing(spacing);
}

void SettingsPane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    SettingsLook::paintPaneBackground(painter, rect());
}

void SettingsPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as minimising and restoring; only Qt's
    // own showing and hiding count.
    if (!event->spontaneous())
        appeared();
}

void SettingsPane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        disappeared();
}
