#include "canvas/LevelRegistry.h"

#include "canvas/OverlayPanel.h"
#include "platform/DisplayFlush.h"

#include <algorithm>

void LevelRegistry::add(OverlayPanel *panel)
{
    remove(panel);
    m_entries.append(Entry{panel, ++m_sequence});
}

void LevelRegistry::remove(OverlayPanel *panel)
{
    m_entries.removeIf([panel](const Entry &e) { return e.panel.isNull() || e.panel == panel; });
}

void LevelRegistry::orderedFront(OverlayPanel *panel)
{
    for (Entry &e : m_entries) {
        if (e.panel == panel)
            e.frontSequence = ++m_sequence;
    }
}

QList<OverlayPanel *> LevelRegistry::stackingOrder() const
{
    QList<Entry> visible;
    for (const Entry &e : m_entries) {
        if (e.panel && e.panel->isVisible())
            visible.append(e);
    }
    std::stable_sort(visible.begin(), visible.end(), [](const Entry &a, const Entry &b) {
        if (a.panel->level() != b.panel->level())
            return a.panel->level() < b.panel->level();
        return a.frontSequence < b.frontSequence;
    });
    QList<OverlayPanel *> order;
    for (const Entry &e : visible)
        order.append(e.panel.data());
    return order;
}

void LevelRegistry::restack()
{
    // Raising each in turn leaves the last raised on top.
    for (OverlayPanel *panel : stackingOrder())
        panel->raise();
    emit restacked();
    // Qt only queues the raises, and sends its queue when its event loop next
    // handles an X event: a restack outside one (a timer, a call from code)
    // would otherwise stay unsent while the desktop is quiet.
    flushDisplay();
}
