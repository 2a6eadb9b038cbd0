#pragma once

#include <QColor>
#include <QPushButton>

// The action buttons of the settings panes: a text beside a symbol, no
// system chrome, 15 pt padding on the sides and the given padding above and
// below, on the shared glass panel of radius 16. The symbol's name is kept
// in the "symbolName" property. Disabled buttons draw their label dimmed.
// Tab reaches them and Space presses them; the one with the keyboard wears
// the focus ring.
class SettingsButton : public QPushButton
{
    Q_OBJECT

public:
    SettingsButton(const QString &text, const QString &symbol, int verticalPadding = 9,
                   QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    // Text and symbol at once.
    void setLabel(const QString &text, const QString &symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor labelColor() const;

    QString m_symbol;
    int m_verticalPadding;
};
