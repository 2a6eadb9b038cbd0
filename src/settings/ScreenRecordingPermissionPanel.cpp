/*
 * Builds the permission panel as a vertical stack. From the top: a header with status symbol,
 * title, status sentence and (in onboarding) a note; a green ready row; a full-width primary
 * button; a link button; and a checking row with a spinner. Each button forwards to one store
 * operation. sync() rereads the store; it runs on every changed signal and once at the end of
 * construction, so the parts mirror the store. Readiness chooses between the ready row and the two
 * buttons, while the checking row follows isChecking on its own.
 */
#include "settings/ScreenRecordingPermissionPanel.h"

#include "canvas/PanelDecoration.h"
#include "canvas/SymbolIcon.h"
#include "model/ColorHex.h"
#include "settings/ScreenRecordingPermissionStore.h"
#include "settings/SettingsLook.h"
#include "settings/SmallProgressIndicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The ready row's icon and label share this green at 0.9 alpha.
QColor readyGreen()
{
    QColor color = StandardColor::green();
    color.setAlphaF(0.9f);
    return color;
}

} // namespace

ScreenRecordingPermissionPanel::ScreenRecordingPermissionPanel(Context context, ScreenRecordingPermissionStore *store,
                                                               QWidget *parent)
    : QWidget(parent), m_context(context), m_store(store)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(18);

    // The status header.
    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    header->setAlignment(Qt::AlignTop);
    m_symbol = new QLabel;
    m_symbol->setFixedWidth(28);
    m_symbol->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    header->addWidget(m_symbol, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_title = SettingsLook::label(QString(), 20, QFont::Bold, SettingsLook::white(1));
    m_status = SettingsLook::label(QString(), 13, QFont::Medium, SettingsLook::white(0.58));
    m_status->setWordWrap(true);
    // The Minimum vertical policy lets the wrapped status take its full height instead of being
    // squeezed to one line.
    m_status->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    texts->addWidget(m_title);
    texts->addWidget(m_status);
    // m_note exists only in the onboarding context; sync() checks it for null before use.
    if (m_context == Context::onboarding) {
        m_note = SettingsLook::label(QString(), 12, QFont::Medium, SettingsLook::white(0.58));
        m_note->setWordWrap(true);
        texts->addWidget(m_note);
    }
    header->addLayout(texts, 1);
    stack->addLayout(header);

    // The ready label: not a button.
    m_ready = new QWidget;
    {
        auto *readyRow = new QHBoxLayout(m_ready);
        readyRow->setContentsMargins(0, 0, 0, 0);
        readyRow->setSpacing(6);
        auto *icon = new QLabel;
        icon->setPixmap(SymbolIcon::pixmap(QStringLiteral("checkmark.circle.fill"), 14, readyGreen(),
                                           devicePixelRatioF()));
        icon->setProperty("symbolName", QStringLiteral("checkmark.circle.fill"));
        readyRow->addWidget(icon);
        readyRow->addWidget(
            SettingsLook::label(QStringLiteral("Screen Recording is ready"), 14, QFont::DemiBold, readyGreen()));
        readyRow->addStretch(1);
    }
    stack->addWidget(m_ready);

    // The primary button spans the panel; its label is centred.
    m_primary = new QPushButton;
    m_primary->setFlat(true);
    // TabFocus lets the keyboard reach the button with Tab, while a mouse click does not move
    // focus to it.
    m_primary->setFocusPolicy(Qt::TabFocus);
    m_primary->setProperty("drawsFocusRing", true);
    m_primary->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_primary->setFont(SettingsLook::font(13, QFont::Normal));
    m_primary->setIconSize(QSize(15, 15));
    // The ring's transparent border takes 2 points of the padding.
    m_primary->setStyleSheet(QStringLiteral(
        "QPushButton { %1 border-radius: 16px; background: transparent; color: white;"
        " padding: 10px 13px 10px 13px; }"
        "QPushButton:disabled { color: rgba(255,255,255,110); }").arg(SettingsLook::focusRingBorder())
        + SettingsLook::focusRingRule(QStringLiteral("QPushButton")));
    glassPanel(m_primary, 16, true);
    // The action is chosen at click time from m_primaryRelaunches, which sync() refreshes from the
    // store only while access is not ready.
    connect(m_primary, &QPushButton::clicked, this, [this] {
        if (m_primaryRelaunches)
            m_store->relaunchVelmorax();
        else
            m_store->startPermissionFlow();
    });
    stack->addWidget(m_primary);

    m_link = new QPushButton(QStringLiteral("Open Screen Recording settings"));
    m_link->setFlat(true);
    m_link->setCursor(Qt::PointingHandCursor);
    m_link->setFont(SettingsLook::font(12, QFont::DemiBold));
    m_link->setFocusPolicy(Qt::TabFocus);
    m_link->setProperty("drawsFocusRing", true);
    m_link->setStyleSheet(QStringLiteral(
        "QPushButton { %1 border-radius: 6px; background: transparent; color: rgba(255,255,255,133);"
        " padding: 0px 2px; text-align: left; }").arg(SettingsLook::focusRingBorder())
        + SettingsLook::focusRingRule(QStringLiteral("QPushButton")));
    // The link presents the guide directly, without requesting access first.
    connect(m_link, &QPushButton::clicked, this, [this] { m_store->openSystemSettings(); });
    stack->addWidget(m_link, 0, Qt::AlignLeft);

    m_checking = new QWidget;
    {
        auto *row = new QHBoxLayout(m_checking);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        m_spinner = new SmallProgressIndicator;
        QPalette spinnerPalette = m_spinner->palette();
        spinnerPalette.setColor(QPalette::WindowText, SettingsLook::white(1));
        m_spinner->setPalette(spinnerPalette);
        row->addWidget(m_spinner, 0, Qt::AlignVCenter);
        row->addWidget(SettingsLook::label(QStringLiteral("Checking Screen Recording access\u2026"), 12,
                                           QFont::Medium, SettingsLook::white(0.5)),
                       0, Qt::AlignVCenter);
        row->addStretch(1);
    }
    stack->addWidget(m_checking);

    // Connected before the first sync(), so no store change after construction is missed.
    connect(m_store, &ScreenRecordingPermissionStore::changed, this, &ScreenRecordingPermissionPanel::sync);
    sync();
}

