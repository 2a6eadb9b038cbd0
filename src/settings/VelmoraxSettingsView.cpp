#include "settings/VelmoraxSettingsView.h"

#include "canvas/SymbolIcon.h"
#include "settings/AccountSettingsPane.h"
#include "settings/FixedSizePageHost.h"
#include "settings/PermissionsSettingsPane.h"
#include "settings/PrivacySettingsPane.h"
#include "settings/ShortcutSettingsView.h"
#include "settings/UpdateSettingsPane.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>

VelmoraxSettingsView::VelmoraxSettingsView(const SettingsServices &services, QWidget *parent) : QTabWidget(parent)
{
    // Its size, which it yields only to a window that its screen shows
    // smaller.
    setMaximumSize(680, 660);
    resize(680, 660);
    setDocumentMode(true);
    setUsesScrollButtons(false);

    m_account = new AccountSettingsPane(services.backend);
    m_privacy = new PrivacySettingsPane(services.settings);
    m_shortcuts = new ShortcutSettingsView(services.shortcuts, services.backend, services.keys, services.hotKeys);
    m_permissions = new PermissionsSettingsPane(services.screenRecording);
    m_updates = new UpdateSettingsPane(services.updateChecker);

    addPane(m_account, QStringLiteral("Account"), QStringLiteral("person.crop.circle"));
    addPane(m_privacy, QStringLiteral("Privacy"), QStringLiteral("eye.slash"));
    auto *shortcutsHost = new FixedSizePageHost(m_shortcuts);
    // Its fixed page scrolls into view from top to bottom; the few points it
    // is wider than the pane stay cut off on both sides as they are at full
    // size.
    shortcutsHost->setMinimumHeight(m_shortcuts->height());
    addPane(shortcutsHost, QStringLiteral("Shortcuts"), QStringLiteral("keyboard"));
    addPane(m_permissions, QStringLiteral("Permissions"), QStringLiteral("lock.shield"));
    addPane(m_updates, QStringLiteral("Updates"), QStringLiteral("arrow.down.app"));
}

void VelmoraxSettingsView::addPane(QWidget *pane, const QString &title, const QString &symbol)
{
    pane->setProperty("symbolName", symbol);
    // The pane fills the room below the tabs; with less room than its
    // content needs, it scrolls there while the tabs stay.
    auto *scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    // Not a stop of its own for the keyboard: Tab goes from the pane to the tabs.
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidget(pane);
    scroller->setProperty("symbolName", symbol);
    const int index = addTab(scroller, SymbolIcon::icon(symbol, palette().color(QPalette::WindowText)), title);
    tabBar()->setTabData(index, symbol);
}

QScrollArea *VelmoraxSettingsView::paneScroller(int index) const
{
    return qobject_cast<QScrollArea *>(widget(index));
}

void VelmoraxSettingsView::scrollPanesToStart()
{
    for (int i = 0; i < count(); ++i) {
        if (QScrollArea *scroller = paneScroller(i)) {
            scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->minimum());
            scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->minimum());
        }
    }
}
