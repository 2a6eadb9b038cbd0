/*
 * Keeps one page widget at its own size, re-centred on every resize, and paints the settings pane
 * background around it. The page is reparented to the host on construction.
 */
#include "settings/FixedSizePageHost.h"

#include "settings/SettingsLook.h"

#include <QPainter>

FixedSizePageHost::FixedSizePageHost(QWidget *page, QWidget *parent) : QWidget(parent), m_page(page)
{
    m_page->setParent(this);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void FixedSizePageHost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    SettingsLook::paintPaneBackground(painter, rect());
}

void FixedSizePageHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize size = m_page->size();
    // The offsets are integer halves of the spare room. They go negative when the page is larger:
    // a 400-wide page in a 300-wide host sits at x = -50.
    m_page->move((width() - size.width()) / 2, (height() - size.height()) / 2);
}
