#include "settings/SettingsCard.h"

#include "canvas/PanelDecoration.h"
#include "settings/SettingsLook.h"

#include <QVBoxLayout>

SettingsCard::SettingsCard(int spacing, QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(SettingsLook::cardPadding, SettingsLook::cardPadding, SettingsLook::cardPadding,
                                 SettingsLook::cardPadding);
    m_column->setSpacing(spacing);
    glassPanel(this, SettingsLook::cardRadius);
}
