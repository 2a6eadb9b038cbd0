/*
 * Builds the section as a column: the title above a glass card holding an adaptive grid with one
 * icon button per DeviceFrameStyle, in allCases order. m_buttons and m_styles are parallel lists
 * matched by index. A click writes its style to the editor state. The state's change signal drives
 * updateSelection, which highlights the matching button and tells the ChoiceGridKeys.
 */
#include "inspector/DeviceFramePicker.h"

#include "canvas/IconButtonStyle.h"
#include "canvas/PanelDecoration.h"
#include "canvas/SectionTitle.h"
#include "canvas/StyledButton.h"
#include "inspector/AdaptiveGridLayout.h"
#include "inspector/ChoiceGridKeys.h"
#include "inspector/InspectorSidebar.h"
#include "model/EditorState.h"

#include <QVBoxLayout>

DeviceFramePicker::DeviceFramePicker(const InspectorContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_header(new SectionTitle(QStringLiteral("Device frame")))
    , m_card(new QWidget)
    , m_styles(allCases<DeviceFrameStyle>())
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    column->addWidget(m_header);
    column->addWidget(m_card);

    // The grid sits on the card and its column count comes from the sidebar constant; the buttons
    // are added in style order.
    auto *grid = new AdaptiveGridLayout(InspectorSidebar::frameColumns, 8, Qt::AlignLeft, m_card);
    grid->setContentsMargins(6, 6, 6, 6);
    glassPanel(m_card, 18, true);
    for (DeviceFrameStyle style : std::as_const(m_styles)) {
        IconButtonStyle look;
        look.width = 36;
        auto *button = new StyledButton(look, m_card);
        button->setSymbol(symbol(style));
        button->setToolTip(rawValue(style).toHtmlEscaped());
        button->setAccessibleName(rawValue(style));
        grid->addWidget(button);
        m_buttons << button;
        connect(button, &StyledButton::clicked, this,
                [this, style] { m_context.editorState->setSelectedDeviceFrame(style); });
    }
    // The test maps a cell back to its style through its index in m_buttons; a button not in that
    // list is never counted as selected.
    m_keys = new ChoiceGridKeys(this, [this](const QAbstractButton *button) {
        const qsizetype at = m_buttons.indexOf(static_cast<StyledButton *>(const_cast<QAbstractButton *>(button)));
        return at >= 0 && m_styles.at(at) == m_context.editorState->selectedDeviceFrame();
    });
    m_keys->setCells({m_buttons.cbegin(), m_buttons.cend()});
    connect(m_context.editorState, &EditorState::selectedDeviceFrameChanged, this,
            &DeviceFramePicker::updateSelection);
    // Run once here so the highlight and the grid's entry cell match the state before any change
    // signal arrives.
    updateSelection();
}

void DeviceFramePicker::updateSelection()
{
    const DeviceFrameStyle selected = m_context.editorState->selectedDeviceFrame();
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setSelected(m_styles.at(i) == selected);
    m_keys->selectionChanged();
}
