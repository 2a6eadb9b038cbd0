// Draws the three device overlays into the folder given as the only argument:
//   macbook_pro_photoreal_overlay.png      2560 × 1440 (laptop)
//   iphone_17_style_photoreal_overlay.png  1248 × 1248 (phone)
//   ipad_pro_photoreal_overlay.png         1056 × 1408 (tablet)
// Each device body is opaque; its screen (the unit rectangle and corner
// radius below, in overlay pixels) is fully transparent, so a capture drawn
// under the overlay shows through. Everything is drawn from numbers: the
// same build makes the same files.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

struct Device
{
    const char *name;
    QSize pixels;
    QRectF unitScreen; // x, y, width, height; origin top-left
    qreal screenRadius;
};

QRectF screenIn(const Device &d)
{
    return QRectF(d.unitScreen.x() * d.pixels.width(), d.unitScreen.y() * d.pixels.height(),
                  d.unitScreen.width() * d.pixels.width(),
                  d.unitScreen.height() * d.pixels.height());
}

QPainterPath rounded(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QImage canvas(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Opens the screen: every pixel of the screen's rounded rectangle becomes
// fully transparent (the edge keeps its antialiased coverage).
void cutScreen(QPainter &p, const QRectF &screen, qreal radius)
{
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(rounded(screen, radius));
    p.restore();
}

// A soft floor shadow: an ellipse of darkness fading outward.
void floorShadow(QPainter &p, const QPointF &centre, qreal rx, qreal ry, qreal alpha)
{
    p.save();
    p.translate(centre);
    p.scale(1.0, ry / rx);
    QRadialGradient g(QPointF(0, 0), rx);
    g.setColorAt(0.0, QColor(0, 0, 0, int(alpha * 255)));
    g.setColorAt(0.55, QColor(0, 0, 0, int(alpha * 0.45 * 255)));
    g.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), rx, rx);
    p.restore();
}

// Dark glass bezel with a thin light rim and a faint sheen from the top.
void bezel(QPainter &p, const QRectF &body, qreal radius, qreal rim, const QColor &rimTop,
           const QColor &rimBottom)
{
    QLinearGradient rimGradient(body.topLeft(), body.bottomLeft());
    rimGradient.setColorAt(0, rimTop);
    rimGradient.setColorAt(1, rimBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(rimGradient);
    p.drawPath(rounded(body, radius));

    const QRectF glass = body.adjusted(rim, rim, -rim, -rim);
    QLinearGradient glassGradient(glass.topLeft(), glass.bottomRight());
    glassGradient.setColorAt(0, QColor(0x1c, 0x1d, 0x21));
    glassGradient.setColorAt(0.5, QColor(0x0b, 0x0b, 0x0d));
    glassGradient.setColorAt(1, QColor(0x14, 0x15, 0x18));
    p.setBrush(glassGradient);
    p.drawPath(rounded(glass, std::max<qreal>(radius - rim, 0)));

    // A highlight along the upper edge of the glass.
    QPen sheen(QColor(255, 255, 255, 38), 2.0);
    sheen.setCapStyle(Qt::FlatCap);
    sheen.setJoinStyle(Qt::MiterJoin);
    p.setPen(sheen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(rounded(glass.adjusted(1, 1, -1, -1), std::max<qreal>(radius - rim - 1, 0)));
}

void camera(QPainter &p, const QPointF &centre, qreal r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x26, 0x28, 0x2e));
    p.drawEllipse(centre, r, r);
    QRadialGradient lens(centre - QPointF(r * 0.25, r * 0.25), r * 0.7);
    lens.setColorAt(0, QColor(0x4a, 0x5a, 0x78));
    lens.setColorAt(1, QColor(0x07, 0x08, 0x0c));
    p.setBrush(lens);
    p.drawEllipse(centre, r * 0.6, r * 0.6);
}

