#pragma once

#include "model/Alignment.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

class AlignmentGlyph;
class ChoiceGridKeys;
class EditorState;

// The 3 × 3 grid of anchor buttons (cells 32 × 28, 8 points apart, 112
// across), row by row from top left. In a column narrower than that, the
// cells and the room between them narrow to share what there is (cells
// down to `leastCellWidth`, the room down to `leastSpacing`); the rows keep
// their height. The cell whose storage key equals the
// key of EditorState::alignment is highlighted; a click writes the cell's
// alignment and nothing else, and the highlight then moves over 0.16 s.
// Changes from elsewhere (a preset, "None") move it at once. The grid is
// one Tab stop, the arrow keys moving inside it (ChoiceGridKeys).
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

    static constexpr int cellWidth = 32;
    static constexpr int cellHeight = 28;
    static constexpr int spacing = 8;
    static constexpr int leastCellWidth = 13;
    static constexpr int leastSpacing = 4;

    explicit AlignmentGrid(EditorState *state, QWidget *parent = nullptr);

    const QList<AlignmentGlyph *> &cells() const { return m_cells; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();
    // Places the cells in the grid's width.
    void arrange();

    EditorState *m_state;
    QList<AlignmentGlyph *> m_cells;
    ChoiceGridKeys *m_keys;
    bool m_animateNext = false;
};
