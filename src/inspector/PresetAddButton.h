#pragma once

#include <QAbstractButton>

// The preset row's add button: the symbol "plus" (16 pt) centred in a frame
// of 36 × 34 points on the interactive glass panel of radius 12; white at
// 72 % while signed in, 36 % while signed out. Never disabled.
class PresetAddButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PresetAddButton(QWidget *parent = nullptr);

    bool signedIn() const { return m_signedIn; }
    // The colour and the tooltip of the sign-in state.
    void setSignedIn(bool signedIn);
    qreal symbolOpacity() const { return m_signedIn ? 0.72 : 0.36; }

    QSize sizeHint() const override { return QSize(36, 34); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_signedIn = false;
};
