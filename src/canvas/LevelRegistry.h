#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class CompositorWatch;
class OverlayPanel;

// Keeps the program's floating panels stacked by level, the way window levels
// stack them on the original desktop: a panel of a higher level lies above
// every panel of a lower one; among equal levels the one ordered front last
// lies on top. X11 has no levels of its own: all our panels are "above"
// windows, and this registry raises them in order after any of them is shown
// or changes its level.
//
// Use: the composition root makes one and hands it to every OverlayPanel,
// which registers itself and calls restack() when needed. stackingOrder()
// tells tests (and anyone curious) the order the registry asked for. After
// each restack the registry says so (restacked()), so that what must lie
// above every panel (the program's open dialogs) can be raised again.
//
// The registry also hands every panel the program's compositor watch, so a
// panel knows whether its transparent parts can show (OverlayPanel cuts
// itself to its outline when they cannot). No watch: panels are never cut.
class LevelRegistry : public QObject
{
    Q_OBJECT

public:
    explicit LevelRegistry(CompositorWatch *compositor = nullptr, QObject *parent = nullptr)
        : QObject(parent), m_compositor(compositor)
    {
    }

    CompositorWatch *compositor() const { return m_compositor; }

    void add(OverlayPanel *panel);
    void remove(OverlayPanel *panel);
    // Records that panel was just ordered front (it goes on top of its level).
    void orderedFront(OverlayPanel *panel);
    // Raises every visible panel, lowest level first.
    void restack();
    // The visible panels from bottom to top.
    QList<OverlayPanel *> stackingOrder() const;

signals:
    // The panels were just raised in order.
    void restacked();

private:
    struct Entry
    {
        QPointer<OverlayPanel> panel;
        quint64 frontSequence = 0;
    };
    CompositorWatch *m_compositor = nullptr;
    QList<Entry> m_entries;
    quint64 m_sequence = 0;
};
