#pragma once

#include "platform/Pasteboard.h"

#include <optional>
#include <variant>

// An in-memory clipboard. Each accepted write replaces the content and bumps
// the change count; with `refuseWrites` set every write fails and changes
// nothing. `touch()` stands for another program changing the clipboard, and
// `offer()` for another program putting content on it. `reads` counts read().
class FakePasteboard : public Pasteboard
{
public:
    std::variant<std::monostate, QImage, QString, QList<QUrl>> content;
    int count = 0;
    int writes = 0;
    mutable int reads = 0;
    // Another program's offer; cleared by our writes.
    std::optional<PasteboardContent> offered;
    bool refuseWrites = false;

    int changeCount() const override { return count; }
    bool writeImage(const QImage &image) override { return store(image); }
    bool writeText(const QString &text) override { return store(text); }
    bool writeUrls(const QList<QUrl> &urls) override { return store(urls); }

    void touch() { ++count; }
    void offer(const PasteboardContent &next)
    {
        offered = next;
        ++count;
    }
    void offerText(const QString &text) { offer(PasteboardContent{{}, {}, text, false}); }

    PasteboardContent read() const override
    {
        ++reads;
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
        ++count;
        return true;
    }
};
