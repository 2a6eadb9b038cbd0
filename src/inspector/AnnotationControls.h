#pragma once

#include <QFont>
#include <QWidget>

#include "canvas/ElidedLabel.h"
#include "inspector/InspectorContext.h"

class QLineEdit;
class QPushButton;

// The "Annotation" section: the selected tool's label ("Tool" on the left,
// the label on the right), the text of the next text annotation (a field
// shown only while the text tool is selected, made when it is first chosen)
// and "Undo" and "Clear" (one above the other in a column too narrow for
// both side by side).
class AnnotationControls : public QWidget
{
    Q_OBJECT

public:
    explicit AnnotationControls(const InspectorContext &context, QWidget *parent = nullptr);

    ElidedLabel *toolLabel() const { return m_toolLabel; }
    // Null until the text tool is first chosen.
    QLineEdit *textField() const { return m_textField; }
    QPushButton *undoButton() const { return m_undo; }
    QPushButton *clearButton() const { return m_clear; }

private:
    void syncTool();
    void syncText();
    void makeTextField();

    InspectorContext m_context;
    ElidedLabel *m_toolLabel;
    QLineEdit *m_textField = nullptr;
    QPushButton *m_undo;
    QPushButton *m_clear;
};
