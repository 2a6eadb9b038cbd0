#pragma once

#include "platform/PasteboardReader.h"

// An in-memory clipboard: offer() replaces the content and moves the count.
// reads counts how often the content was asked for.
class FakePasteboardReader : public PasteboardReader
{
public:
    PasteboardContent content;
    quint64 count = 0;
    mutable int reads = 0;

    void offer(const PasteboardContent &next)
    {
        content = next;
        ++count;
    }
    void offerText(const QString &text) { offer(PasteboardContent{{}, {}, text, false}); }

    quint64 changeCount() const override { return count; }
    PasteboardContent read() const override
    {
        ++reads;
        return content;
    }
};
