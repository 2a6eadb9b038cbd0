/*
 * Builds the layout block's controls and ties each to its EditorState property without feedback
 * loops. Sliders go through bind, which pushes the model value in and writes back only on
 * valueMoved. The check box and ratio picker are refreshed by syncAutoBalance and syncRatio under
 * a QSignalBlocker, and they write back only on clicked and activated. Every binding is skipped
 * when the context has no editor state; the controls then show the sync defaults, checked and
 * "Auto".
 */
#include "inspector/LayoutControls.h"

#include "canvas/ChromeLook.h"
#include "canvas/ElidedCheckBox.h"
#include "canvas/ElidedComboBox.h"
#include "inspector/RowOrColumn.h"
#include "canvas/SectionTitle.h"
#include "editor/DoubleSlider.h"
#include "inspector/AlignmentGrid.h"
#include "inspector/FitsWidthRow.h"
#include "model/EditorState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Ties a slider to one double property of the editor state: the model is
// shown (never written back), a user's move writes it.
void bind(DoubleSlider *slider, EditorState *state, double (EditorState::*get)() const,
          void (EditorState::*set)(double), void (EditorState::*changed)())
{
    // With no editor state the slider keeps its own starting value and is tied to nothing.
    if (!state)
        return;
    slider->setValue((state->*get)());
    // The getter is a member pointer captured by value, so this one function serves all four
    // sliders.
    QObject::connect(state, changed, slider, [slider, state, get] { slider->setValue((state->*get)()); });
    QObject::connect(slider, &DoubleSlider::valueMoved, state, [state, set](double value) { (state->*set)(value); });
}

// Called from the member initialisers, so each slider has its range before bind gives it the
// model's value.
DoubleSlider *makeSlider(double minimum, double maximum)
{
    auto *slider = new DoubleSlider;
    slider->setRange(minimum, maximum);
    QPalette palette = slider->palette();
    palette.setColor(QPalette::Highlight, ChromeLook::white(0.75));
    slider->setPalette(palette);
    return slider;
}

} // namespace

const QStringList &LayoutControls::ratios()
{
    // Built once on first call and used both for the picker's items and for syncRatio's lookup, so
    // an entry's index is the same in both: "4:3" is 2.
    static const QStringList list = {QStringLiteral("Auto"), QStringLiteral("16:9"), QStringLiteral("4:3"),
                                     QStringLiteral("1:1"), QStringLiteral("9:16")};
    return list;
}

