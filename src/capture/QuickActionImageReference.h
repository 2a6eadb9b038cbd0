#pragma once

#include "capture/ReadingFailure.h"
#include "model/AnnotationElement.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

// The picture that every hand-out of one capture's quick preview uses (copy,
// copy and save, drag-out, open in the editor): the capture file first, the
// stored rendered composition once it has been written.
//
// A redacted capture is sealed: from then on its hand-outs use the redacted
// picture only, the image held here in memory until its file has been
// written and that file afterwards, never the capture file. The redactions
// that made it are kept too, so opening the capture again shows them.
// While the capture's automatic reading for sensitive text is under way it
// is being read: nothing hands it out or shows it until the reading ends.
// A reading that failed (or took too long) leaves it unchecked: it is
// handed out and shown only once a later reading has checked it, or once
// automatic redaction has been switched off.
// Shared by the store and the previews it was made for; main thread.
class QuickActionImageReference
{
public:
    // Where the stored composition stands.
    enum class Storage {
        none,     // nothing asked to be stored
        writing,  // the PNG is being written
        written,  // url() names it
        failed,   // it could not be written; url() stays where it was
    };

    explicit QuickActionImageReference(const QUrl &captureFile) : m_captureFile(captureFile), m_url(captureFile) {}

    QUrl captureFile() const { return m_captureFile; }
    QUrl url() const { return m_url; }
    Storage storage() const { return m_storage; }

    // A new composition is being written; the number names this write.
    // Only the last write begun counts: an earlier one that ends later
    // (a composition from before the capture was redacted) is ignored.
    int beginWriting()
    {
        m_storage = Storage::writing;
        return ++m_writes;
    }
    // The composition's file exists now: the copy actions read it, and a
    // sealed reference lets go of its image in memory.
    void setUrl(const QUrl &url, int write)
    {
        if (write != m_writes)
            return;
        m_url = url;
        m_storage = Storage::written;
        m_heldImage = QImage();
    }
    void writingFailed() { m_storage = Storage::failed; }
    void writingFailed(int write)
    {
        if (write == m_writes)
            m_storage = Storage::failed;
    }

    bool isBeingRead() const { return m_reading == Reading::underWay; }
    // A reading begins; the number names it (a bound set for an earlier
    // reading does not end this one).
    int beginReading()
    {
        m_reading = Reading::underWay;
        m_readingFailure = ReadingFailure();
        return ++m_readings;
    }
    int readingNumber() const { return m_readings; }
    // The text has been checked.
    void endReading()
    {
        m_reading = Reading::checked;
        m_readingFailure = ReadingFailure();
    }
    // The text could not be checked; `why` says why.
    void failReading(const ReadingFailure &why)
    {
        m_reading = Reading::failed;
        m_readingFailure = why;
    }
    bool isUnchecked() const { return m_reading == Reading::failed; }
    const ReadingFailure &readingFailure() const { return m_readingFailure; }

    bool isRedacted() const { return m_redacted; }
    // Seals the reference with the redacted picture (kept in memory until a
    // file of it is written) and the redactions it burns in.
    void seal(const QImage &redacted, const QList<AnnotationElement> &redactions)
    {
        m_redacted = true;
        m_undrawn = false;
        m_heldImage = redacted;
        m_redactions = redactions;
    }
    // Seals the reference of a redacted capture whose redacted picture could
    // not be drawn: it hands out nothing, and never the capture file.
    void sealUndrawn(const QList<AnnotationElement> &redactions)
    {
        m_redacted = true;
        m_undrawn = true;
        m_heldImage = QImage();
        m_redactions = redactions;
        m_storage = Storage::failed;
    }
    bool isUndrawn() const { return m_undrawn; }
    QImage heldImage() const { return m_heldImage; }
    const QList<AnnotationElement> &redactions() const { return m_redactions; }

private:
    QUrl m_captureFile;
    QUrl m_url;
    Storage m_storage = Storage::none;
    int m_writes = 0;
    // Where the automatic reading stands: none asked for, under way,
    // checked, or failed (then m_readingFailure says why).
    enum class Reading { none, underWay, checked, failed };
    Reading m_reading = Reading::none;
    ReadingFailure m_readingFailure;
    int m_readings = 0;
    bool m_redacted = false;
    bool m_undrawn = false;
    QImage m_heldImage;
    QList<AnnotationElement> m_redactions;
};

using QuickActionImageReferencePtr = std::shared_ptr<QuickActionImageReference>;
