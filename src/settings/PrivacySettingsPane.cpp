/*
 * Builds the privacy tab: a header, then a card holding one styled row (symbol tile, two text
 * lines, switch) and a caption naming the effect of the current setting. A flip of the switch
 * writes the store only when it differs from the stored value. Every store change of that key,
 * including the pane's own write, comes back through showStoredValue. showStoredValue sets the
 * switch and caption without emitting toggled, so no loop forms.
 */
#include "settings/PrivacySettingsPane.h"

#include "canvas/PanelDecoration.h"
#include "model/VelmoraxPrivacySettings.h"
#include "platform/SettingsStore.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsLook.h"
#include "settings/SettingsSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace SettingsLook;

PrivacySettingsPane::PrivacySettingsPane(SettingsStore *settings, QWidget *parent)
    : SettingsPane(paneSpacing, parent), m_settings(settings)
{
    column()->addWidget(header(QStringLiteral("Privacy"), 24,
                               QStringLiteral("Control how Velmorax handles sensitive information in screenshots.")));

    auto *card = new SettingsCard(16);
    column()->addWidget(card);

    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("switchRow"));
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(16, 16, 16, 16);
    rowLayout->setSpacing(14);
    rowLayout->addWidget(symbolTile(QStringLiteral("checkerboard.rectangle"), 42, 24, white(0.86), 0.08));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    texts->addWidget(label(QStringLiteral("Auto pixelate sensitive text"), 15, QFont::Bold, white(0.9)));
    texts->addWidget(label(QStringLiteral("Emails, passwords, tokens, card numbers, expiry dates and CVV fields."),
                           12, QFont::Medium, white(0.52), true));
    rowLayout->addLayout(texts, 1);
    rowLayout->addSpacing(12);
    m_switch = new SettingsSwitch;
    m_switch->setAccessibleName(QStringLiteral("Auto pixelate sensitive text"));
    rowLayout->addWidget(m_switch);
    // WA_StyledBackground makes this plain QWidget paint the #switchRow background and rounded
    // corners from its style sheet.
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("#switchRow { background: rgba(255, 255, 255, 18); border-radius: 16px; }"));
    softDepth(row, 16);
    card->column()->addWidget(row);

    m_caption = label(QString(), 12, QFont::Medium, white(0.5), true);
    m_caption->setObjectName(QStringLiteral("caption"));
    card->column()->addWidget(m_caption);
    column()->addStretch(1);

    // Comparing with the stored value skips a write when the switch only mirrors what is already
    // stored.
    connect(m_switch, &SettingsSwitch::toggled, this, [this](bool on) {
        if (on != storedValue())
            m_settings->setValue(VelmoraxPrivacySettings::autoRedactSensitiveTextKey, on);
    });
    connect(m_settings, &SettingsStore::valueChanged, this, [this](const QString &key) {
        if (key == VelmoraxPrivacySettings::autoRedactSensitiveTextKey)
            showStoredValue();
    });
    // Fills the switch and caption before any store signal arrives, so the pane is correct from
    // the start.
    showStoredValue();
}

bool PrivacySettingsPane::storedValue() const
{
    return m_settings->boolValue(VelmoraxPrivacySettings::autoRedactSensitiveTextKey,
                                 VelmoraxPrivacySettings::defaultAutoRedactSensitiveText);
}

QString PrivacySettingsPane::caption() const
{
    return m_caption->text();
}

void PrivacySettingsPane::showStoredValue()
{
    const bool on = storedValue();
    // The blocker keeps setChecked from emitting toggled, so showing the stored value never turns
    // into a write.
    const QSignalBlocker blocker(m_switch);
    m_switch->setChecked(on);
    m_switch->update();
    // The caption follows the stored value, not the switch: both change together here.
    m_caption->setText(on ? onCaption : offCaption);
}
