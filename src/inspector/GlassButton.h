#pragma once

#include <QAbstractButton>
#include <QString>

// A button on the shared glass panel (interactive) whose label is a symbol,
// a text, or a symbol before a text, centred, in white. Its height is the
// label's plus the vertical padding; its width is fixed when given, else it
// stretches. The text is shown as plain text; in a button narrower than
// its label it is cut short with an ellipsis (never below its first
// letter; narrower still, a button with a symbol shows the symbol alone),
// and the whole label is the button's tooltip (unless the button has a
// tooltip of its own).
class GlassButton : public QAbstractButton
{
    Q_OBJECT

public:
    struct Look
    {
        qreal radius = 12;
        int pointSize = 13;
        QFont::Weight weight = QFont::DemiBold;
        int verticalPadding = 0;
        // A fixed frame; an empty size stretches horizontally.
        QSize fixedSize;
        int symbolSize = 15;
    };

    GlassButton(const Look &look, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &name);
    void setLabel(const QString &text);
    QString label() const { return text(); }
    // The label does not fit the button.
    bool isLabelCut() const;
    // The label's text as it is drawn: whole, or cut short to the button;
    // none where the button shows its symbol alone.
    QString shownLabel() const;
    // Too narrow for the symbol and the label's first letter: the symbol
    // shows alone, the label is the tooltip.
    bool showsSymbolAlone() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QFont labelFont() const;
    // The width the label's text may take.
    qreal textRoom() const;
    void refreshToolTip();

    Look m_look;
    QString m_symbol;
    // The tooltip is the cut label's whole text.
    bool m_toolTipIsLabel = false;
};
