#pragma once

#include "platform/Pasteboard.h"

#include <variant>

// An in-memory clipboard. Each accepted write replaces the content and bumps
// the change count; with `refuseWrites` set every write fails and changes
// nothing. `touch()` stands for another program changing the clipboard.
class FakePasteboard : public Pasteboard
{
public:
    std::variant<std::monostate, QImage, QString, QList<QUrl>> content;
    int count = 0;
    int writes = 0;
    bool refuseWrites = false;

    int changeCount() const override { return count; }
    bool writeImage(const QImage &image) override { return store(image); }
    bool writeText(const QString &text) override { return store(text); }
    bool writeUrls(const QList<QUrl> &urls) override { return store(urls); }

    void touch() { ++count; }

private:
    template <typename T>
    bool store(const T &value)
    {
        ++writes;
        if (refuseWrites)
            return false;
        content = value;
        ++count;
        return true;
    }
};