LayoutControls::LayoutControls(const InspectorContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_padding(makeSlider(0, 180))
    , m_inset(makeSlider(0, 80))
    , m_shadow(makeSlider(0, 120))
    , m_corners(makeSlider(0, 90))
    , m_autoBalance(new ElidedCheckBox(QStringLiteral("Auto-balance")))
    , m_ratio(new ElidedComboBox)
    , m_alignmentGrid(new AlignmentGrid(context.editorState))
{
    // May be null: bind and the block below check it, but AlignmentGrid is handed it as it is.
    EditorState *state = m_context.editorState;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    column->addWidget(slider(QStringLiteral("Padding"), m_padding));

    QFont checkFont = m_autoBalance->font();
    checkFont.setPixelSize(13);
    checkFont.setWeight(QFont::DemiBold);
    m_autoBalance->setFont(checkFont);
    auto *insetRow = new QHBoxLayout;
    insetRow->setSpacing(14);
    // Stretch 1 gives the slider the row's spare width while the check box keeps its hinted size.
    insetRow->addWidget(slider(QStringLiteral("Inset"), m_inset), 1, Qt::AlignTop);
    insetRow->addWidget(m_autoBalance, 0, Qt::AlignTop);
    column->addLayout(insetRow);

    auto *shadowRow = new QHBoxLayout;
    shadowRow->setSpacing(14);
    shadowRow->addWidget(slider(QStringLiteral("Shadow"), m_shadow), 1, Qt::AlignVCenter);
    shadowRow->addWidget(slider(QStringLiteral("Corners"), m_corners), 1, Qt::AlignVCenter);
    column->addLayout(shadowRow);
    // In a column too narrow for the pairs, one above the other.
    new RowOrColumn(this, insetRow);
    new RowOrColumn(this, shadowRow);

    m_alignmentControls = new QWidget;
    auto *alignmentColumn = new QVBoxLayout(m_alignmentControls);
    alignmentColumn->setContentsMargins(0, 0, 0, 0);
    alignmentColumn->setSpacing(8);
    alignmentColumn->addWidget(new SectionTitle(QStringLiteral("Alignment")));
    alignmentColumn->addWidget(m_alignmentGrid, 0, Qt::AlignLeft);
    // Fixed across, the alignment box stays at its hinted width and the ratio box beside it takes
    // what is left, up to 142.
    m_alignmentControls->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    m_ratioControls = new QWidget;
    auto *ratioColumn = new QVBoxLayout(m_ratioControls);
    ratioColumn->setContentsMargins(0, 0, 0, 0);
    ratioColumn->setSpacing(8);
    ratioColumn->addWidget(new SectionTitle(QStringLiteral("Ratio")));
    m_ratio->addItems(ratios());
    // Up to 142 points wide, as wide as that where there is room; narrower,
    // the ratio shown ends in an ellipsis.
    m_ratio->setMaximumWidth(142);
    m_ratio->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ratioColumn->addWidget(m_ratio);
    m_ratioControls->setMaximumWidth(142);
    m_ratioControls->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_alignmentAndRatio = new FitsWidthRow(m_alignmentControls, m_ratioControls, 22, 14);
    column->addWidget(m_alignmentAndRatio);

    bind(m_padding, state, &EditorState::padding, &EditorState::setPadding, &EditorState::paddingChanged);
    bind(m_inset, state, &EditorState::inset, &EditorState::setInset, &EditorState::insetChanged);
    bind(m_shadow, state, &EditorState::shadow, &EditorState::setShadow, &EditorState::shadowChanged);
    bind(m_corners, state, &EditorState::cornerRadius, &EditorState::setCornerRadius,
         &EditorState::cornerRadiusChanged);
    if (state) {
        connect(state, &EditorState::autoBalanceChanged, this, &LayoutControls::syncAutoBalance);
        connect(state, &EditorState::ratioChanged, this, &LayoutControls::syncRatio);
        // clicked and activated come from the user only.
        connect(m_autoBalance, &QCheckBox::clicked, state, &EditorState::setAutoBalance);
        connect(m_ratio, &QComboBox::activated, state, [this, state](int index) {
            // An index below zero would make itemText return an empty string, which would then be
            // written as the ratio.
            if (index >= 0)
                state->setRatio(m_ratio->itemText(index));
        });
    }
    // Runs once after the wiring, so the controls start out showing the model, or the defaults
    // when there is no state.
    syncAutoBalance();
    syncRatio();
}

QWidget *LayoutControls::slider(const QString &title, DoubleSlider *control)
{
    auto *box = new QWidget;
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(new SectionTitle(title));
    stack->addWidget(control);
    // The slider itself carries no text, so it takes its box's title as its accessible name.
    control->setAccessibleName(title);
    return box;
}

void LayoutControls::syncAutoBalance()
{
    // setChecked emits toggled, never clicked, and the blocker silences toggled too, so nothing
    // reaches the model from here.
    const QSignalBlocker blocker(m_autoBalance);
    m_autoBalance->setChecked(m_context.editorState ? m_context.editorState->autoBalance() : true);
}

void LayoutControls::syncRatio()
{
    // With no state the picker shows "Auto", index 0.
    const QString ratio = m_context.editorState ? m_context.editorState->ratio() : QStringLiteral("Auto");
    const QSignalBlocker blocker(m_ratio);
    // Exact, case-sensitive; any other string selects no entry.
    m_ratio->setCurrentIndex(int(ratios().indexOf(ratio)));
}