void ScreenRecordingPermissionPanel::sync()
{
    const QString symbol = m_store->statusSymbol();
    m_symbol->setPixmap(SymbolIcon::pixmap(symbol, 22, m_store->statusTint(), devicePixelRatioF()));
    m_symbol->setProperty("symbolName", symbol);
    // Onboarding keeps a fixed title; the settings context shows the store's title.
    m_title->setText(m_context == Context::onboarding ? QStringLiteral("Screen Recording") : m_store->statusTitle());
    m_status->setText(m_store->status());
    if (m_note) {
        // The note text is filled for any channel but shown only for the local test build.
        const bool local = m_store->buildChannel() == VelmoraxBuildChannel::localTest;
        m_note->setText(BuildChannel::explanation(m_store->buildChannel()));
        m_note->setVisible(local);
    }

    const bool ready = m_store->isReady();
    m_ready->setVisible(ready);
    m_primary->setVisible(!ready);
    m_link->setVisible(!ready);
    // Text, icon and action of the primary button are updated only while it is shown; while ready
    // they keep their last values.
    if (!ready) {
        m_primaryRelaunches = m_store->needsRelaunch();
        const QString primarySymbol = m_primaryRelaunches ? QStringLiteral("arrow.clockwise")
                                                          : QStringLiteral("rectangle.dashed.badge.record");
        m_primary->setText(m_primaryRelaunches ? QStringLiteral("Restart Velmorax")
                                               : QStringLiteral("Allow Screen Recording"));
        m_primary->setIcon(SymbolIcon::icon(primarySymbol, SettingsLook::white(1)));
        m_primary->setProperty("symbolName", primarySymbol);
        // Restarting stays possible during a probe, while requesting access waits for it. With
        // needsRelaunch false and a probe running, the button is disabled.
        m_primary->setEnabled(m_primaryRelaunches || !m_store->isChecking());
    }
    // Independent of readiness, so the checking row can show under the ready row during a refresh.
    m_checking->setVisible(m_store->isChecking());
}
