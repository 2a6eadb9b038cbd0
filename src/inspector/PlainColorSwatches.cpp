/*
 * Builds the plain-colour section: one swatch button per preset plain swatch, in an adaptive grid,
 * each click choosing a plain backdrop made from that swatch's name and colour. updateSelection
 * runs at start and again whenever the editor's selected preset changes. It rings the swatch whose
 * name matches a plain selected preset, then tells the key handler that the selection changed.
 */
#include "inspector/PlainColorSwatches.h"

#include "canvas/SectionTitle.h"
#include "inspector/AdaptiveGridLayout.h"
#include "inspector/BackgroundChoice.h"
#include "inspector/ChoiceGridKeys.h"
#include "inspector/InspectorSidebar.h"
#include "inspector/PlainColorSwatchButton.h"
#include "model/EditorState.h"

#include <QVBoxLayout>

PlainColorSwatches::PlainColorSwatches(const InspectorContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_header(new SectionTitle(QStringLiteral("Plain color")))
    , m_grid(new QWidget)
    , m_keys(new ChoiceGridKeys(this, [](const QAbstractButton *swatch) {
        // The key handler asks through this which cell is selected; every cell it is given is a
        // swatch button, so the cast holds.
        return static_cast<const PlainColorSwatchButton *>(swatch)->isSelected();
    }))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    column->addWidget(m_header);
    column->addWidget(m_grid);

    auto *grid = new AdaptiveGridLayout(InspectorSidebar::swatchColumns, 8, Qt::AlignLeft, m_grid);
    for (const PlainColorSwatch &swatch : BackdropPreset::plainSwatches()) {
        auto *button = new PlainColorSwatchButton(swatch.name, swatch.color, m_grid);
        grid->addWidget(button);
        m_swatches << button;
        connect(button, &PlainColorSwatchButton::clicked, this, [this, button] {
            BackgroundChoice::chooseBackdrop(m_context, BackdropPreset::plain(button->name(), button->color()));
        });
    }
    m_keys->setCells({m_swatches.cbegin(), m_swatches.cend()});
    connect(m_context.editorState, &EditorState::selectedPresetChanged, this, &PlainColorSwatches::updateSelection);
    // Runs once here so that a plain backdrop already selected is ringed before any change signal
    // arrives.
    updateSelection();
}

void PlainColorSwatches::updateSelection()
{
    const BackdropPreset &selected = m_context.editorState->selectedPreset();
    for (PlainColorSwatchButton *swatch : m_swatches)
        swatch->setSelected(selected.isPlain && selected.name == swatch->name());
    m_keys->selectionChanged();
}
