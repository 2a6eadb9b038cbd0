#include "platform/RateFloor.h"

RateFloor::RateFloor(qint64 minimumBytes, std::chrono::milliseconds window, QObject *parent)
    : QObject(parent), m_minimumBytes(minimumBytes), m_window(window), m_timer(this)
{
    m_timer.setInterval(m_window);
    connect(&m_timer, &QTimer::timeout, this, &RateFloor::windowEnded);
}

void RateFloor::add(qint64 bytes)
{
    if (m_stopped || m_minimumBytes <= 0 || m_window.count() <= 0 || bytes <= 0)
        return;
    if (!m_timer.isActive())
        m_timer.start();
    m_inWindow += bytes;
}

void RateFloor::stop()
{
    m_stopped = true;
    m_timer.stop();
}

void RateFloor::windowEnded()
{
    const qint64 arrived = m_inWindow;
    m_inWindow = 0;
    if (arrived == 0 || arrived >= m_minimumBytes)
        return;
    stop();
    emit tooSlow();
}

QString RateFloor::sizeText(qint64 bytes)
{
    constexpr qint64 kib = 1024;
    if (bytes < kib)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    if (bytes < kib * kib)
        return QStringLiteral("%1 KB").arg(bytes / kib);
    return QStringLiteral("%1 MB").arg(bytes / (kib * kib));
}

QString RateFloor::durationText(std::chrono::milliseconds duration)
{
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    if (seconds < 1)
        return QStringLiteral("%1 ms").arg(duration.count());
    return seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
}
