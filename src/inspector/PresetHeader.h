#pragma once

#include <QWidget>

#include "inspector/InspectorContext.h"

// The preset row at the top of the inspector: the preset menu and the add button.
class PresetHeader : public QWidget
{
    Q_OBJECT

public:
    explicit PresetHeader(const InspectorContext &context, QWidget *parent = nullptr)
        : QWidget(parent), m_context(context)
    {
    }

private:
    InspectorContext m_context;
};
