#include "platform/XcbScreenGrabber.h"

#include "platform/X11Monitors.h"
#include "platform/XcbSupport.h"

#include <QPainter>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <memory>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

using XcbSupport::Reply;

struct ConnectionDeleter
{
    void operator()(xcb_connection_t *c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

// The root window's rectangle now: RandR may have changed its size since
// the connection was made. Nothing when the server does not answer.
std::optional<QRect> rootRect(xcb_connection_t *c, xcb_window_t root)
{
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
    if (!geometry)
        return std::nullopt;
    return QRect(0, 0, geometry->width, geometry->height);
}

// The rectangle of the RandR monitor or output called name; empty when none.
QRect randrRect(xcb_connection_t *c, xcb_window_t root, const QString &name)
{
    return X11Monitors::rectOf(X11Monitors::list(c, root), name);
}

// Checks that the root's pixels arrive as Qt's 32-bit RGB: 32 bits per
// pixel, 8 bits per channel in the usual masks, in this host's byte order.
QString checkPixelFormat(xcb_connection_t *c, xcb_screen_t *screen)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    int bitsPerPixel = 0;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == screen->root_depth)
            bitsPerPixel = it.data->bits_per_pixel;
    }
    const xcb_visualtype_t *visual = nullptr;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem && !visual; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual) {
                visual = visuals.data;
                break;
            }
        }
    }
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const bool sameOrder = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
#else
    const bool sameOrder = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
#endif
    if (bitsPerPixel != 32 || !visual || !sameOrder || (screen->root_depth != 24 && screen->root_depth != 32)
        || visual->red_mask != 0xff0000u || visual->green_mask != 0x00ff00u || visual->blue_mask != 0x0000ffu) {
        return QStringLiteral("The X screen's pixel format (depth %1) is not supported; a 24-bit colour screen is needed.")
            .arg(screen->root_depth);
    }
    return {};
}

QString describe(const xcb_generic_error_t *error, const char *what)
{
    return QStringLiteral("The X server refused to %1 (error %2).").arg(QLatin1String(what)).arg(error ? error->error_code : 0);
}

xcb_get_image_cookie_t askForPixels(xcb_connection_t *c, xcb_window_t root, const QRect &rect)
{
    return xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(rect.x()),
                         static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()),
                         static_cast<uint16_t>(rect.height()), ~0u);
}

QImage readPixels(xcb_connection_t *c, xcb_get_image_cookie_t cookie, const QRect &rect, QString *error)
{
    xcb_generic_error_t *rawError = nullptr;
    xcb_get_image_reply_t *raw = xcb_get_image_reply(c, cookie, &rawError);
    Reply<xcb_generic_error_t> getError(rawError);
    if (!raw) {
        *error = describe(getError.get(), "hand out the screen's pixels");
        return {};
    }
    const qsizetype bytesPerLine = qsizetype(rect.width()) * 4;
    if (xcb_get_image_data_length(raw) < bytesPerLine * rect.height()) {
        std::free(raw);
        *error = QStringLiteral("The X server sent fewer pixels than asked for.");
        return {};
    }
    // The image keeps the reply and frees it when the last copy goes.
    return QImage(xcb_get_image_data(raw), rect.width(), rect.height(), bytesPerLine, QImage::Format_RGB32,
                  [](void *data) { std::free(data); }, raw);
}

// Draws the pointer XFixes described over the image in place; what it
// covered there, or nothing when it was not drawn.
UnderPointer drawCursor(const xcb_xfixes_get_cursor_image_reply_t *cursor, const QRect &rect, QImage *image)
{
    if (cursor->width == 0 || cursor->height == 0)
        return {};
    if (xcb_xfixes_get_cursor_image_cursor_image_length(cursor) < int(cursor->width) * int(cursor->height))
        return {};
    // Premultiplied ARGB, one 32-bit word per pixel in this host's order.
    const QImage sprite(reinterpret_cast<const uchar *>(xcb_xfixes_get_cursor_image_cursor_image(cursor)),
                        cursor->width, cursor->height, int(cursor->width) * 4, QImage::Format_ARGB32_Premultiplied);
    const QPoint topLeft(cursor->x - cursor->xhot - rect.x(), cursor->y - cursor->yhot - rect.y());
    const QRect covered = QRect(topLeft, sprite.size()) & image->rect();
    if (covered.isEmpty())
        return {};
    // Only the pointer's rectangle is kept: a copy of the whole screen would
    // cost the capture a second screen's worth of fresh memory.
    UnderPointer under{covered.topLeft(), image->copy(covered)};
    QPainter painter(image);
    painter.drawImage(topLeft, sprite);
    return under;
}

