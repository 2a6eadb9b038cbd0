/*
 * Connects to the X server named by DISPLAY, picks the screen it names and requires a 24-bit root.
 * The image is drawn into a pixmap of the root's depth in bands, set as the root's background and
 * the root cleared so it repaints; then the pixmap and context are freed and a round trip waits
 * for the server.
 */
#include "support/RootPicture.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace testsupport {

bool showOnRootWindow(const QImage &image, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    int screenNumber = 0;
    // xcb_disconnect runs on every return path, errors included.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> connection(
        xcb_connect(nullptr, &screenNumber), xcb_disconnect);
    xcb_connection_t *c = connection.get();
    // xcb_connect returns an error-state connection rather than null, so the error flag is what
    // tells.
    if (xcb_connection_has_error(c))
        return fail(QStringLiteral("no X server"));
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Walks the roots to the screen number taken from DISPLAY.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    xcb_screen_t *screen = it.data;
    if (!screen || screen->root_depth != 24)
        return fail(QStringLiteral("the root window is not 24-bit"));

    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, static_cast<uint16_t>(pixels.width()),
                      static_cast<uint16_t>(pixels.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);

    // PutImage in bands that fit one request.
    const qsizetype maximumBytes = qsizetype(xcb_get_maximum_request_length(c)) * 4 - 1024;
    // At least one row per band even when a single row exceeds the limit.
    const int rowsPerBand = std::max(1, int(maximumBytes / pixels.bytesPerLine()));
    for (int y = 0; y < pixels.height(); y += rowsPerBand) {
        const int rows = std::min(rowsPerBand, pixels.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<uint16_t>(pixels.width()),
                      static_cast<uint16_t>(rows), 0, static_cast<int16_t>(y), 0, screen->root_depth,
                      static_cast<uint32_t>(pixels.bytesPerLine() * rows), pixels.constScanLine(y));
    }
    // The server holds the background pixmap itself, so freeing it below does not remove the
    // picture.
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
    // Width and height 0 clear the whole window, repainting it with the new background.
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pixmap);
    // A round trip: everything above has been carried out once it returns.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return true;
}

} // namespace testsupport
