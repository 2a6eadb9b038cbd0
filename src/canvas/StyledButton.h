#pragma once

#include "canvas/IconButtonStyle.h"
#include "canvas/LocalTestButtonStyle.h"

#include <QAbstractButton>
#include <QString>
#include <QVariantAnimation>

#include <variant>

// A push button drawn in one of the shared button styles. Its label is a
// symbol (SymbolIcon name, tinted with the label colour) or a text, or both.
// The frame is centred in the widget; only the style's rounded shape takes
// clicks. While pressed the button shrinks to 0.97 about its centre; the
// press fades in and out over 0.16 s with an ease-out curve.
class StyledButton : public QAbstractButton
{
    Q_OBJECT

public:
    using Style = std::variant<IconButtonStyle, LocalTestButtonStyle>;

    explicit StyledButton(const Style &style, QWidget *parent = nullptr);

    const Style &buttonStyle() const { return m_style; }
    void setButtonStyle(const Style &style);
    // Shorthand for an IconButtonStyle's isSelected.
    void setSelected(bool selected);
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &name);

    // The frame in widget coordinates (before the press scale).
    QRectF frameRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;

private:
    QFont labelFont() const;
    QSizeF labelSize() const;
    QPainterPath shape(const QRectF &frame) const;
    void animatePress(bool down);
    void showCornerRadius();

    Style m_style;
    QString m_symbol;
    QVariantAnimation m_press;
    qreal m_pressAmount = 0;
};
