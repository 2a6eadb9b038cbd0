#include "platform/X11CompositorWatch.h"

#include "platform/X11SelectionWatch.h"

X11CompositorWatch::X11CompositorWatch(QObject *parent)
    : CompositorWatch(parent), m_owner(new X11SelectionWatch("_NET_WM_CM_", this))
{
    connect(m_owner, &X11SelectionWatch::ownerChanged, this, &X11CompositorWatch::setActive);
}

X11CompositorWatch::~X11CompositorWatch() = default;

void X11CompositorWatch::start()
{
    if (m_owner->isStarted())
        return;
    m_owner->start();
    m_active = m_owner->isOwned();
}

bool X11CompositorWatch::isStarted() const
{
    return m_owner->isStarted();
}

bool X11CompositorWatch::isActive() const
{
    // A panel built before the watch started still gets the true answer.
    if (!m_owner->isStarted())
        const_cast<X11CompositorWatch *>(this)->start();
    return m_active;
}

int X11CompositorWatch::screenNumber(const QByteArray &displayName)
{
    const int colon = displayName.lastIndexOf(':');
    const int dot = displayName.indexOf('.', colon < 0 ? 0 : colon);
    if (dot < 0)
        return 0;
    bool ok = false;
    const int number = displayName.mid(dot + 1).toInt(&ok);
    return ok && number >= 0 ? number : 0;
}

void X11CompositorWatch::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit isActiveChanged(active);
}
