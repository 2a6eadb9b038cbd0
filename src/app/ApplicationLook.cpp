#include "app/ApplicationLook.h"

#include "app/KeyboardFocusFrame.h"
#include "canvas/ChromeLook.h"
#include "canvas/DeferredIconEngine.h"

#include <QApplication>
#include <QFocusFrame>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace ApplicationLook {

namespace {

// Fills: fields, lists and check boxes (light enough to stand out on the
// darkest panels), windows, buttons, and the bevels Fusion draws around them.
const QColor base(0x37383D);
const QColor alternateBase(0x2C2D31);
const QColor window(0x1E1F22);
const QColor button(0x2C2D31);
const QColor light(0x46474D);
const QColor midlight(0x38393E);
const QColor mid(0x25262A);
const QColor dark(0x101113);
const QColor shadow(Qt::black);

// Text: the chrome's white at 0.92, and what goes on the accent fill.
const QColor text(0xEBEBEB);
const QColor disabledText(0x8A8B90);
const QColor placeholder(0x9A9BA0);
const QColor highlight(0x2F6FDB);
const QColor link(0x7AB0FF);

// The room between a control and the ring the focus frame draws round it.
constexpr int focusFrameMargin = 3;

void paintFocusRing(QPainter *painter, const QRect &rect, qreal radius = 4)
{
    const qreal inset = ChromeLook::focusRingWidth / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(ChromeLook::focusRing(), ChromeLook::focusRingWidth));
    const QRectF ring = QRectF(rect).adjusted(inset, inset, -inset, -inset);
    radius = qMin(radius, qMin(ring.width(), ring.height()) / 2);
    painter->drawRoundedRect(ring, radius, radius);
    painter->restore();
}

// Fusion, with the pictures only a rare case shows made when first shown.
// Every menu bar builds an overflow button when it is made and gives it the
// style's extension arrow, read from image files (which first looks for
// image plugins); the button shows only when the menus do not fit.
class Look : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    // The keyboard's place among the stock controls (a tab, a check box):
    // the chrome's focus ring where Fusion draws a faint frame, and, like
    // Fusion's, only once the keyboard has moved the focus.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element != PE_FrameFocusRect || !option || !painter) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        if (option->state.testFlag(State_KeyboardFocusChange))
            paintFocusRing(painter, option->rect);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // The ring KeyboardFocusFrame puts round a control that draws none:
        // its corners follow the control's, a margin further out.
        if (element == CE_FocusFrame && option && painter) {
            const auto *frame = qobject_cast<const QFocusFrame *>(widget);
            const QWidget *control = frame ? frame->widget() : nullptr;
            qreal radius = 10;
            if (control) {
                const QVariant given = control->property("focusRingRadius");
                radius = given.isValid() ? given.toReal() : qMin<qreal>(control->height() / 2.0, 10);
            }
            paintFocusRing(painter, option->rect, radius + focusFrameMargin - ChromeLook::focusRingWidth / 2);
            return;
        }
        // A tab's label asks its style for the focus frame past this one:
        // the label is drawn without it, and the ring goes round the tab.
        const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
        if (element != CE_TabBarTabLabel || !tab || !tab->state.testFlag(State_HasFocus)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionTab label = *tab;
        label.state &= ~State_HasFocus;
        QProxyStyle::drawControl(element, &label, painter, widget);
        if (tab->state.testFlag(State_KeyboardFocusChange))
            paintFocusRing(painter, tab->rect);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin)
            return focusFrameMargin;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // The ring's rounded corners reach inside the band a mask would
        // leave: the frame draws nothing but the ring anyway.
        if (hint == SH_FocusFrame_Mask)
            return 0;
        // The ring lies a few points outside its control: it is drawn in the
        // scroll area's view or the window the control is in, over what
        // surrounds it, not inside the control's own parent, which would
        // cut it off where a control stands at its parent's edge (a grid's
        // outer cells, a button at the end of its row).
        if (hint == SH_FocusFrame_AboveWidget)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    QIcon standardIcon(StandardPixmap picture, const QStyleOption *option, const QWidget *widget) const override
    {
        if (picture != SP_ToolBarHorizontalExtensionButton && picture != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(picture, option, widget);
        const Qt::LayoutDirection direction =
            option ? option->direction : widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
        const QPointer<QStyle> base = baseStyle();
        return DeferredIconEngine::icon([base, picture, direction] {
            QStyleOption facing;
            facing.direction = direction;
            return base ? base->standardIcon(picture, &facing, nullptr) : QIcon();
        });
    }
};

} // namespace

QPalette palette()
{
    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, disabled ? disabledText : text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, alternateBase);
        p.setColor(group, QPalette::ToolTipBase, button);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::PlaceholderText, disabled ? disabledText : placeholder);
        p.setColor(group, QPalette::Text, disabled ? disabledText : text);
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, disabled ? disabledText : text);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Light, light);
        p.setColor(group, QPalette::Midlight, midlight);
        p.setColor(group, QPalette::Mid, mid);
        p.setColor(group, QPalette::Dark, dark);
        p.setColor(group, QPalette::Shadow, shadow);
        p.setColor(group, QPalette::Highlight, disabled ? mid : highlight);
        p.setColor(group, QPalette::HighlightedText, disabled ? disabledText : Qt::white);
        p.setColor(group, QPalette::Link, link);
        p.setColor(group, QPalette::LinkVisited, link);
    }
    return p;
}

void apply(QApplication &app)
{
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(new Look(fusion));
    app.setPalette(palette());
    if (!app.findChild<KeyboardFocusFrame *>(QString(), Qt::FindDirectChildrenOnly))
        new KeyboardFocusFrame(&app);
}

} // namespace ApplicationLook
