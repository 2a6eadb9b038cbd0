#pragma once

#include <QObject>

// How a flag change of a notch panel is to be shown.
enum class DynamicNotchTransition {
    immediate, // no animation
    open,      // DynamicNotchAnimation::open()
    close,     // DynamicNotchAnimation::close()
};

// The two flags a notch controller drives and its view observes: isVisible
// (false: the view is fully transparent) and isExpanded (false: the thin pill;
// true: the full body with shoulders). Both false at creation.
//
// Use: each notch-capable controller makes exactly one, keeps it for life,
// hands it to its root view and is the only writer. It sets both flags
// together: setFlags(false, false, immediate) while placing the panel,
// setFlags(true, true, open) on the next turn, setFlags(false, false, close)
// when closing. Each flag's signal carries the transition to animate with and
// fires only when the flag changes, isVisible's before isExpanded's when
// opening (the order the flags are written in).
class DynamicNotchPresentationState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY isVisibleChanged)
    Q_PROPERTY(bool isExpanded READ isExpanded NOTIFY isExpandedChanged)

public:
    using QObject::QObject;

    bool isVisible() const { return m_isVisible; }
    bool isExpanded() const { return m_isExpanded; }

    void setIsVisible(bool value, DynamicNotchTransition transition = DynamicNotchTransition::immediate);
    void setIsExpanded(bool value, DynamicNotchTransition transition = DynamicNotchTransition::immediate);
    // isVisible, then isExpanded.
    void setFlags(bool isVisible, bool isExpanded, DynamicNotchTransition transition);

signals:
    void isVisibleChanged(bool isVisible, DynamicNotchTransition transition);
    void isExpandedChanged(bool isExpanded, DynamicNotchTransition transition);

private:
    bool m_isVisible = false;
    bool m_isExpanded = false;
};
