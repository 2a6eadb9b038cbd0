#pragma once

#include "platform/SystemSettings.h"

// A settings application scripted by the test: which links open, which
// application is in front, its windows and the screens. Records the links it
// was asked to open and how often the window list was read.
class FakeSystemSettings : public SystemSettings
{
public:
    // Links that open; every other link is refused.
    QList<QUrl> opensLinks;
    std::optional<QString> frontmost;
    QHash<QString, qint32> processes;
    std::optional<QList<WindowServerWindow>> windows;
    QList<WindowServerScreen> screenList;
    std::optional<QRectF> mainVisibleFrame;

    mutable QList<QUrl> openedLinks; // every link asked for, in order
    mutable int windowListReads = 0;

    bool open(const QUrl &url) override
    {
        openedLinks.append(url);
        return opensLinks.contains(url);
    }
    std::optional<QString> frontmostApplicationIdentifier() const override { return frontmost; }
    std::optional<qint32> processIdentifier(const QString &id) const override
    {
        if (!processes.contains(id))
            return std::nullopt;
        return processes.value(id);
    }
    std::optional<QList<WindowServerWindow>> windowList() const override
    {
        ++windowListReads;
        return windows;
    }
    QList<WindowServerScreen> screens() const override { return screenList; }
    std::optional<QRectF> mainScreenVisibleFrame() const override { return mainVisibleFrame; }

    // An ordinary window of process pid with window-server bounds r.
    static WindowServerWindow window(qint32 pid, const QRectF &r, qint64 layer = 0)
    {
        WindowServerWindow w;
        w.ownerProcessId = pid;
        w.layer = layer;
        w.bounds = QHash<QString, double>{
            {QStringLiteral("X"), r.x()}, {QStringLiteral("Y"), r.y()},
            {QStringLiteral("Width"), r.width()}, {QStringLiteral("Height"), r.height()}};
        return w;
    }
};
