#include "inspector/AlignmentGrid.h"

#include "canvas/ChromeLook.h"
#include "inspector/AlignmentGlyph.h"
#include "inspector/ChoiceGridKeys.h"
#include "model/EditorState.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

const QList<AlignmentGrid::Entry> &AlignmentGrid::entries()
{
    static const QList<Entry> list = {
        {Alignment::topLeading, {0, 0}, QStringLiteral("Top left")},
        {Alignment::top, {0.5, 0}, QStringLiteral("Top")},
        {Alignment::topTrailing, {1, 0}, QStringLiteral("Top right")},
        {Alignment::leading, {0, 0.5}, QStringLiteral("Left")},
        {Alignment::center, {0.5, 0.5}, QStringLiteral("Centre")},
        {Alignment::trailing, {1, 0.5}, QStringLiteral("Right")},
        {Alignment::bottomLeading, {0, 1}, QStringLiteral("Bottom left")},
        {Alignment::bottom, {0.5, 1}, QStringLiteral("Bottom")},
        {Alignment::bottomTrailing, {1, 1}, QStringLiteral("Bottom right")},
    };
    return list;
}

AlignmentGrid::AlignmentGrid(EditorState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_keys(new ChoiceGridKeys(
          this, [](const QAbstractButton *cell) { return static_cast<const AlignmentGlyph *>(cell)->isSelected(); }))
{
    const QList<Entry> &list = entries();
    for (int i = 0; i < list.size(); ++i) {
        const Entry &entry = list.at(i);
        auto *cell = new AlignmentGlyph(entry.alignment, entry.point, entry.label, this);
        m_cells.append(cell);
        connect(cell, &QAbstractButton::clicked, this, [this, alignment = entry.alignment] {
            if (!m_state)
                return;
            m_animateNext = true;
            m_state->setAlignment(alignment);
            m_animateNext = false;
        });
        connect(cell->animation(), &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    m_keys->setCells({m_cells.cbegin(), m_cells.cend()});
    // As wide as the column allows up to its own width; as high as ever.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    resize(sizeHint());
    arrange();
    if (m_state)
        connect(m_state, &EditorState::alignmentChanged, this, &AlignmentGrid::sync);
    sync();
}

QSize AlignmentGrid::sizeHint() const
{
    return QSize(3 * cellWidth + 2 * spacing, 3 * cellHeight + 2 * spacing);
}

QSize AlignmentGrid::minimumSizeHint() const
{
    return QSize(3 * leastCellWidth + 2 * leastSpacing, sizeHint().height());
}

void AlignmentGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void AlignmentGrid::arrange()
{
    // The room between the cells narrows along with them, a point for
    // every six the grid loses; the cells share the rest. Narrower than its
    // least, the grid keeps its least and is cut at the right.
    const int w = std::clamp(width(), minimumSizeHint().width(), sizeHint().width());
    const int room = std::clamp(spacing - (sizeHint().width() - w) / 6, leastSpacing, spacing);
    const int cell = std::clamp((w - 2 * room) / 3, leastCellWidth, cellWidth);
    // What is left over goes to the room between them.
    const int gap = std::clamp((w - 3 * cell) / 2, leastSpacing, spacing);
    for (int i = 0; i < m_cells.size(); ++i)
        m_cells.at(i)->setGeometry((i % 3) * (cell + gap), (i / 3) * (cellHeight + spacing), cell, cellHeight);
    update();
}

void AlignmentGrid::sync()
{
    const QString key = storageKey(m_state ? m_state->alignment() : Alignment::center);
    for (AlignmentGlyph *cell : m_cells)
        cell->setSelected(storageKey(cell->alignment()) == key, m_animateNext);
    m_keys->selectionChanged();
    update();
}

void AlignmentGrid::paintEvent(QPaintEvent *)
{
    // The selected cell's shadow: black at 0.2, blur 8, 4 points down, drawn
    // here so it may fall outside the cell. The blur is a few widening,
    // fading rounded rectangles.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (AlignmentGlyph *cell : m_cells) {
        const qreal strength = 0.2 * cell->selection();
        if (strength <= 0)
            continue;
        const QRectF base = QRectF(cell->geometry()).translated(0, 4);
        constexpr int rings = 6;
        for (int r = rings; r >= 1; --r) {
            const qreal grow = 8.0 * r / rings;
            QPainterPath path;
            path.addRoundedRect(base.adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2), 5 + grow / 2, 5 + grow / 2);
            painter.fillPath(path, ChromeLook::black(strength / rings));
        }
    }
}
