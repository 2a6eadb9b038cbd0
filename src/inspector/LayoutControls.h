#pragma once

#include <QWidget>

#include "inspector/InspectorContext.h"

// The layout sliders, the alignment grid and the ratio picker.
class LayoutControls : public QWidget
{
    Q_OBJECT

public:
    explicit LayoutControls(const InspectorContext &context, QWidget *parent = nullptr)
        : QWidget(parent), m_context(context)
    {
    }

private:
    InspectorContext m_context;
};
