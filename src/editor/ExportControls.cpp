#include "editor/ExportControls.h"

#include "canvas/SymbolIcon.h"
#include "capture/CaptureStore.h"
#include "editor/DoubleSlider.h"
#include "model/EditorState.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QWidgetAction>

#include <cmath>
#include <limits>

namespace {

// The accent look of both controls (the platform's filled, large buttons).
const char *accentStyle()
{
    return "QToolButton, QPushButton { background: #0a84ff; color: white; border: none; border-radius: 9px;"
           " padding: 0 14px; min-height: 32px; font-weight: 600; font-size: 13px; }"
           "QToolButton:pressed, QPushButton:pressed { background: #0969d6; }"
           "QToolButton::menu-indicator { image: none; width: 0; }";
}

} // namespace

qint64 ExportControls::truncatedPercent(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is the first double above the range; everything below it truncates safely.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(value));
}

QString ExportControls::exportTooltip(ExportFormat format, double size, double quality)
{
    return QStringLiteral("Export settings: %1, %2% size, %3% quality")
        .arg(rawValue(format))
        .arg(truncatedPercent(size))
        .arg(truncatedPercent(quality));
}

ExportControls::ExportControls(EditorState *state, CaptureStore *store, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_store(store)
    , m_export(new QToolButton(this))
    , m_save(new ElidedPushButton(this))
    , m_menu(new QMenu(this))
    , m_typeMenu(new QMenu(QStringLiteral("Type"), m_menu))
    , m_typeGroup(new QActionGroup(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // On the two buttons alone: set on this widget, the sheet would also
    // style the menu and its slider rows, which it has no rule for, and every
    // one of them would be measured and polished through it.
    const QString accent = QString::fromLatin1(accentStyle());
    m_export->setStyleSheet(accent);
    m_save->setStyleSheet(accent);

    m_export->setText(QStringLiteral("Export"));
    m_export->setIcon(SymbolIcon::icon(QStringLiteral("square.and.arrow.down"), QColor(Qt::white)));
    m_export->setIconSize(QSize(16, 16));
    m_export->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_export->setPopupMode(QToolButton::InstantPopup);
    m_export->setMenu(m_menu);
    m_export->setCursor(Qt::PointingHandCursor);

    m_save->setHelp(QStringLiteral("Save screenshot"));
    // The file types' short names show whole at any width; only a longer
    // name is cut short, so the button's least width is the same whichever
    // format is chosen.
    QStringList shortNames;
    for (const ExportFormat format : allCases<ExportFormat>()) {
        if (rawValue(format).size() <= 4)
            shortNames << rawValue(format);
    }
    m_save->setWholeTexts(shortNames);

    m_save->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_save->setCursor(Qt::PointingHandCursor);
    connect(m_save, &QPushButton::clicked, this,
            [this] { m_store->saveCurrentImage(m_state->exportFormat(), m_state, {}); });
    row->addWidget(m_export);
    row->addWidget(m_save);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    // 1. The "Type" picker.
    m_typeGroup->setExclusive(true);
    for (const ExportFormat format : allCases<ExportFormat>()) {
        QAction *entry = m_typeMenu->addAction(rawValue(format));
        entry->setCheckable(true);
        entry->setData(int(format));
        m_typeGroup->addAction(entry);
        connect(entry, &QAction::triggered, this, [this, format] { m_state->setExportFormat(format); });
    }
    m_menu->addMenu(m_typeMenu);
    // 2.-4. Divider and the two sliders, not for MP4.
    m_sizeDivider = m_menu->addSeparator();
    m_sizeAction = sliderAction(QStringLiteral("Size"), 25, 200, &m_sizeSlider);
    m_qualityAction = sliderAction(QStringLiteral("Quality"), 40, 100, &m_qualitySlider);
    connect(m_sizeSlider, &DoubleSlider::valueMoved, state, &EditorState::setExportSize);
    connect(m_qualitySlider, &DoubleSlider::valueMoved, state, &EditorState::setExportQuality);
    // 5.-6. Divider and one button per format.
    m_formatDivider = m_menu->addSeparator();
    for (const ExportFormat format : allCases<ExportFormat>()) {
        QAction *button = m_menu->addAction(rawValue(format));
        connect(button, &QAction::triggered, this, [this, format] { m_state->setExportFormat(format); });
        m_formatActions.append(button);
    }

    connect(state, &EditorState::exportFormatChanged, this, &ExportControls::refresh);
    connect(state, &EditorState::exportSizeChanged, this, &ExportControls::refresh);
    connect(state, &EditorState::exportQualityChanged, this, &ExportControls::refresh);
    refresh();
}

int ExportControls::steadyLeastWidth() const
{
    return minimumSizeHint().width() - m_save->minimumSizeHint().width() + m_save->steadyLeastWidth();
}

QAction *ExportControls::sliderAction(const QString &title, double minimum, double maximum, DoubleSlider **slider)
{
    auto *holder = new QWidget(m_menu);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(8);
    auto *label = new QLabel(title, holder);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(52);
    auto *low = new QLabel(QString::number(minimum), holder);
    auto *high = new QLabel(QString::number(maximum), holder);
    *slider = new DoubleSlider(holder);
    (*slider)->setRange(minimum, maximum);
    (*slider)->setMinimumWidth(160);
    row->addWidget(label);
    row->addWidget(low);
    row->addWidget(*slider, 1);
    row->addWidget(high);
    auto *action = new QWidgetAction(m_menu);
    action->setText(title);
    action->setDefaultWidget(holder);
    m_menu->addAction(action);
    return action;
}

void ExportControls::refresh()
{
    const ExportFormat format = m_state->exportFormat();
    m_save->setText(rawValue(format));
    m_export->setToolTip(exportTooltip(format, m_state->exportSize(), m_state->exportQuality()));
    for (QAction *entry : m_typeGroup->actions())
        entry->setChecked(entry->data().toInt() == int(format));
    const bool stills = format != ExportFormat::mp4;
    // Hidden rows of a menu can keep their place (widget rows especially):
    // the three leave the menu for MP4 and come back before the format buttons.
    const QList<QAction *> stillRows{m_sizeDivider, m_sizeAction, m_qualityAction};
    const bool inMenu = m_menu->actions().contains(m_sizeAction);
    if (stills && !inMenu)
        m_menu->insertActions(m_formatDivider, stillRows);
    if (!stills && inMenu) {
        for (QAction *row : stillRows)
            m_menu->removeAction(row);
    }
    for (QAction *row : stillRows)
        row->setVisible(stills);
    m_sizeSlider->setValue(m_state->exportSize());
    m_qualitySlider->setValue(m_state->exportQuality());
}
