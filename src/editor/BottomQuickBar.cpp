/*
 * Builds the bar under the editor: a zoom button whose menu stores the chosen option in settings,
 * and four quick buttons that call the capture store. The widget keeps no zoom of its own. refresh
 * reads the zoom back from settings, sets the button text and marks the matching menu item with a
 * checkmark. It runs at construction and on every valueChanged for the zoom key, so a zoom changed
 * elsewhere shows here too.
 */
#include "editor/BottomQuickBar.h"

#include "canvas/PanelDecoration.h"
#include "canvas/SymbolIcon.h"
#include "capture/CaptureStore.h"
#include "editor/SymbolButton.h"
#include "editor/WorkspaceGeometry.h"
#include "model/EditorState.h"
#include "platform/SettingsStore.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

QStringList BottomQuickBar::zoomOptions()
{
    // refresh matches these by exact text, so a stored zoom outside this list is still shown on
    // the button but checks no item.
    return {QStringLiteral("50%"), QStringLiteral("79%"), QStringLiteral("100%"), QStringLiteral("Fit")};
}

QString BottomQuickBar::cloudStatus()
{
    return QStringLiteral("Cloud-style sharing is stubbed for local-first export.");
}

BottomQuickBar::BottomQuickBar(EditorState *state, CaptureStore *store, SettingsStore *settings, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_store(store)
    , m_settings(settings)
    , m_zoom(new QToolButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);

    QFont font = m_zoom->font();
    font.setPixelSize(15);
    font.setBold(true);
    m_zoom->setFont(font);
    m_zoom->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Reversing the direction puts the icon after the text, not before it.
    m_zoom->setLayoutDirection(Qt::RightToLeft); // the chevron after the text
    m_zoom->setIcon(SymbolIcon::icon(QStringLiteral("chevron.down"), QColor(Qt::white)));
    m_zoom->setIconSize(QSize(12, 12));
    m_zoom->setPopupMode(QToolButton::InstantPopup);
    m_zoom->setCursor(Qt::PointingHandCursor);
    m_zoom->setStyleSheet(QStringLiteral("QToolButton { color: white; background: transparent; border: none;"
                                         " padding: 11px 18px; }"
                                         "QToolButton::menu-indicator { image: none; width: 0; }"));
    auto *menu = new QMenu(m_zoom);
    for (const QString &option : zoomOptions()) {
        QAction *item = menu->addAction(option);
        connect(item, &QAction::triggered, this,
                [this, option] { m_settings->setValue(WorkspaceGeometry::zoomKey(), option); });
    }
    m_zoom->setMenu(menu);
    glassPanel(m_zoom, 20, true);
    row->addWidget(m_zoom);
    row->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(quick(QStringLiteral("square.and.arrow.up"), [this] { m_store->copyCurrentImage(m_state); }));
    buttons->addWidget(quick(QStringLiteral("pin.fill"), [this] { m_store->pinCurrentImage(m_state); }));
    buttons->addWidget(quick(QStringLiteral("doc.on.doc.fill"), [this] { m_store->copyCurrentImage(m_state); }));
    // This button only posts a status sentence.
    buttons->addWidget(quick(QStringLiteral("icloud.and.arrow.up.fill"), [this] { m_store->setStatus(cloudStatus()); }));
    row->addLayout(buttons);

    connect(settings, &SettingsStore::valueChanged, this, [this](const QString &key) {
        if (key == WorkspaceGeometry::zoomKey())
            refresh();
    });
    refresh();
}

SymbolButton *BottomQuickBar::quick(const QString &symbol, std::function<void()> action)
{
    // Each button is parented to the bar and also kept in m_quick.
    auto *button = new SymbolButton(symbol, 16, QSize(42, 34), this);
    glassPanel(button, 18, true);
    connect(button, &QAbstractButton::clicked, this, std::move(action));
    m_quick.append(button);
    return button;
}

QString BottomQuickBar::canvasZoom() const
{
    // Falls back to the default zoom when none is stored.
    return m_settings->stringValue(WorkspaceGeometry::zoomKey(), WorkspaceGeometry::defaultZoom());
}

QList<QAction *> BottomQuickBar::zoomItems() const
{
    return m_zoom->menu()->actions();
}

QString BottomQuickBar::markSymbol(const QAction *item)
{
    // Reads the property refresh sets: "checkmark" on the current item, an empty string on the
    // others.
    return item->property("symbol").toString();
}

void BottomQuickBar::refresh()
{
    const QString zoom = canvasZoom();
    // Shown as stored; a stored "&" is no mnemonic.
    m_zoom->setText(QString(zoom).replace(QLatin1Char('&'), QLatin1String("&&")));
    for (QAction *item : zoomItems()) {
        const bool current = item->text() == zoom;
        item->setProperty("symbol", current ? QStringLiteral("checkmark") : QString());
        item->setIcon(current ? SymbolIcon::icon(QStringLiteral("checkmark"), QColor(Qt::white)) : QIcon());
        // Non-current items get no icon and do not show one.
        item->setIconVisibleInMenu(current);
    }
}

void BottomQuickBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.18f));
    // Plus mode adds the faint white to the dark fill, giving a one-pixel lighter top edge.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.fillRect(QRectF(0, 0, width(), 1), QColor::fromRgbF(1, 1, 1, 0.07f));
}