QImage laptop(const Device &d)
{
    QImage image = canvas(d.pixels);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF screen = screenIn(d);

    // Base: a wide aluminium deck under the lid, with a thumb notch.
    const qreal baseTop = screen.bottom() + 62;
    const QRectF base(150, baseTop, d.pixels.width() - 300, 56);
    floorShadow(p, QPointF(base.center().x(), base.bottom() + 6), base.width() * 0.52, 26, 0.35);
    QPainterPath deck;
    deck.moveTo(base.left() + 10, base.top());
    deck.lineTo(base.right() - 10, base.top());
    deck.quadTo(base.right() + 2, base.top() + 4, base.right(), base.top() + 18);
    deck.cubicTo(base.right() - 6, base.bottom() - 6, base.right() - 70, base.bottom(),
                 base.right() - 150, base.bottom());
    deck.lineTo(base.left() + 150, base.bottom());
    deck.cubicTo(base.left() + 70, base.bottom(), base.left() + 6, base.bottom() - 6, base.left(),
                 base.top() + 18);
    deck.quadTo(base.left() - 2, base.top() + 4, base.left() + 10, base.top());
    deck.closeSubpath();
    QLinearGradient deckGradient(base.topLeft(), base.bottomLeft());
    deckGradient.setColorAt(0.0, QColor(0xf2, 0xf3, 0xf5));
    deckGradient.setColorAt(0.25, QColor(0xd6, 0xd8, 0xdc));
    deckGradient.setColorAt(0.7, QColor(0xa9, 0xac, 0xb2));
    deckGradient.setColorAt(1.0, QColor(0x7c, 0x7f, 0x86));
    p.setPen(Qt::NoPen);
    p.setBrush(deckGradient);
    p.drawPath(deck);
    // Thumb notch in the middle of the deck's front edge.
    const QRectF notch(base.center().x() - 150, base.top(), 300, 16);
    QLinearGradient notchGradient(notch.topLeft(), notch.bottomLeft());
    notchGradient.setColorAt(0, QColor(0x8d, 0x90, 0x96));
    notchGradient.setColorAt(1, QColor(0xc4, 0xc7, 0xcc));
    p.setBrush(notchGradient);
    QPainterPath notchPath;
    notchPath.moveTo(notch.left(), notch.top());
    notchPath.lineTo(notch.right(), notch.top());
    notchPath.cubicTo(notch.right() - 10, notch.bottom(), notch.right() - 20, notch.bottom(),
                      notch.right() - 40, notch.bottom());
    notchPath.lineTo(notch.left() + 40, notch.bottom());
    notchPath.cubicTo(notch.left() + 20, notch.bottom(), notch.left() + 10, notch.bottom(),
                      notch.left(), notch.top());
    p.drawPath(notchPath);

    // Hinge: a dark band between lid and deck.
    const QRectF hinge(screen.left() - 30, screen.bottom() + 44, screen.width() + 60, 20);
    QLinearGradient hingeGradient(hinge.topLeft(), hinge.bottomLeft());
    hingeGradient.setColorAt(0, QColor(0x2a, 0x2b, 0x2f));
    hingeGradient.setColorAt(1, QColor(0x55, 0x57, 0x5c));
    p.setBrush(hingeGradient);
    p.drawPath(rounded(hinge, 8));

    // Lid: thin bezel around the screen, a little thicker at the chin.
    const QRectF lid(screen.left() - 36, screen.top() - 36, screen.width() + 72,
                     screen.height() + 36 + 52);
    bezel(p, lid, 44, 5, QColor(0xc9, 0xcc, 0xd1), QColor(0x8e, 0x91, 0x97));
    camera(p, QPointF(screen.center().x(), screen.top() - 18), 7);

    cutScreen(p, screen, d.screenRadius);
    return image;
}

QImage phone(const Device &d)
{
    QImage image = canvas(d.pixels);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF screen = screenIn(d);
    const qreal border = 18;
    const QRectF body = screen.adjusted(-border, -border, border, border);
    const qreal radius = d.screenRadius + border;

    floorShadow(p, QPointF(body.center().x(), body.bottom() + 4), body.width() * 0.55, 14, 0.3);

    // Side buttons, drawn first so the body's edge sits over their roots.
    auto button = [&](qreal x, qreal y, qreal w, qreal h) {
        QLinearGradient g(QPointF(x, y), QPointF(x + w, y));
        g.setColorAt(0, QColor(0x6d, 0x70, 0x76));
        g.setColorAt(0.5, QColor(0xb8, 0xbb, 0xc1));
        g.setColorAt(1, QColor(0x6d, 0x70, 0x76));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(rounded(QRectF(x, y, w, h), w / 2));
    };
    button(body.left() - 5, body.top() + 170, 9, 56);  // action
    button(body.left() - 5, body.top() + 260, 9, 100); // volume up
    button(body.left() - 5, body.top() + 380, 9, 100); // volume down
    button(body.right() - 4, body.top() + 300, 9, 150); // side

    // Titanium band, then the black glass with the screen.
    bezel(p, body, radius, 7, QColor(0xb9, 0xbc, 0xc2), QColor(0x78, 0x7b, 0x81));
    // Earpiece slit in the top border.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2c, 0x2e, 0x33));
    p.drawPath(rounded(QRectF(screen.center().x() - 40, body.top() + 7.5, 80, 4), 2));

    cutScreen(p, screen, d.screenRadius);
    return image;
}

QImage tablet(const Device &d)
{
    QImage image = canvas(d.pixels);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF screen = screenIn(d);
    const qreal border = 46;
    const QRectF body = screen.adjusted(-border, -border, border, border);
    const qreal radius = d.screenRadius + border;

    floorShadow(p, QPointF(body.center().x(), body.bottom() + 6), body.width() * 0.55, 18, 0.3);
    // Top button and volume buttons on the right edge.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9a, 0x9d, 0xa3));
    p.drawPath(rounded(QRectF(body.right() - 190, body.top() - 5, 110, 10), 5));
    p.drawPath(rounded(QRectF(body.right() - 5, body.top() + 140, 10, 90), 5));
    p.drawPath(rounded(QRectF(body.right() - 5, body.top() + 245, 10, 90), 5));

    bezel(p, body, radius, 8, QColor(0xd0, 0xd3, 0xd8), QColor(0x8a, 0x8d, 0x93));
    camera(p, QPointF(body.center().x(), body.top() + border / 2 + 2), 7);

    cutScreen(p, screen, d.screenRadius);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmorax_deviceframes <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "velmorax_deviceframes: cannot create %s\n", argv[1]);
        return 1;
    }
    const Device devices[] = {
        {"macbook_pro_photoreal_overlay", QSize(2560, 1440), QRectF(0.159, 0.054, 0.681, 0.771), 24},
        {"iphone_17_style_photoreal_overlay", QSize(1248, 1248), QRectF(0.291, 0.047, 0.409, 0.893), 52},
        {"ipad_pro_photoreal_overlay", QSize(1056, 1408), QRectF(0.124, 0.08, 0.753, 0.836), 28},
    };
    const QImage images[] = {laptop(devices[0]), phone(devices[1]), tablet(devices[2])};
    for (int i = 0; i < 3; ++i) {
        const QString path = out.filePath(QString::fromLatin1(devices[i].name) + QStringLiteral(".png"));
        // Default PNG compression: the quality argument would set zlib's level.
        if (!images[i].convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
            std::fprintf(stderr, "velmorax_deviceframes: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
