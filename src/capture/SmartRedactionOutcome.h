#pragma once

#include "capture/ReadingFailure.h"
#include "model/AnnotationElement.h"
#include "render/Picture.h"

#include <QList>

#include <QString>

// How an automatic redaction run ended, as the capture store needs to know
// it: a failure must never be shown as a redacted capture.
struct SmartRedactionOutcome
{
    enum class Kind {
        failed,      // recognition or redaction failed; status says why
        noneFound,   // nothing sensitive in the capture
        allCovered,  // everything found was already covered
        added,       // `added` new redactions
    };

    Kind kind = Kind::failed;
    int added = 0;
    // When set, the capture with this run's redactions burned in: the store
    // shows and stores it instead of rendering the editor (the capture may no
    // longer be the editor's).
    Picture renderedImage;
    // The redactions this run made (added to the editor, or only burned into
    // renderedImage when the capture was no longer current).
    QList<AnnotationElement> redactions;
    // The run's capture was no longer current when the text came back:
    // nothing was added to the editor.
    bool stale = false;
    // Why it failed (kind failed): the recogniser's cause and sentence.
    ReadingFailure failure;
};
