#pragma once

#include "platform/Pasteboard.h"

#include <QObject>
#include <QPointer>

#include <optional>
#include <variant>

// An in-memory clipboard that hands offers over at once. Each accepted write
// replaces the content and is an offer of our own; with `refuseWrites` set
// every write fails and changes nothing. `offer()` stands for another program
// putting content on the clipboard. `follows` counts follow() calls and
// `limits` keeps the last limits passed.
class FakePasteboard : public Pasteboard
{
public:
    std::variant<std::monostate, QImage, QString, QList<QUrl>> content;
    int writes = 0;
    int follows = 0;
    PasteboardLimits limits;
    // Another program's offer; cleared by our writes.
    std::optional<PasteboardContent> offered;
    bool refuseWrites = false;

    void follow(QObject *guard, const PasteboardLimits &readLimits, Receiver receiver) override
    {
        ++follows;
        limits = readLimits;
        m_guard = guard;
        m_receiver = std::move(receiver);
        if (offered || !std::holds_alternative<std::monostate>(content))
            deliver(current());
    }
    bool writeImage(const QImage &image) override { return store(image); }
    bool writeText(const QString &text) override { return store(text); }
    bool writeUrls(const QList<QUrl> &urls) override { return store(urls); }

    void offer(const PasteboardContent &next)
    {
        offered = next;
        deliver(next);
    }
    void offerText(const QString &text) { offer(PasteboardContent{{}, {}, text, false, false}); }

    // What the clipboard holds now.
    PasteboardContent current() const
    {
        if (offered)
            return *offered;
        PasteboardContent out;
        if (const auto *image = std::get_if<QImage>(&content))
            out.image = *image;
        else if (const auto *text = std::get_if<QString>(&content))
            out.text = *text;
        else if (const auto *urls = std::get_if<QList<QUrl>>(&content))
            out.urls = *urls;
        return out;
    }

private:
    template <typename T>
    bool store(const T &value)
    {
        ++writes;
        if (refuseWrites)
            return false;
        content = value;
        offered.reset();
        deliver(current());
        return true;
    }
    void deliver(const PasteboardContent &next)
    {
        if (m_guard && m_receiver)
            m_receiver(next);
    }

    QPointer<QObject> m_guard;
    Receiver m_receiver;
};
