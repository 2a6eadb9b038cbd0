#pragma once

#include "inspector/InspectorContext.h"

#include <QList>
#include <QWidget>

class ChoiceGridKeys;
class PlainColorSwatchButton;
class SectionTitle;

// The "Plain color" section: the sixteen named colours as round swatches.
// A click makes a plain backdrop of that colour the background; a swatch is
// ringed while the selected backdrop is plain and carries its name (every
// click makes a new backdrop value, so identity cannot be compared). The
// swatches are one Tab stop, the arrow keys moving inside it
// (ChoiceGridKeys).
class PlainColorSwatches : public QWidget
{
    Q_OBJECT

public:
    explicit PlainColorSwatches(const InspectorContext &context, QWidget *parent = nullptr);

    SectionTitle *header() const { return m_header; }
    QWidget *grid() const { return m_grid; }
    const QList<PlainColorSwatchButton *> &swatches() const { return m_swatches; }

private:
    void updateSelection();

    InspectorContext m_context;
    SectionTitle *m_header;
    QWidget *m_grid;
    QList<PlainColorSwatchButton *> m_swatches;
    ChoiceGridKeys *m_keys;
};
