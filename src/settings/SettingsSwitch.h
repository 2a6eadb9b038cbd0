#pragma once

#include <QAbstractButton>

// An on/off switch: a capsule with a round knob, green when on. Checkable;
// a click flips it and emits toggled.
class SettingsSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SettingsSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {38, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
