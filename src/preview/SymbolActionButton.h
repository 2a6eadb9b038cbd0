#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>

// A plain round symbol button: the symbol centred in a square frame, no bezel
// and no hover look of its own, hit only inside the inscribed circle, with a
// tooltip. The notch bars and the quick preview's column use it at their
// sizes (NotchImageActionButton, PreviewActionButton).
class SymbolActionButton : public QAbstractButton
{
    Q_OBJECT

public:
    struct Look
    {
        int frame;        // side of the square frame, points
        int symbolSize;   // points
        QColor color;
    };

    SymbolActionButton(const QString &symbol, const QString &help, std::function<void()> action, const Look &look,
                       QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return QSize(m_look.frame, m_look.frame); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QString m_symbol;
    Look m_look;
};

// The white symbol button of the notch hover bars: 24 × 24, symbol 12 points,
// white at 0.92.
class NotchImageActionButton : public SymbolActionButton
{
    Q_OBJECT

public:
    NotchImageActionButton(const QString &symbol, const QString &help, std::function<void()> action,
                           QWidget *parent = nullptr)
        : SymbolActionButton(symbol, help, std::move(action), {24, 12, QColor::fromRgbF(1, 1, 1, 0.92)}, parent)
    {
    }
};

// A button of the quick preview's column: 30 × 30, symbol 14 points, the
// primary (white, dark look) foreground at 0.86.
class PreviewActionButton : public SymbolActionButton
{
    Q_OBJECT

public:
    PreviewActionButton(const QString &symbol, const QString &help, std::function<void()> action,
                        QWidget *parent = nullptr)
        : SymbolActionButton(symbol, help, std::move(action), {30, 14, QColor::fromRgbF(1, 1, 1, 0.86)}, parent)
    {
    }
};
