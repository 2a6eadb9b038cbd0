#pragma once

#include "inspector/InspectorContext.h"
#include "model/DeviceFrameStyle.h"

#include <QList>
#include <QWidget>

class ChoiceGridKeys;
class SectionTitle;
class StyledButton;

// The "Device frame" section: one icon button per frame style on one glass
// card; the button of the selected style is highlighted. A click selects
// that style and changes nothing else. The buttons are one Tab stop, the
// arrow keys moving inside it (ChoiceGridKeys).
class DeviceFramePicker : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceFramePicker(const InspectorContext &context, QWidget *parent = nullptr);

    SectionTitle *header() const { return m_header; }
    QWidget *card() const { return m_card; }
    const QList<StyledButton *> &buttons() const { return m_buttons; }
    const QList<DeviceFrameStyle> &styles() const { return m_styles; }

private:
    void updateSelection();

    InspectorContext m_context;
    SectionTitle *m_header;
    QWidget *m_card;
    QList<StyledButton *> m_buttons;
    QList<DeviceFrameStyle> m_styles;
    ChoiceGridKeys *m_keys = nullptr;
};
