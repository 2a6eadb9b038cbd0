#pragma once

#include "model/Alignment.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

class AlignmentGlyph;
class EditorState;

// The 3 × 3 grid of anchor buttons (cells 32 × 28, 8 points apart, 112
// across), row by row from top left. The cell whose storage key equals the
// key of EditorState::alignment is highlighted; a click writes the cell's
// alignment and nothing else, and the highlight then moves over 0.16 s.
// Changes from elsewhere (a preset, "None") move it at once.
class AlignmentGrid : public QWidget
{
    Q_OBJECT

public:
    struct Entry
    {
        Alignment alignment;
        QPointF point;
        QString label;
    };
    static const QList<Entry> &entries();

    explicit AlignmentGrid(EditorState *state, QWidget *parent = nullptr);

    const QList<AlignmentGlyph *> &cells() const { return m_cells; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();

    EditorState *m_state;
    QList<AlignmentGlyph *> m_cells;
    bool m_animateNext = false;
};
