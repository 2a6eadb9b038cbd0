#include "inspector/AlignmentGrid.h"

#include "canvas/ChromeLook.h"
#include "inspector/AlignmentGlyph.h"
#include "model/EditorState.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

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
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QList<Entry> &list = entries();
    for (int i = 0; i < list.size(); ++i) {
        const Entry &entry = list.at(i);
        auto *cell = new AlignmentGlyph(entry.alignment, entry.point, entry.label, this);
        grid->addWidget(cell, i / 3, i % 3);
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
    setFixedSize(3 * 32 + 2 * 8, 3 * 28 + 2 * 8);
    if (m_state)
        connect(m_state, &EditorState::alignmentChanged, this, &AlignmentGrid::sync);
    sync();
}

void AlignmentGrid::sync()
{
    const QString key = storageKey(m_state ? m_state->alignment() : Alignment::center);
    for (AlignmentGlyph *cell : m_cells)
        cell->setSelected(storageKey(cell->alignment()) == key, m_animateNext);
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
