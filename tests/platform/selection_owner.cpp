// An X client that takes the clipboard and serves it in ways a well-behaved
// program would not, until its standard input closes:
//   selection_owner silent                  never answers a request
//   selection_owner incr <bytes> [<bound>]  sends <bytes> of text through INCR,
//                                            announcing <bound> (default <bytes>)
//   selection_owner property <bytes> [<piece> <pause>]
//                                            puts <bytes> of text in the
//                                            requestor's property in one answer,
//                                            written <piece> bytes at a time with
//                                            <pause> ms between the pieces (an
//                                            owner slow to answer)
//   selection_owner file <path> <type>      sends the file as <type> through INCR,
//                                            announcing no size
// It prints "ready" once it owns the clipboard, "asked" for every request;
// for INCR, "part <total>" after every part it sends and "done" after the
// closing empty part.
// Text offers consist of the letter 'a'.
#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

xcb_atom_t intern(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

struct Transfer
{
    xcb_window_t requestor = XCB_NONE;
    xcb_atom_t property = XCB_NONE;
    long long sent = 0;
    bool active = false;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    const std::string mode = argv[1];
    const long long bytes = argc > 2 ? std::atoll(argv[2]) : 0;
    const long long bound = argc > 3 ? std::atoll(argv[3]) : bytes;
    if (mode != "silent" && mode != "incr" && mode != "property" && mode != "file")
        return 2;
    // What a file offer sends; the other offers send the letter 'a'.
    std::string file;
    if (mode == "file") {
        if (argc < 4)
            return 2;
        std::ifstream in(argv[2], std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const long long total = mode == "file" ? (long long)file.size() : bytes;
    const long long announced = mode == "file" ? 0 : bound;
    const long long pieceBytes = mode == "property" && argc > 3 ? std::atoll(argv[3]) : 0;
    const int pauseMs = mode == "property" && argc > 4 ? std::atoi(argv[4]) : 0;

    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t clipboard = intern(c, "CLIPBOARD");
    const xcb_atom_t targets = intern(c, "TARGETS");
    const xcb_atom_t utf8 = intern(c, "UTF8_STRING");
    // The type offered: text, or the file's.
    const xcb_atom_t offeredType = mode == "file" ? intern(c, argv[3]) : utf8;
    const xcb_atom_t incr = intern(c, "INCR");
    const xcb_atom_t atomType = XCB_ATOM_ATOM;

    // A window whose property changes give a server timestamp to claim with.
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, 0, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_EVENT_MASK, &mask);
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        const bool stamp = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (stamp)
            time = reinterpret_cast<xcb_property_notify_event_t *>(event)->time;
        std::free(event);
        if (stamp)
            break;
    }
    xcb_set_selection_owner(c, window, clipboard, time);
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const bool owns = owner && owner->owner == window;
    std::free(owner);
    if (!owns)
        return 1;
    say("ready");

    // INCR parts of 64 KB; a property is written in pieces as large as the
    // server takes (one append per piece copies all that came before).
    const std::vector<char> chunk(64 * 1024, 'a');
    const long long maximumRequest = (long long)xcb_get_maximum_request_length(c) * 4 - 64;
    const long long largestPiece = std::min<long long>(maximumRequest, 16ll << 20);
    const std::vector<char> piece(
        size_t(pieceBytes > 0 ? std::min<long long>(pieceBytes, largestPiece) : largestPiece), 'a');
    Transfer transfer;
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST)
                say("asked");
            if (type == XCB_SELECTION_REQUEST && mode != "silent") {
                const auto *request = reinterpret_cast<xcb_selection_request_event_t *>(event);
                xcb_selection_notify_event_t notify = {};
                notify.response_type = XCB_SELECTION_NOTIFY;
                notify.time = request->time;
                notify.requestor = request->requestor;
                notify.selection = request->selection;
                notify.target = request->target;
                notify.property = request->property;
                if (request->target == targets) {
                    const xcb_atom_t offered[] = {targets, offeredType};
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property, atomType,
                                        32, 2, offered);
                } else if (request->target == offeredType && (mode == "incr" || mode == "file")) {
                    const uint32_t lowerBound = uint32_t(announced);
                    const uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(c, request->requestor, XCB_CW_EVENT_MASK, &watch);
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property, incr, 32,
                                        1, &lowerBound);
                    transfer = Transfer{request->requestor, request->property, 0, true};
                } else if (request->target == utf8) {
                    long long left = bytes;
                    uint8_t how = XCB_PROP_MODE_REPLACE;
                    do {
                        const long long size = std::min<long long>(left, (long long)piece.size());
                        xcb_change_property(c, how, request->requestor, request->property, utf8, 8,
                                            uint32_t(size), piece.data());
                        how = XCB_PROP_MODE_APPEND;
                        left -= size;
                        if (left > 0 && pauseMs > 0) {
                            xcb_flush(c);
                            ::usleep(useconds_t(pauseMs) * 1000);
                        }
                    } while (left > 0);
                } else {
                    notify.property = XCB_NONE;
                }
                xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char *>(&notify));
                xcb_flush(c);
            } else if (type == XCB_PROPERTY_NOTIFY && transfer.active) {
                const auto *changed = reinterpret_cast<xcb_property_notify_event_t *>(event);
                if (changed->window == transfer.requestor && changed->atom == transfer.property
                    && changed->state == XCB_PROPERTY_DELETE) {
                    const long long piece = std::min<long long>(total - transfer.sent, (long long)chunk.size());
                    const char *from = mode == "file" ? file.data() + transfer.sent : chunk.data();
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property, offeredType,
                                        8, uint32_t(piece), from);
                    xcb_flush(c);
                    if (piece == 0) {
                        transfer.active = false;
                        say("done");
                    } else {
                        transfer.sent += piece;
                        say("part " + std::to_string(transfer.sent));
                    }
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c))
            return 1;
        fds[0].revents = fds[1].revents = 0;
        ::poll(fds, 2, -1);
        if (fds[1].revents) {
            char buffer[64];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                break;
        }
    }
    xcb_disconnect(c);
    return 0;
}