// The fourth byte is undefined on a 24-bit screen (and a 32-bit root's alpha
// means nothing for a screen); Qt's RGB32 wants it 0xff. Four pixels at a
// time, the row's length read once (a pixel written through the row could
// otherwise be the image's own width, read again for every pixel).
void makeOpaque(QImage *image)
{
    const int width = image->width(), height = image->height();
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<quint32 *>(image->scanLine(y));
        int x = 0;
#ifdef __SSE2__
        const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
        for (; x + 4 <= width; x += 4) {
            auto *at = reinterpret_cast<__m128i *>(row + x);
            _mm_storeu_si128(at, _mm_or_si128(_mm_loadu_si128(at), alpha));
        }
#endif
        for (; x < width; ++x)
            row[x] |= 0xff000000u;
    }
}

} // namespace

// One open connection and what was learnt on it once: its screen, whether
// that screen's pixels can be read as they are, whether XFixes hands out
// the pointer's image.
struct XcbScreenGrabber::Link
{
    Connection connection;
    xcb_screen_t *screen = nullptr;
    QString unsupported;
    bool cursorImages = false;
};

XcbScreenGrabber::XcbScreenGrabber(QByteArray displayName)
    : m_displayName(std::move(displayName))
{
}

XcbScreenGrabber::~XcbScreenGrabber() = default;

std::shared_ptr<XcbScreenGrabber::Link> XcbScreenGrabber::link(QString *error) const
{
    QMutexLocker lock(&m_linkLock);
    if (m_link && !xcb_connection_has_error(m_link->connection.get()))
        return m_link;
    m_link.reset();
    auto opened = std::make_shared<Link>();
    int screenNumber = 0;
    opened->connection.reset(xcb_connect(m_displayName.isEmpty() ? nullptr : m_displayName.constData(), &screenNumber));
    xcb_connection_t *c = opened->connection.get();
    if (!c || xcb_connection_has_error(c)) {
        const QByteArray shown = m_displayName.isEmpty() ? qgetenv("DISPLAY") : m_displayName;
        *error = shown.isEmpty() ? QStringLiteral("No X display is set: captures need an X11 session.")
                                 : QStringLiteral("The X display %1 cannot be reached.").arg(QString::fromLocal8Bit(shown));
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        *error = QStringLiteral("The X display has no screen.");
        return nullptr;
    }
    opened->screen = it.data;
    opened->unsupported = checkPixelFormat(c, opened->screen);
    // XFixes answers nothing before its version was asked.
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        Reply<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
        opened->cursorImages = version != nullptr;
    }
    m_link = opened;
    return m_link;
}

XcbScreenGrabber::Area XcbScreenGrabber::screenArea(const QString &screenName) const
{
    QString error;
    const std::shared_ptr<Link> link = this->link(&error);
    if (!link)
        return {QRect(), error};
    const std::optional<QRect> root = rootRect(link->connection.get(), link->screen->root);
    if (!root)
        return {QRect(), QStringLiteral("The X server did not answer.")};
    QRect rect;
    if (!screenName.isEmpty())
        rect = randrRect(link->connection.get(), link->screen->root, screenName) & *root;
    return {rect.isEmpty() ? *root : rect, QString()};
}

ScreenGrabber::Result XcbScreenGrabber::grab(const QString &screenName, bool withCursor)
{
    QString error;
    const std::shared_ptr<Link> link = this->link(&error);
    if (!link)
        return {QImage(), error, {}};
    if (!link->unsupported.isEmpty())
        return {QImage(), link->unsupported, {}};
    xcb_connection_t *c = link->connection.get();
    const xcb_window_t rootWindow = link->screen->root;

    const std::optional<QRect> root = rootRect(c, rootWindow);
    if (!root)
        return {QImage(), QStringLiteral("The X server did not answer."), {}};
    QRect rect;
    if (!screenName.isEmpty())
        rect = randrRect(c, rootWindow, screenName) & *root;
    if (rect.isEmpty())
        rect = *root;

    // The pixels and the pointer are asked for together: one wait for both.
    const xcb_get_image_cookie_t pixels = askForPixels(c, rootWindow, rect);
    const bool askForCursor = withCursor && link->cursorImages;
    const xcb_xfixes_get_cursor_image_cookie_t cursorCookie =
        askForCursor ? xcb_xfixes_get_cursor_image(c) : xcb_xfixes_get_cursor_image_cookie_t{0};
    QImage image = readPixels(c, pixels, rect, &error);
    const Reply<xcb_xfixes_get_cursor_image_reply_t> cursor(
        askForCursor ? xcb_xfixes_get_cursor_image_reply(c, cursorCookie, nullptr) : nullptr);
    if (image.isNull())
        return {QImage(), error, {}};

    makeOpaque(&image);
    // Drawn into the reply's own pixels, which this image alone holds.
    const UnderPointer under = cursor ? drawCursor(cursor.get(), rect, &image) : UnderPointer();
    return {image, QString(), under};
}
