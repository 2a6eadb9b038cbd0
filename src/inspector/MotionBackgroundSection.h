#pragma once

#include "inspector/ChooserFolder.h"
#include "inspector/InspectorContext.h"

#include <QWidget>

class GlassButton;
class PendingVideoLoad;
class QCheckBox;
class SectionTitle;

// The "Motion background" section: a video file behind the capture. After a
// file is chosen its first frame is read by the VideoFrameReader on a worker
// thread (at most 1800 pixels, at most 4 s); when it arrives on the GUI
// thread, and the load is neither cancelled nor replaced by a newer one, the
// frame becomes the background picture, the video's path is set and looping
// switches on. The check box is bound to the looping flag; the remove button
// (only while a video is set) clears the video background.
//
// States: none → loading (a confirmed panel; status "Loading video
// background...") → ready ("Video background ready.") or failed ("Could not
// read that video. Try a standard MP4 or MOV."); remove: ready → none.
class MotionBackgroundSection : public QWidget
{
    Q_OBJECT

public:
    // load is the column's pending video load (shared with every background
    // choice, which cancels it); it outlives the section.
    MotionBackgroundSection(const InspectorContext &context, PendingVideoLoad *load, QWidget *parent = nullptr);

    // The open panel of the upload button; returns once the panel has closed
    // and the frame reading has started. The panel opens in the folder of the
    // video last chosen in it, at first in Videos (ChooserFolder).
    void chooseCustomBackgroundVideo();

    SectionTitle *header() const { return m_header; }
    QCheckBox *loopToggle() const { return m_loop; }
    GlassButton *uploadButton() const { return m_upload; }
    GlassButton *removeButton() const { return m_remove; }

    static const QString videoPanelTitle;  // "Choose Background Video"
    static const QString videoPanelPrompt; // "Use Video"
    static const QString loadingStatus;
    static const QString readyStatus;
    static const QString failedStatus;
    // A video whose pictures are larger than any background video may be.
    static QString tooLargeStatus(QSize pictures);

private:
    void removeVideo();
    void videoPathChanged();
    void syncLoopToggle();

    InspectorContext m_context;
    ChooserFolder m_videoFolder{QStandardPaths::MoviesLocation};
    PendingVideoLoad *m_load;
    SectionTitle *m_header;
    QCheckBox *m_loop;
    GlassButton *m_upload;
    GlassButton *m_remove;
};
