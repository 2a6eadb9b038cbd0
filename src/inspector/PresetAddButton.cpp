/*
 * Draws the add button as a centred plus symbol on a glass panel; setSignedIn changes the tooltip
 * and the symbol's opacity and repaints.
 */
#include "inspector/PresetAddButton.h"

#include "canvas/ChromeLook.h"
#include "canvas/PanelDecoration.h"
#include "canvas/SymbolIcon.h"

#include <QPainter>

PresetAddButton::PresetAddButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFixedSize(36, 34);
    setCursor(Qt::PointingHandCursor);
    glassPanel(this, 12, true);
    setSignedIn(false);
}

void PresetAddButton::setSignedIn(bool signedIn)
{
    m_signedIn = signedIn;
    setToolTip(signedIn ? QStringLiteral("Save current settings as a preset")
                        : QStringLiteral("Sign in to save presets"));
    update();
}

void PresetAddButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPixmap icon = SymbolIcon::pixmap(QStringLiteral("plus"), 16, ChromeLook::white(symbolOpacity()),
                                            devicePixelRatioF());
    // The pixmap is made at the device pixel ratio, so its logical size is its pixel size divided
    // by that ratio; the centring uses the logical size.
    const QSizeF size = QSizeF(icon.size()) / icon.devicePixelRatio();
    painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), icon);
}
