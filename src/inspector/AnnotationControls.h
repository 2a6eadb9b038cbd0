#pragma once

#include <QWidget>

#include "inspector/InspectorContext.h"

// The annotation section of the inspector.
class AnnotationControls : public QWidget
{
    Q_OBJECT

public:
    explicit AnnotationControls(const InspectorContext &context, QWidget *parent = nullptr)
        : QWidget(parent), m_context(context)
    {
    }

private:
    InspectorContext m_context;
};
