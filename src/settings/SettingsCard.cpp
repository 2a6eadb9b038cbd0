#include "settings/SettingsCard.h"

#include "canvas/PanelDecoration.h"
#include "settings/SettingsLook.h"

#include <QVBoxLayout>

SettingsCard::SettingsCard(int spacing, QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(SettingsLook::cardPadding, SettingsLook::cardPadding, SettingsLook::cardPadding,
                              SettingsLook::cardPadding);
    // The controls stand on a plain widget of their own: a decorated control
    // (a button with its glass panel) draws its shadows in its parent's paint
    // event, which must not be the card's own decorated one.
    auto *content = new QWidget;
    outer->addWidget(content);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);
    glassPanel(this, SettingsLook::cardRadius);
}
