/*
 * Builds the preset row: a menu button and an add button, and a menu rebuilt from the account
 * client's menu model. Each menu item carries its action and preset into trigger, which dispatches
 * to apply, set or clear default, replace, or opening settings. Account operations other than
 * apply are deferred to the next event-loop turn on the backend object. When the backend calls
 * back, they copy its status into the capture store. Dialogs come from the context or, when it has
 * none, from Qt dialogs the row owns.
 */
#include "inspector/PresetHeader.h"

#include "account/VelmoraxBackend.h"
#include "canvas/SymbolIcon.h"
#include "capture/CaptureStore.h"
#include "inspector/FitsWidthRow.h"
#include "inspector/PresetAddButton.h"
#include "inspector/PresetMenuButton.h"
#include "inspector/QtPresetDialogs.h"
#include "model/EditorState.h"
#include "platform/SettingsOpener.h"
#include "shortcuts/ShortcutSettings.h"

#include <QVBoxLayout>
#include <QMenu>
#include <QTimer>

namespace {

// Icons take the menu's own text colours, so they show on a light menu as on
// a dark one, and on the highlighted item.
void setSymbol(QAction *action, const QString &symbol, const QPalette &menuPalette)
{
    // The symbol name is kept on the action as a property; an empty name leaves the action without
    // an icon.
    action->setProperty("symbol", symbol);
    if (!symbol.isEmpty())
        action->setIcon(SymbolIcon::menuIcon(symbol, menuPalette));
}

} // namespace

