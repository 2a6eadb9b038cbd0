#include "app/ApplicationLook.h"

#include "canvas/DeferredIconEngine.h"

#include <QApplication>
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

// Fusion, with the pictures only a rare case shows made when first shown.
// Every menu bar builds an overflow button when it is made and gives it the
// style's extension arrow, read from image files (which first looks for
// image plugins); the button shows only when the menus do not fit.
class Look : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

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
}

} // namespace ApplicationLook
