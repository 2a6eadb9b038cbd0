// The suites that need a display run against a real X server. This one proves
// the road: the server answers, and a grab of its root window is a whole
// screen of pixels of the size Qt reports.
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

class TestXServer : public QObject
{
    Q_OBJECT

private slots:
    void rootGrabHasScreenSize();
};

void TestXServer::rootGrabHasScreenSize()
{
    VELMORAX_REQUIRE_X11();

    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    QVERIFY(connection);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> guard(connection, xcb_disconnect);
    QCOMPARE(xcb_connection_has_error(connection), 0);

    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    xcb_screen_t *screen = it.data;
    QVERIFY(screen);

    const QSize qtSize = QGuiApplication::primaryScreen()->geometry().size()
                         * QGuiApplication::primaryScreen()->devicePixelRatio();
    QCOMPARE(QSize(screen->width_in_pixels, screen->height_in_pixels), qtSize);

    xcb_get_image_cookie_t cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                                  screen->width_in_pixels, screen->height_in_pixels, ~0u);
    xcb_generic_error_t *error = nullptr;
    xcb_get_image_reply_t *reply = xcb_get_image_reply(connection, cookie, &error);
    QVERIFY2(reply, "the X server refused to hand out the root window's pixels");
    const std::unique_ptr<xcb_get_image_reply_t, void (*)(void *)> replyGuard(reply, std::free);
    QCOMPARE(error, nullptr);

    const int length = xcb_get_image_data_length(reply);
    const int bytesPerPixel = reply->depth > 16 ? 4 : 2;
    QCOMPARE(length, screen->width_in_pixels * screen->height_in_pixels * bytesPerPixel);
}

QTEST_MAIN(TestXServer)
#include "tst_xserver.moc"
