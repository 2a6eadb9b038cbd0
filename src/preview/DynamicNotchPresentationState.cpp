/*
 * Setters for the two presentation flags: each writes its field and emits only on a real change,
 * so writing the current value again sends no signal.
 */
#include "preview/DynamicNotchPresentationState.h"

void DynamicNotchPresentationState::setIsVisible(bool value, DynamicNotchTransition transition)
{
    if (m_isVisible == value)
        return;
    m_isVisible = value;
    emit isVisibleChanged(value, transition);
}

void DynamicNotchPresentationState::setIsExpanded(bool value, DynamicNotchTransition transition)
{
    if (m_isExpanded == value)
        return;
    m_isExpanded = value;
    emit isExpandedChanged(value, transition);
}

void DynamicNotchPresentationState::setFlags(bool isVisible, bool isExpanded, DynamicNotchTransition transition)
{
    // Each setter checks its own flag, so only the flags that differ emit.
    setIsVisible(isVisible, transition);
    setIsExpanded(isExpanded, transition);
}
