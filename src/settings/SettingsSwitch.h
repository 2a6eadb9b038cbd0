#pragma once

#include <QAbstractButton>

// An on/off switch: a 38 × 22 capsule with a round knob, green when on.
// Checkable; a click, or Space once Tab has reached it, flips it and emits
// toggled. Around the capsule lies the room for its focus ring.
class SettingsSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SettingsSwitch(QWidget *parent = nullptr);

    static constexpr QSize capsuleSize{38, 22};

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
