/*
 * Builds one settings row from a shortcut target and repaints it from each State the pane passes
 * to setState. The icon tile, titles and record button exist for every target; the preset button
 * and its menu are created only for capture-mode targets and stay null otherwise, which setState
 * checks before touching them. The record button's clicks and the menu's choices leave the row
 * only as the recordClicked and presetChosen signals; the row keeps no shortcut or preset state of
 * its own, because every setState rebuilds texts, icons, style sheets and the whole menu.
 */
#include "settings/ShortcutRow.h"

#include "canvas/SymbolIcon.h"
#include "settings/SettingsLook.h"
#include "settings/ShortcutPresetButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using namespace SettingsLook;

namespace {

// "&" in a menu text would mark a mnemonic: preset names are shown as they are.
QString menuText(const QString &text)
{
    // Example: "R&D" becomes "R&&D", which the menu shows as "R&D".
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString fill(qreal opacity)
{
    // Turns a 0–1 opacity into a 0–255 alpha for a style sheet; 0.08 gives qRound(20.4) = 20.
    return QStringLiteral("rgba(255, 255, 255, %1)").arg(qRound(opacity * 255));
}

} // namespace

ShortcutRow::ShortcutRow(ScreenshotShortcutTarget target, QWidget *parent) : QWidget(parent), m_target(target)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 12, 10, 12);
    layout->setSpacing(14);

    const bool launcher = target == ScreenshotShortcutTarget::launcher;
    // The launcher's tile gets a brighter fill (0.13 against 0.08) than the other targets' tiles.
    m_icon = symbolTile(symbol(target), 38, 18, white(0.82), launcher ? 0.13 : 0.08, 14);
    layout->addWidget(m_icon);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    QLabel *titleLabel = label(title(target), 14, QFont::Bold, white(0.9));
    QLabel *subtitleLabel = label(subtitle(target), 12, QFont::Medium, white(0.46));
    // An Ignored horizontal policy keeps long titles from widening the row; the labels take the
    // width the layout gives them.
    for (QLabel *line : {titleLabel, subtitleLabel})
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(titleLabel);
    titles->addWidget(subtitleLabel);
    layout->addLayout(titles, 1);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(8);
    // Only capture targets get the pull-down; for the others m_preset and m_menu stay null.
    if (captureMode(target)) {
        m_preset = new ShortcutPresetButton;
        m_preset->setObjectName(QStringLiteral("presetMenu"));
        m_preset->setFixedSize(154, 34);
        m_preset->setFont(SettingsLook::font(12, QFont::Bold));
        m_preset->setProperty("symbolName", QStringLiteral("camera.filters"));
        m_preset->setProperty("drawsFocusRing", true);
        // The menu is parented to the button, so it is destroyed with it.
        m_menu = new QMenu(m_preset);
        m_preset->setMenu(m_menu);
        controls->addWidget(m_preset);
    }
    m_record = new QToolButton;
    m_record->setObjectName(QStringLiteral("recordButton"));
    m_record->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Right-to-left direction puts the text before the symbol without changing the button's
    // content.
    m_record->setLayoutDirection(Qt::RightToLeft); // text, then symbol
    m_record->setMinimumWidth(106);
    m_record->setFixedHeight(34);
    QFont recordFont = SettingsLook::font(13, QFont::Bold);
    m_record->setFont(recordFont);
    // Tab reaches it and Space starts recording (the recorder then takes
    // every key, Space included, until it ends).
    m_record->setFocusPolicy(Qt::TabFocus);
    m_record->setProperty("drawsFocusRing", true);
    controls->addWidget(m_record);
    layout->addLayout(controls);
    connect(m_record, &QToolButton::clicked, this, &ShortcutRow::recordClicked);
}

