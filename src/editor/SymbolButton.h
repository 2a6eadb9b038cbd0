#pragma once

#include <QAbstractButton>

// A button drawn as one symbol, centred in a fixed frame (no text, no
// chrome of its own; the panel look is put on it from outside), dimmed
// while disabled.
class SymbolButton : public QAbstractButton
{
    Q_OBJECT

public:
    SymbolButton(const QString &symbol, int symbolSize, const QSize &frame, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    int m_symbolSize;
    QSize m_frame;
};
