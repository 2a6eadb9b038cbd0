#pragma once

#include "inspector/InspectorContext.h"

#include <QList>
#include <QWidget>

class ChoiceGridKeys;
class GradientTile;

// The gradient backdrops of the column: one tile for each of the first
// fourteen built-in backdrops (the two plain tones at the catalogue's end
// are offered nowhere). A click makes that backdrop the background; the tile
// whose backdrop is the selected one, by identity, is ringed. The grid is
// one Tab stop; the arrow keys move inside it (ChoiceGridKeys).
class GradientGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int tileCount = 14;

    explicit GradientGrid(const InspectorContext &context, QWidget *parent = nullptr);

    const QList<GradientTile *> &tiles() const { return m_tiles; }

private:
    void updateSelection();

    InspectorContext m_context;
    QList<GradientTile *> m_tiles;
    ChoiceGridKeys *m_keys;
};