void ShortcutRow::setState(const State &state)
{
    // A recording row shows "Press keys" with a filled record symbol and brighter text and fill.
    const QColor recordColor = white(state.isRecording ? 0.96 : 0.82);
    const QString recordSymbol = state.isRecording ? QStringLiteral("record.circle.fill") : QStringLiteral("keyboard");
    m_record->setText(state.isRecording ? QStringLiteral("Press keys") : state.shortcut.displayText());
    m_record->setIcon(SymbolIcon::icon(recordSymbol, recordColor));
    m_record->setIconSize(QSize(13, 13));
    m_record->setProperty("symbolName", recordSymbol);
    m_record->setProperty("isRecording", state.isRecording);
    // The ring's transparent border takes 2 of the 13 points of padding.
    m_record->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; %3"
                                           " border-radius: 15px; padding: 0 11px; }")
                                .arg(recordColor.name(QColor::HexArgb), fill(state.isRecording ? 0.16 : 0.08),
                                     focusRingBorder())
                            + focusRingRule(QStringLiteral("QToolButton")));

    // Rows without a pull-down stop here.
    if (!m_preset)
        return;
    // A capture row with no preset title hides its pull-down but still gets its title, tooltip and
    // menu refreshed.
    m_preset->setVisible(state.presetTitle.has_value());
    m_preset->setTitle(state.presetTitle.value_or(QString()));
    m_preset->setEnabled(state.isPresetPickerEnabled);
    // Escaping makes the tooltip show as plain text rather than rich text.
    m_preset->setToolTip((state.isPresetPickerEnabled ? enabledPresetHelp : disabledPresetHelp).toHtmlEscaped());
    const QColor labelColor = white(state.isPresetPickerEnabled ? 0.78 : 0.34);
    m_preset->setIcon(SymbolIcon::icon(QStringLiteral("camera.filters"), labelColor));
    m_preset->setIconSize(QSize(12, 12));
    m_preset->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; %3"
                                           " border-radius: 15px; padding: 0 9px; }"
                                           " QToolButton::menu-indicator { image: none; }")
                                .arg(labelColor.name(QColor::HexArgb),
                                     fill(state.isPresetPickerEnabled ? 0.08 : 0.045), focusRingBorder())
                            + focusRingRule(QStringLiteral("QToolButton")));
    // The menu is rebuilt from the state every time, so it follows changes to the preset list and
    // to the selection.
    fillPresetMenu(state);
}

void ShortcutRow::fillPresetMenu(const State &state)
{
    // clear() deletes the old actions, which are owned by the menu, together with their
    // connections.
    m_menu->clear();
    // In the colours of the menu's own texts: readable on it, also on the
    // highlighted item.
    const QPalette menuPalette = m_menu->palette();
    // "Use default preset" carries the checkmark only when no preset is selected; otherwise it
    // shows a pin.
    QAction *useDefault = m_menu->addAction(
        SymbolIcon::menuIcon(state.selectedPresetID ? QStringLiteral("pin") : QStringLiteral("checkmark"), menuPalette),
        QStringLiteral("Use default preset"));
    useDefault->setProperty("symbolName", state.selectedPresetID ? QStringLiteral("pin") : QStringLiteral("checkmark"));
    connect(useDefault, &QAction::triggered, this, [this] { emit presetChosen(std::nullopt); });
    // The separator appears only when at least one preset follows it.
    if (!state.presets.isEmpty())
        m_menu->addSeparator();
    for (const VelmoraxCloudPreset &preset : state.presets) {
        // Compares the optional ID with the preset's ID, so nothing matches while no preset is
        // selected.
        const bool selected = state.selectedPresetID == preset.id;
        const QString itemSymbol = selected ? QStringLiteral("checkmark") : QStringLiteral("camera.filters");
        QAction *item = m_menu->addAction(SymbolIcon::menuIcon(itemSymbol, menuPalette), menuText(preset.name));
        item->setProperty("symbolName", itemSymbol);
        item->setProperty("presetID", preset.id);
        // The preset is captured by value, so the choice stays intact after the state it came from
        // is gone.
        connect(item, &QAction::triggered, this, [this, preset] { emit presetChosen(preset); });
    }
}
