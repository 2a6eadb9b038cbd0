#pragma once

#include <QUrl>

#include <memory>

// The image file that the copy actions of one capture's quick preview use:
// the capture file first, the stored rendered composition once it has been
// written. Shared by the store and the preview it was made for; main thread.
class QuickActionImageReference
{
public:
    explicit QuickActionImageReference(const QUrl &url) : m_url(url) {}

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }

private:
    QUrl m_url;
};

using QuickActionImageReferencePtr = std::shared_ptr<QuickActionImageReference>;
