#pragma once

#include <QString>

// A closed range of doubles: both bounds inclusive.
struct ClosedDoubleRange
{
    double lowerBound = 0;
    double upperBound = 0;
};

// Title, range and help text of a tool's strength slider.
struct ToolSliderConfiguration
{
    QString title;
    ClosedDoubleRange range;
    QString help;
};
