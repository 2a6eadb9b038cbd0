/*
 * Builds the Shortcuts pane: a header whose title line also carries a modifier legend, a glass
 * panel of one ShortcutRow per target, and a footer with Reset and a wrapping status label.
 * showState rebuilds every row's State from ShortcutSettings and VelmoraxBackend and runs on each
 * change signal either of them sends. Recording is held in m_recordingTarget and changed only
 * through setRecordingTarget, which installs or removes the key monitor and the hot-key diversion
 * to match. Key-downs reach record(), which writes to the store or sets its notice; the store's
 * changed signal then repaints the rows.
 */
#include "settings/ShortcutSettingsView.h"

#include "account/VelmoraxBackend.h"
#include "canvas/PanelDecoration.h"
#include "platform/KeyCodes.h"
#include "settings/SettingsButton.h"
#include "settings/SettingsLook.h"
#include "settings/ShortcutRow.h"
#include "shortcuts/CaptureShortcut.h"
#include "shortcuts/HotKeyDiversion.h"
#include "shortcuts/ShortcutSettings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace SettingsLook;

ShortcutSettingsView::ShortcutSettingsView(ShortcutSettings *shortcuts, VelmoraxBackend *backend, KeyMonitor *keys,
                                           HotKeyDiversion *diversion, QWidget *parent)
    : QWidget(parent), m_shortcuts(shortcuts), m_backend(backend), m_keys(keys), m_diversion(diversion)
{
    setFixedSize(700, 594);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(panePadding, panePadding, panePadding, panePadding);
    column->setSpacing(paneSpacing);
    QWidget *head = header(QStringLiteral("Shortcuts"), 30,
                           QStringLiteral("Choose the keys Velmorax uses for screenshots."));
    // The rows show modifiers as symbols; this says which key each one is
    // here (CaptureShortcut: control, option, shift, command are Ctrl, Alt,
    // Shift and Super). It stands at the end of the title's line, where it
    // takes no height from the rows.
    QLabel *legend = label(modifierLegend(), 12, QFont::Medium, white(0.55));
    legend->setObjectName(QStringLiteral("modifierLegend"));
    auto *headColumn = static_cast<QVBoxLayout *>(head->layout());
    auto *titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(0, 0, 0, 0);
    // The header's first layout item is its title; it is moved into a horizontal line so the
    // legend can sit at that line's right end.
    if (QLayoutItem *title = headColumn->takeAt(0)) {
        titleLine->addWidget(title->widget());
        delete title;
    }
    titleLine->addStretch(1);
    titleLine->addWidget(legend, 0, Qt::AlignRight | Qt::AlignVCenter);
    headColumn->insertLayout(0, titleLine);
    column->addWidget(head);

    auto *panel = new QWidget;
    auto *rows = new QVBoxLayout(panel);
    rows->setContentsMargins(10, 10, 10, 10);
    rows->setSpacing(0);
    const QList<ScreenshotShortcutTarget> &targets = allScreenshotShortcutTargets();
    for (ScreenshotShortcutTarget target : targets) {
        auto *row = new ShortcutRow(target);
        m_rows.append(row);
        rows->addWidget(row);
        connect(row, &ShortcutRow::recordClicked, this, [this, target] { setRecordingTarget(target); });
        connect(row, &ShortcutRow::presetChosen, this,
                [this, target](const std::optional<VelmoraxCloudPreset> &preset) { choosePreset(target, preset); });
        // Rows are separated by dividers, with none after the last one.
        if (target == targets.last())
            break;
        // Starts under the titles: row padding 10 + tile 38 + spacing 14.
        auto *divider = new QFrame;
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("QFrame { background: rgba(255, 255, 255, 18); }"));
        auto *indent = new QHBoxLayout;
        // 62 = row padding 10 + tile 38 + spacing 14, so the divider begins under the titles.
        indent->setContentsMargins(62, 0, 0, 0);
        indent->addWidget(divider);
        rows->addLayout(indent);
    }
    glassPanel(panel, cardRadius);
    column->addWidget(panel);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(12);
    m_reset = new SettingsButton(QStringLiteral("Reset"), QString(), 9);
    footer->addWidget(m_reset);
    // A status longer than the row goes on over further lines, never cut.
    m_status = label(QString(), 12, QFont::DemiBold, white(0.58), true);
    m_status->setObjectName(QStringLiteral("status"));
    footer->addWidget(m_status, 1);
    // Keeps "Reset" at the leading edge while there is no status.
    footer->addStretch(0);
    column->addLayout(footer);
    column->addStretch(1);

    // The connection's context is the store, so it ends if the store is destroyed first.
    connect(m_reset, &SettingsButton::clicked, m_shortcuts, [shortcuts] { shortcuts->resetDefaults(); });
    connect(m_shortcuts, &ShortcutSettings::changed, this, &ShortcutSettingsView::showState);
    // Any of the backend's preset, session or status changes can alter the picker's state or the
    // status line, so each one triggers a full repaint.
    for (auto signal : {&VelmoraxBackend::presetsChanged, &VelmoraxBackend::shortcutPresetIDsChanged,
                        &VelmoraxBackend::sessionChanged, &VelmoraxBackend::statusChanged})
        connect(m_backend, signal, this, &ShortcutSettingsView::showState);
    showState();
}

