#pragma once

#include "platform/Pasteboard.h"

#include <QObject>

class QClipboard;
class QMimeData;

// The pasteboard over QClipboard's Clipboard mode. The counter is bumped on
// every dataChanged() of that mode (changes of the primary selection do not
// count). The clipboard's data lives in this process: when it ends, Qt's xcb
// plugin hands it to a running clipboard manager, if there is one.
class QtPasteboard : public QObject, public Pasteboard
{
    Q_OBJECT

public:
    explicit QtPasteboard(QClipboard *clipboard, QObject *parent = nullptr);

    int changeCount() const override { return m_changeCount; }
    PasteboardContent read() const override;

    bool writeImage(const QImage &image) override;
    bool writeText(const QString &text) override;
    bool writeUrls(const QList<QUrl> &urls) override;

    // The type password managers add to an offer that holds a secret.
    static QString passwordManagerHintType();

private:
    // Hands data over to the clipboard and checks that we own it afterwards:
    // Qt reports a refused ownership only as a warning, but then mimeData()
    // is no longer the object we set.
    bool write(QMimeData *data);

    QClipboard *m_clipboard;
    int m_changeCount = 0;
};
