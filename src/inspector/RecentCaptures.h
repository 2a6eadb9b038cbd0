#pragma once

#include <QWidget>

#include "inspector/InspectorContext.h"

// The capture history list at the foot of the inspector.
class RecentCaptures : public QWidget
{
    Q_OBJECT

public:
    explicit RecentCaptures(const InspectorContext &context, QWidget *parent = nullptr)
        : QWidget(parent), m_context(context)
    {
    }

private:
    InspectorContext m_context;
};