QString ShortcutSettingsView::modifierLegend()
{
    return QStringLiteral("Keys: \u2303 Ctrl, \u2325 Alt, \u21E7 Shift, \u2318 Super (the Windows key).");
}

ShortcutSettingsView::~ShortcutSettingsView()
{
    // Recording must not outlive the pane: the monitor's callback and the diversion both refer to
    // this object.
    removeEventMonitor();
}

ShortcutRow *ShortcutSettingsView::row(ScreenshotShortcutTarget target) const
{
    for (ShortcutRow *row : m_rows) {
        if (row->target() == target)
            return row;
    }
    return nullptr;
}

QString ShortcutSettingsView::statusText() const
{
    return m_shortcuts->notice().isEmpty() ? m_backend->status() : m_shortcuts->notice();
}

void ShortcutSettingsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPaneBackground(painter, rect());
}

void ShortcutSettingsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Leaving the pane ends recording: a row must not come back in the
    // recording look with nothing listening.
    if (!event->spontaneous())
        setRecordingTarget(std::nullopt);
}

void ShortcutSettingsView::setRecordingTarget(std::optional<ScreenshotShortcutTarget> target)
{
    // Choosing the target that is already recording changes nothing, so its own button does not
    // restart recording.
    if (m_recordingTarget == target)
        return;
    m_recordingTarget = target;
    updateEventMonitor(target);
    showState();
}

void ShortcutSettingsView::updateEventMonitor(std::optional<ScreenshotShortcutTarget> target)
{
    // The old monitor is always removed first, so at most one monitor and one diversion are
    // active.
    removeEventMonitor();
    if (!target)
        return;
    const ScreenshotShortcutTarget bound = *target;
    m_eventMonitor = m_keys->install([this, bound](const KeyDown &key) { return handleKeyDown(bound, key); });
    if (m_diversion) {
        m_diversion->divert([this, bound](const CaptureShortcut &pressed) {
            // The diversion may still report a key after recording has moved or ended; only the
            // target that is still recording is recorded.
            if (m_recordingTarget == bound)
                record(bound, pressed);
        });
    }
}

void ShortcutSettingsView::removeEventMonitor()
{
    if (!m_eventMonitor)
        return;
    m_keys->remove(*m_eventMonitor);
    m_eventMonitor.reset();
    if (m_diversion)
        m_diversion->stop();
}

bool ShortcutSettingsView::handleKeyDown(ScreenshotShortcutTarget target, const KeyDown &key)
{
    // Escape is compared by key code alone, so any modifiers with it still cancel.
    if (key.keyCode == KeyCodes::vkEscape) {
        setRecordingTarget(std::nullopt);
        return true;
    }
    // The shortcut stays empty when the key carries neither an event nor a key code, or when the
    // conversion yields none.
    std::optional<CaptureShortcut> shortcut;
    if (key.event)
        shortcut = CaptureShortcut::from(*key.event);
    else if (key.keyCode)
        shortcut = CaptureShortcut::fromKeyPress(*key.keyCode, key.modifiers);
    // An empty shortcut only sets the notice, so recording goes on for the next key.
    record(target, shortcut);
    // Consumed either way: while recording no key reaches anything else.
    return true;
}

void ShortcutSettingsView::record(ScreenshotShortcutTarget target, const std::optional<CaptureShortcut> &shortcut)
{
    if (!shortcut) {
        m_shortcuts->setNotice(modifierNotice);
        return;
    }
    // Recording ends whether the store accepts or refuses the shortcut.
    m_shortcuts->setShortcut(*shortcut, target);
    setRecordingTarget(std::nullopt);
}

void ShortcutSettingsView::choosePreset(ScreenshotShortcutTarget target,
                                        const std::optional<VelmoraxCloudPreset> &preset)
{
    // The callback may run after this pane or its services are gone, so it does not capture this
    // and checks both guarded pointers first.
    QPointer<ShortcutSettings> shortcuts(m_shortcuts);
    QPointer<VelmoraxBackend> backend(m_backend);
    m_backend->setShortcutPreset(preset, target, m_shortcuts->snapshot(), [shortcuts, backend] {
        if (shortcuts && backend)
            shortcuts->setNotice(backend->status());
    });
}

void ShortcutSettingsView::showState()
{
    // The picker is enabled only when the account is signed in and has at least one preset.
    const bool pickerEnabled = m_backend->isSignedIn() && !m_backend->presets().isEmpty();
    for (ShortcutRow *row : std::as_const(m_rows)) {
        const ScreenshotShortcutTarget target = row->target();
        ShortcutRow::State state;
        state.shortcut = m_shortcuts->shortcut(target);
        state.isRecording = m_recordingTarget == target;
        state.presets = m_backend->presets();
        state.selectedPresetID = m_backend->shortcutPresetIDs().presetID(target);
        // Non-capture targets keep presetTitle empty.
        if (captureMode(target))
            state.presetTitle = m_backend->presetLabel(target);
        state.isPresetPickerEnabled = pickerEnabled;
        row->setState(state);
    }
    const QString status = statusText();
    m_status->setText(status);
    // An empty status hides the label, so the footer shows only Reset.
    m_status->setVisible(!status.isEmpty());
}
