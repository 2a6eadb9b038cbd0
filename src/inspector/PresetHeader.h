#pragma once

#include "account/VelmoraxCloudPreset.h"
#include "inspector/InspectorContext.h"
#include "inspector/PresetMenuModel.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QMenu;
class PresetAddButton;
class PresetDialogs;
class PresetMenuButton;

// The preset row at the top of the inspector: the preset menu and the add
// button, 10 points apart. The menu is rebuilt from the account client
// whenever its presets, default or session change.
//
// "Apply" puts the preset's look into the editor, writes "Applied preset
// <name>." and then records the use in the account without copying its
// result. Every other account operation runs as a task on the next turn of
// the event loop (reading the shortcuts or the editor's look only then) and,
// when it finishes, copies the account client's status into the status line.
// Tasks are tied to the account client, not to this row.
class PresetHeader : public QWidget
{
    Q_OBJECT

public:
    // context.presetDialogs null: Qt dialogs owned by the row.
    explicit PresetHeader(const InspectorContext &context, QWidget *parent = nullptr);
    ~PresetHeader() override;

    PresetMenuModel model() const { return m_model; }
    PresetMenuButton *menuButton() const { return m_menuButton; }
    // The menu as currently built.
    QMenu *menu() const;
    PresetAddButton *addButton() const { return m_addButton; }

    // The add button's action.
    void savePreset();
    // "Replace with current settings".
    void replacePreset(const VelmoraxCloudPreset &preset);
    // "Apply".
    void applyPreset(const VelmoraxCloudPreset &preset);
    // "Set as default" / "Default preset" (a preset), "Clear default preset" (none).
    void setDefaultPreset(const std::optional<VelmoraxCloudPreset> &preset);

    // A menu text from data: '&' is no mnemonic there.
    static QString menuText(const QString &text);

private:
    void rebuild();
    QMenu *buildMenu(const PresetMenuModel &model);
    void trigger(const PresetMenuModel::Item &item, const std::optional<VelmoraxCloudPreset> &preset);

    InspectorContext m_context;
    std::unique_ptr<PresetDialogs> m_ownDialogs;
    PresetDialogs *m_dialogs;
    PresetMenuModel m_model;
    PresetMenuButton *m_menuButton;
    PresetAddButton *m_addButton;
    QPointer<QMenu> m_menu;
};
