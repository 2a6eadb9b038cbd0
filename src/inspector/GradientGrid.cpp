/*
 * Builds the gradient tiles from the start of the backdrop catalogue and keeps the ringed tile in
 * step with the editor state's selected preset. Each click hands that tile's preset to
 * BackgroundChoice. The constructor fills m_tiles before passing them to ChoiceGridKeys, whose
 * selection test reads each tile's isSelected. So updateSelection sets every tile's flag first and
 * only then tells the keys.
 */
#include "inspector/GradientGrid.h"

#include "inspector/AdaptiveGridLayout.h"
#include "inspector/BackgroundChoice.h"
#include "inspector/ChoiceGridKeys.h"
#include "inspector/GradientTile.h"
#include "inspector/InspectorSidebar.h"
#include "model/EditorState.h"

GradientGrid::GradientGrid(const InspectorContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_keys(new ChoiceGridKeys(
          this, [](const QAbstractButton *tile) { return static_cast<const GradientTile *>(tile)->isSelected(); }))
{
    auto *grid = new AdaptiveGridLayout(InspectorSidebar::gradientColumns, 10, Qt::AlignHCenter, this);
    const QList<BackdropPreset> &catalogue = BackdropPreset::gradients();
    // Both bounds apply: a catalogue of 16 entries yields 14 tiles, and one of 10 entries yields
    // 10.
    for (int i = 0; i < tileCount && i < catalogue.size(); ++i) {
        auto *tile = new GradientTile(catalogue.at(i), this);
        grid->addWidget(tile);
        m_tiles << tile;
        // The tile's own copy carries the catalogue entry's identity.
        connect(tile, &GradientTile::clicked, this,
                [this, tile] { BackgroundChoice::chooseBackdrop(m_context, tile->preset()); });
    }
    m_keys->setCells({m_tiles.cbegin(), m_tiles.cend()});
    connect(m_context.editorState, &EditorState::selectedPresetChanged, this, &GradientGrid::updateSelection);
    updateSelection();
}

void GradientGrid::updateSelection()
{
    const BackdropPreset &selected = m_context.editorState->selectedPreset();
    for (GradientTile *tile : m_tiles)
        tile->setSelected(tile->preset() == selected);
    m_keys->selectionChanged();
}
