#include "inspector/AnnotationControls.h"

#include "canvas/ChromeLook.h"
#include "canvas/ElidedLabel.h"
#include "canvas/SectionTitle.h"
#include "inspector/FitsWidthRow.h"
#include "inspector/RowOrColumn.h"
#include "model/EditorState.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AnnotationControls::AnnotationControls(const InspectorContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_toolLabel(new ElidedLabel)
    , m_undo(new QPushButton(QStringLiteral("Undo")))
    , m_clear(new QPushButton(QStringLiteral("Clear")))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SectionTitle(QStringLiteral("Annotation")));

    QFont body = font();
    body.setPixelSize(13);
    body.setWeight(QFont::Medium);

    auto *toolRow = new QHBoxLayout;
    // In a narrow column both texts end in an ellipsis rather than being cut,
    // and where not even their first letters fit side by side, the tool's
    // name goes under the caption.
    auto *caption = new ElidedLabel(QStringLiteral("Tool"));
    caption->setFont(body);
    QPalette captionPalette = caption->palette();
    captionPalette.setColor(QPalette::WindowText, ChromeLook::white(0.52));
    caption->setPalette(captionPalette);
    QFont semibold = body;
    semibold.setWeight(QFont::DemiBold);
    m_toolLabel->setFont(semibold);
    m_toolLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    toolRow->addWidget(caption);
    toolRow->addStretch(1);
    toolRow->addWidget(m_toolLabel);
    column->addLayout(toolRow);
    new RowOrColumn(this, toolRow);

    m_undo->setFont(body);
    m_clear->setFont(body);
    // Side by side, or one above the other in a column too narrow for both.
    column->addWidget(new FitsWidthRow(m_undo, m_clear, 10, 6));

    if (EditorState *state = m_context.editorState) {
        connect(state, &EditorState::selectedToolChanged, this, &AnnotationControls::syncTool);
        connect(state, &EditorState::annotationTextChanged, this, &AnnotationControls::syncText);
        connect(m_undo, &QPushButton::clicked, state, &EditorState::undoAnnotation);
        connect(m_clear, &QPushButton::clicked, state, &EditorState::clearAnnotations);
    }
    syncTool();
}

void AnnotationControls::makeTextField()
{
    // Under the tool row, above the buttons.
    constexpr int fieldRow = 2;
    m_textField = new QLineEdit;
    m_textField->setFont(m_undo->font());
    m_textField->setPlaceholderText(QStringLiteral("Text"));
    static_cast<QBoxLayout *>(layout())->insertWidget(fieldRow, m_textField);
    // textEdited comes from typing only, so showing the model never writes it.
    if (EditorState *state = m_context.editorState)
        connect(m_textField, &QLineEdit::textEdited, state, &EditorState::setAnnotationText);
    syncText();
}

void AnnotationControls::syncTool()
{
    const AnnotationTool tool = m_context.editorState ? m_context.editorState->selectedTool() : AnnotationTool::cursor;
    m_toolLabel->setText(rawValue(tool));
    const bool text = tool == AnnotationTool::text;
    if (text && !m_textField)
        makeTextField();
    if (m_textField)
        m_textField->setVisible(text);
}

void AnnotationControls::syncText()
{
    if (!m_textField)
        return;
    const QString text = m_context.editorState ? m_context.editorState->annotationText() : QStringLiteral("Text");
    if (m_textField->text() != text)
        m_textField->setText(text);
}
