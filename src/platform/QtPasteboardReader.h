#pragma once

#include "platform/PasteboardReader.h"

#include <QObject>

// PasteboardReader over QClipboard: the count moves on every dataChanged of
// the CLIPBOARD selection (other programs' offers and our own writes alike).
class QtPasteboardReader : public QObject, public PasteboardReader
{
    Q_OBJECT

public:
    explicit QtPasteboardReader(QObject *parent = nullptr);

    quint64 changeCount() const override { return m_changeCount; }
    PasteboardContent read() const override;

    // The type password managers add to an offer that holds a secret.
    static QString passwordManagerHintType();

private:
    quint64 m_changeCount = 0;
};