PresetHeader::PresetHeader(const InspectorContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_dialogs(context.presetDialogs)
    , m_menuButton(new PresetMenuButton(this))
    , m_addButton(new PresetAddButton(this))
{
    // savePreset and replacePreset dereference m_dialogs, so it must be set here; the owned
    // dialogs keep it valid for the row's life.
    if (!m_dialogs) {
        m_ownDialogs = std::make_unique<QtPresetDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }
    // The menu button takes what the add button leaves; in a column too
    // narrow for it beside the add button, the add button goes under it.
    auto *row = new FitsWidthRow(m_menuButton, m_addButton, 10, 8);
    row->setFirstShrinks(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(row);

    connect(m_addButton, &QAbstractButton::clicked, this, &PresetHeader::savePreset);
    // Without a backend the menu is built only once, by the rebuild below.
    if (VelmoraxBackend *backend = m_context.backend) {
        connect(backend, &VelmoraxBackend::presetsChanged, this, &PresetHeader::rebuild);
        connect(backend, &VelmoraxBackend::defaultPresetIDChanged, this, &PresetHeader::rebuild);
        connect(backend, &VelmoraxBackend::sessionChanged, this, &PresetHeader::rebuild);
    }
    rebuild();
}

PresetHeader::~PresetHeader() = default;

QMenu *PresetHeader::menu() const
{
    return m_menu;
}

QString PresetHeader::menuText(const QString &text)
{
    // Qt menu texts read a single '&' as a mnemonic marker, and doubling it shows the character,
    // so "A&B" becomes "A&&B".
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void PresetHeader::rebuild()
{
    m_model = m_context.backend ? PresetMenuModel::make(*m_context.backend) : PresetMenuModel::make({}, {}, false);
    m_menuButton->setTitle(m_model.title);
    m_addButton->setSignedIn(m_context.backend && m_context.backend->isSignedIn());

    // A fresh menu each time: the old one may be the one whose item is
    // being handled right now, so it goes on the next turn.
    QMenu *old = m_menu;
    m_menu = buildMenu(m_model);
    m_menuButton->setMenu(m_menu);
    if (old)
        old->deleteLater();
}

QMenu *PresetHeader::buildMenu(const PresetMenuModel &model)
{
    // Parented to the menu button, so a menu not yet deleted goes away with the button.
    auto *menu = new QMenu(m_menuButton);
    const QPalette iconColors = menu->palette();
    auto addItem = [this, iconColors](QMenu *into, const PresetMenuModel::Item &item,
                          const std::optional<VelmoraxCloudPreset> &preset) {
        // Each action records its kind as an int property and calls trigger when chosen.
        QAction *action = into->addAction(item.title);
        setSymbol(action, item.symbol, iconColors);
        action->setEnabled(item.enabled);
        action->setProperty("presetAction", int(item.action));
        // The item and preset are copied into the slot, so they outlive the model that a later
        // rebuild replaces.
        connect(action, &QAction::triggered, this, [this, item, preset] { trigger(item, preset); });
        return action;
    };

    if (model.placeholder)
        addItem(menu, *model.placeholder, std::nullopt);
    for (const PresetMenuModel::PresetEntry &entry : model.presets) {
        // Preset names come from data, so they go through menuText; each preset gets a submenu
        // whose items all act on that preset.
        QMenu *submenu = menu->addMenu(menuText(entry.preset.name));
        setSymbol(submenu->menuAction(), entry.symbol, iconColors);
        submenu->menuAction()->setProperty("presetID", entry.preset.id);
        for (const PresetMenuModel::Item &item : entry.items)
            addItem(submenu, item, entry.preset);
    }
    if (model.clearDefault) {
        menu->addSeparator();
        addItem(menu, *model.clearDefault, std::nullopt);
    }
    return menu;
}

void PresetHeader::trigger(const PresetMenuModel::Item &item, const std::optional<VelmoraxCloudPreset> &preset)
{
    switch (item.action) {
    case PresetMenuModel::Action::openSettings:
        // Settings open only when a backend exists and is signed out; with no backend, or while
        // signed in, the item does nothing.
        if (m_context.backend && !m_context.backend->isSignedIn() && m_context.settingsOpener)
            m_context.settingsOpener->openSettings();
        return;
    case PresetMenuModel::Action::none:
        return;
    // Top-level items pass no preset, so these three preset actions do nothing when reached from
    // them.
    case PresetMenuModel::Action::apply:
        if (preset)
            applyPreset(*preset);
        return;
    case PresetMenuModel::Action::makeDefault:
        if (preset)
            setDefaultPreset(*preset);
        return;
    case PresetMenuModel::Action::replace:
        if (preset)
            replacePreset(*preset);
        return;
    case PresetMenuModel::Action::clearDefault:
        setDefaultPreset(std::nullopt);
        return;
    }
}

void PresetHeader::applyPreset(const VelmoraxCloudPreset &preset)
{
    if (m_context.editorState)
        m_context.editorState->applyPresetSettings(preset.settings);
    if (m_context.captureStore)
        m_context.captureStore->setStatus(QStringLiteral("Applied preset ") + preset.name + QStringLiteral("."));
    // The editor and status changes above happen even with no backend; only recording the use
    // needs one.
    VelmoraxBackend *backend = m_context.backend;
    if (!backend)
        return;
    // The use is recorded afterwards; whatever it reports stays in the
    // account client's own status.
    QTimer::singleShot(0, backend, [backend, preset] { backend->markPresetUsed(preset); });
}

void PresetHeader::setDefaultPreset(const std::optional<VelmoraxCloudPreset> &preset)
{
    VelmoraxBackend *backend = m_context.backend;
    if (!backend || !m_context.shortcutSettings)
        return;
    // The task holds its own copy of the context, so it does not read this row when it runs.
    const InspectorContext context = m_context;
    QTimer::singleShot(0, backend, [context, backend, preset] {
        const VelmoraxShortcutSnapshot shortcuts = context.shortcutSettings->snapshot();
        CaptureStore *store = context.captureStore;
        // The callback copies whatever status the backend holds when it calls back.
        backend->setDefaultPreset(preset, shortcuts, [backend, store] {
            if (store)
                store->setStatus(backend->status());
        });
    });
}

void PresetHeader::replacePreset(const VelmoraxCloudPreset &preset)
{
    // The question comes first, so cancelling changes nothing; the backend and the editor are
    // checked only after the answer.
    if (!m_dialogs->confirmReplace(preset.name))
        return;
    VelmoraxBackend *backend = m_context.backend;
    if (!backend || !m_context.editorState)
        return;
    const InspectorContext context = m_context;
    QTimer::singleShot(0, backend, [context, backend, preset] {
        const EditorPresetSettings settings = context.editorState->presetSettings();
        CaptureStore *store = context.captureStore;
        backend->updatePreset(preset, settings, [backend, store] {
            if (store)
                store->setStatus(backend->status());
        });
    });
}

void PresetHeader::savePreset()
{
    VelmoraxBackend *backend = m_context.backend;
    // Signed out or without a backend, the click writes a hint to the status line and opens
    // settings instead of asking for a name.
    if (!backend || !backend->isSignedIn()) {
        if (m_context.captureStore)
            m_context.captureStore->setStatus(QStringLiteral("Sign in to save presets."));
        if (m_context.settingsOpener)
            m_context.settingsOpener->openSettings();
        return;
    }
    // The proposal numbers past the current count: with 3 presets it offers "Preset 4".
    const QString proposed = QStringLiteral("Preset %1").arg(backend->presets().size() + 1);
    const std::optional<QString> answer = m_dialogs->askPresetName(proposed);
    if (!answer)
        return;
    // With no editor the name has been asked for but nothing is saved.
    if (!m_context.editorState)
        return;
    // Surrounding spaces are trimmed; a name left empty, such as "   ", is saved as "Untitled
    // preset" when the task runs.
    const QString typed = answer->trimmed();
    const InspectorContext context = m_context;
    QTimer::singleShot(0, backend, [context, backend, typed] {
        const QString name = typed.isEmpty() ? QStringLiteral("Untitled preset") : typed;
        const EditorPresetSettings settings = context.editorState->presetSettings();
        CaptureStore *store = context.captureStore;
        backend->savePreset(name, settings, [backend, store] {
            if (store)
                store->setStatus(backend->status());
        });
    });
}
