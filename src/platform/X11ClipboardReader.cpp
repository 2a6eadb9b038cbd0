#include "platform/X11ClipboardReader.h"

#include "platform/XcbSupport.h"

#include <QBuffer>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMetaObject>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

// Another program's offer that is left unread or refused is no fault of
// Velmorax: a note for a developer (QT_LOGGING_RULES="velmorax.clipboard.debug=true").
Q_LOGGING_CATEGORY(lcClipboard, "velmorax.clipboard", QtWarningMsg)

namespace {

using Clock = std::chrono::steady_clock;

using XcbSupport::Reply;

constexpr char threadName[] = "vx-clipboard";
// A target list of more than 4096 atoms is not an offer worth reading.
constexpr qint64 targetsLimit = 16 * 1024;
// A property is fetched in parts of at most this many bytes.
constexpr quint32 partBytes = 4u << 20;

enum class Kind { targets, image, urls, text };

struct Step
{
    Kind kind = Kind::targets;
    xcb_atom_t target = XCB_NONE;
};

// An encoded image may be a little larger than its pixels (headers, a BMP's
// row padding, PNG's filter bytes): anything larger cannot hold a picture
// within the limit in a format that is worth reading.
qint64 encodedImageLimit(qint64 pixelBytes)
{
    return pixelBytes + pixelBytes / 16;
}

// An image's header is looked for in its first megabyte; one whose size is
// not told by then is measured once it has been read whole.
constexpr qint64 headerBytes = 1 << 20;

bool overLimit(const QSize &size, qint64 limit)
{
    return size.isValid() && qint64(size.width()) * size.height() * 4 > limit;
}

// The picture size an image's first bytes announce; invalid while they do
// not tell it (yet). The format comes from the content, whatever type the
// owner named.
QSize announcedSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

// Decodes an offered image unless its header announces more pixels than
// `limit` allows (4 bytes each); *tooLarge tells the two failures apart.
QImage decodeImage(const QByteArray &bytes, qint64 limit, bool *tooLarge)
{
    *tooLarge = false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(int((limit + (1 << 20) - 1) >> 20));
    if (overLimit(reader.size(), limit)) {
        *tooLarge = true;
        return QImage();
    }
    QImage image;
    if (!reader.read(&image))
        return QImage();
    if (overLimit(image.size(), limit)) {
        *tooLarge = true;
        return QImage();
    }
    return image;
}

QList<QUrl> parseUriList(const QByteArray &bytes)
{
    QList<QUrl> urls;
    for (const QByteArray &line : bytes.split('\n')) {
        const QByteArray entry = line.trimmed();
        if (entry.isEmpty() || entry.startsWith('#'))
            continue;
        const QUrl url(QString::fromUtf8(entry));
        if (url.isValid())
            urls << url;
    }
    return urls;
}

} // namespace

struct X11ClipboardReader::Worker
{
    // Shared with the main thread, under `mutex`.
    std::mutex mutex;
    bool stopping = false;
    bool readWanted = false;
    PasteboardLimits wantedLimits;

    // Written by the main thread to wake the worker from poll().
    int wake = -1;
    // Posts the results; outlives the thread (its destructor joins it).
    X11ClipboardReader *reader = nullptr;
    Client own;
    QByteArray displayName;
    std::thread thread;

    // The worker thread's own.
    xcb_connection_t *c = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_window_t watchWindow = XCB_NONE;
    quint8 xfixesEvent = 0;
    struct Atoms
    {
        xcb_atom_t clipboard = XCB_NONE;
        xcb_atom_t targets = XCB_NONE;
        xcb_atom_t incr = XCB_NONE;
        xcb_atom_t property = XCB_NONE;
        xcb_atom_t passwordHint = XCB_NONE;
        xcb_atom_t uriList = XCB_NONE;
        // In order of preference.
        QList<xcb_atom_t> texts;
        QList<xcb_atom_t> images;
        xcb_atom_t utf8 = XCB_NONE;
        xcb_atom_t plainUtf8 = XCB_NONE;
        xcb_atom_t plain = XCB_NONE;
    } atoms;

    // One read of one owner's offer, through a window of its own: an answer
    // that comes after the read ended lands on a window that is gone.
    struct Read
    {
        xcb_window_t window = XCB_NONE;
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        PasteboardLimits limits;
        Clock::time_point giveUpAt;
        Clock::time_point waitUntil;
        Step step;
        QList<Step> next;
        bool incremental = false;
        qint64 limit = 0;
        QByteArray data;
        // An image's header has been looked at and is within the limit.
        bool headerChecked = false;
        PasteboardContent content;
        bool hasContent = false;
    };
    std::optional<Read> read;

    void run();
    bool open();
    xcb_atom_t intern(const char *name);
    void readCurrent(const PasteboardLimits &limits);
    void ownerChanged(xcb_window_t owner, xcb_timestamp_t time, const PasteboardLimits &limits);
    void beginRead(xcb_timestamp_t time, const PasteboardLimits &limits);
    void convert(const Step &step);
    void endRead();
    void handle(const xcb_generic_event_t *event);
    void selectionNotified(const xcb_selection_notify_event_t *event);
    void propertyNotified(const xcb_property_notify_event_t *event);
    void answerGrowing();
    bool append(const char *bytes, qint64 length);
    void stepDone();
    void nextStep();
    void refuse(const char *what, qint64 bytes);
    void deliver(const PasteboardContent &content);
    int msecsToDeadline() const;
};

X11ClipboardReader::X11ClipboardReader(Client own, QByteArray displayName, QObject *parent)
    : QObject(parent), m_worker(std::make_unique<Worker>())
{
    m_worker->reader = this;
    m_worker->own = own;
    m_worker->displayName = std::move(displayName);
    m_worker->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

X11ClipboardReader::~X11ClipboardReader()
{
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->stopping = true;
    }
    const quint64 one = 1;
    if (m_worker->wake >= 0)
        [[maybe_unused]] const ssize_t written = ::write(m_worker->wake, &one, sizeof one);
    if (m_worker->thread.joinable())
        m_worker->thread.join();
    if (m_worker->wake >= 0)
        ::close(m_worker->wake);
}

void X11ClipboardReader::follow(const PasteboardLimits &limits)
{
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->readWanted = true;
        m_worker->wantedLimits = limits;
    }
    if (!m_worker->thread.joinable()) {
        m_worker->thread = std::thread([worker = m_worker.get()] { worker->run(); });
        return;
    }
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_worker->wake, &one, sizeof one);
}

X11ClipboardReader::Client X11ClipboardReader::clientOf(void *connection)
{
    if (!connection)
        return {};
    const xcb_setup_t *setup = xcb_get_setup(static_cast<xcb_connection_t *>(connection));
    return setup ? Client{setup->resource_id_base, setup->resource_id_mask} : Client{};
}

void X11ClipboardReader::Worker::run()
{
    pthread_setname_np(pthread_self(), threadName);
    // Signals (a child process ending, say) are for the main thread: this
    // one sleeps until the X server or the main thread has something.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    if (wake < 0 || !open()) {
        qCWarning(lcClipboard) << "The clipboard cannot be followed: no X server or no XFixes extension.";
        if (c)
            xcb_disconnect(c);
        c = nullptr;
        return;
    }
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wake, POLLIN, 0}};
    for (;;) {
        bool readNow = false;
        PasteboardLimits limits;
        {
            std::lock_guard lock(mutex);
            if (stopping)
                break;
            readNow = std::exchange(readWanted, false);
            limits = wantedLimits;
        }
        if (readNow)
            readCurrent(limits);
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
                const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
                if (notify->selection == atoms.clipboard)
                    ownerChanged(notify->owner, notify->selection_timestamp, limits);
            } else {
                handle(event);
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c))
            break;
        if (read && msecsToDeadline() == 0) {
            qCDebug(lcClipboard) << "The clipboard's owner did not answer in time; its offer is left unread.";
            endRead();
        }
        xcb_flush(c);
        fds[0].revents = fds[1].revents = 0;
        // Without a read under way there is nothing to time: sleep until the
        // server or the main thread has something.
        ::poll(fds, 2, read ? msecsToDeadline() : -1);
        if (fds[1].revents & POLLIN) {
            quint64 count = 0;
            [[maybe_unused]] const ssize_t got = ::read(wake, &count, sizeof count);
        }
    }
    endRead();
    xcb_disconnect(c);
    c = nullptr;
}

int X11ClipboardReader::Worker::msecsToDeadline() const
{
    const Clock::time_point deadline = std::min(read->waitUntil, read->giveUpAt);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::max<qint64>(0, left));
}

xcb_atom_t X11ClipboardReader::Worker::intern(const char *name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_NONE);
}

bool X11ClipboardReader::Worker::open()
{
    int screenNumber = 0;
    c = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    if (!c || xcb_connection_has_error(c))
        return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return false;
    root = screens.data->root;

    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return false;
    xfixesEvent = xfixes->first_event;
    Reply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 1, 0), nullptr));
    if (!version)
        return false;

    atoms.clipboard = intern("CLIPBOARD");
    atoms.targets = intern("TARGETS");
    atoms.incr = intern("INCR");
    atoms.property = intern("VELMORAX_CLIPBOARD");
    atoms.passwordHint = intern("x-kde-passwordManagerHint");
    atoms.uriList = intern("text/uri-list");
    atoms.utf8 = intern("UTF8_STRING");
    atoms.plainUtf8 = intern("text/plain;charset=utf-8");
    atoms.plain = intern("text/plain");
    atoms.texts = {atoms.utf8, atoms.plainUtf8, XCB_ATOM_STRING, atoms.plain};
    // PNG first: lossless and what most programs offer; then every other
    // picture type Qt reads. A drawing (SVG) has no pixels of its own.
    atoms.images = {intern("image/png")};
    for (const QByteArray &type : QImageReader::supportedMimeTypes()) {
        if (type != "image/png" && !type.startsWith("image/svg"))
            atoms.images << intern(type.constData());
    }

    // Watch first, then read the owner (readCurrent): an owner that arrives
    // in between is still seen, as a notification after the read began.
    watchWindow = xcb_generate_id(c);
    xcb_create_window(c, 0, watchWindow, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
    xcb_xfixes_select_selection_input(c, watchWindow, atoms.clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(c);
    return atoms.clipboard != XCB_NONE && atoms.property != XCB_NONE && !xcb_connection_has_error(c);
}

void X11ClipboardReader::Worker::readCurrent(const PasteboardLimits &limits)
{
    Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atoms.clipboard), nullptr));
    ownerChanged(reply ? reply->owner : xcb_window_t(XCB_NONE), XCB_CURRENT_TIME, limits);
}

void X11ClipboardReader::Worker::ownerChanged(xcb_window_t owner, xcb_timestamp_t time,
                                              const PasteboardLimits &limits)
{
    // Whatever was being read belongs to an owner that has gone.
    endRead();
    if (owner == XCB_NONE)
        return;
    if (own.owns(owner)) {
        QMetaObject::invokeMethod(reader, [reader = reader] { emit reader->ownOffer(); }, Qt::QueuedConnection);
        return;
    }
    beginRead(time, limits);
}

void X11ClipboardReader::Worker::beginRead(xcb_timestamp_t time, const PasteboardLimits &limits)
{
    read.emplace();
    read->window = xcb_generate_id(c);
    read->time = time;
    read->limits = limits;
    read->giveUpAt = Clock::now() + std::chrono::milliseconds(readLimitMs);
    // Property changes on the window carry an INCR transfer's parts.
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, 0, read->window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_EVENT_MASK, &mask);
    convert(Step{Kind::targets, atoms.targets});
}

void X11ClipboardReader::Worker::convert(const Step &step)
{
    read->step = step;
    read->incremental = false;
    read->headerChecked = false;
    read->data.clear();
    switch (step.kind) {
    case Kind::targets:
        read->limit = targetsLimit;
        break;
    case Kind::image:
        read->limit = encodedImageLimit(read->limits.imageBytes);
        break;
    case Kind::urls:
    case Kind::text:
        read->limit = read->limits.textBytes;
        break;
    }
    read->waitUntil = Clock::now() + std::chrono::milliseconds(waitLimitMs);
    xcb_convert_selection(c, read->window, atoms.clipboard, step.target, atoms.property, read->time);
}

void X11ClipboardReader::Worker::endRead()
{
    if (!read)
        return;
    // Destroying the window also ends an INCR transfer that was never
    // started: its owner waits for a deletion that does not come.
    xcb_destroy_window(c, read->window);
    read.reset();
}

void X11ClipboardReader::Worker::handle(const xcb_generic_event_t *event)
{
    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_NOTIFY:
        selectionNotified(reinterpret_cast<const xcb_selection_notify_event_t *>(event));
        break;
    case XCB_PROPERTY_NOTIFY:
        propertyNotified(reinterpret_cast<const xcb_property_notify_event_t *>(event));
        break;
    default:
        // Errors (a request on a window its owner destroyed) and anything
        // else: nothing to do.
        break;
    }
}

void X11ClipboardReader::Worker::selectionNotified(const xcb_selection_notify_event_t *event)
{
    if (!read || event->requestor != read->window || event->selection != atoms.clipboard
        || event->target != read->step.target || read->incremental)
        return;
    if (event->property == XCB_NONE) {
        // The owner cannot give this type.
        if (read->step.kind == Kind::targets)
            endRead();
        else
            nextStep();
        return;
    }
    const xcb_window_t window = read->window;
    const xcb_atom_t property = event->property;
    // The type and the size, without any of the data.
    Reply<xcb_get_property_reply_t> head(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
    if (!head) {
        endRead();
        return;
    }
    if (head->type == atoms.incr) {
        Reply<xcb_get_property_reply_t> bound(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
        quint32 lowerBound = 0;
        if (bound && bound->format == 32 && xcb_get_property_value_length(bound.get()) >= 4)
            std::memcpy(&lowerBound, xcb_get_property_value(bound.get()), 4);
        if (qint64(lowerBound) > read->limit) {
            refuse("an incremental transfer", lowerBound);
            return;
        }
        // Deleting the property asks the owner for the first part.
        read->incremental = true;
        read->data.reserve(int(std::min<qint64>(lowerBound, read->limit)));
        read->waitUntil = Clock::now() + std::chrono::milliseconds(waitLimitMs);
        xcb_delete_property(c, window, property);
        return;
    }
    const qint64 size = head->bytes_after;
    if (size > read->limit) {
        xcb_delete_property(c, window, property);
        refuse("a transfer", size);
        return;
    }
    read->data.reserve(int(size));
    quint32 offset = 0;
    for (;;) {
        // Deleted with its last part (the server deletes only a property
        // read to its end).
        Reply<xcb_get_property_reply_t> part(xcb_get_property_reply(
            c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, offset, partBytes / 4), nullptr));
        if (!part) {
            endRead();
            return;
        }
        const int length = xcb_get_property_value_length(part.get());
        if (!append(static_cast<const char *>(xcb_get_property_value(part.get())), length))
            return;
        if (part->bytes_after == 0 || length == 0)
            break;
        offset += quint32(length) / 4;
    }
    stepDone();
}

void X11ClipboardReader::Worker::propertyNotified(const xcb_property_notify_event_t *event)
{
    if (!read || event->window != read->window || event->atom != atoms.property
        || event->state != XCB_PROPERTY_NEW_VALUE)
        return;
    if (!read->incremental) {
        answerGrowing();
        return;
    }
    // A little more than the room left: a part that passes the limit shows.
    const qint64 room = read->limit - read->data.size();
    Reply<xcb_get_property_reply_t> part(xcb_get_property_reply(
        c, xcb_get_property(c, 1, read->window, atoms.property, XCB_GET_PROPERTY_TYPE_ANY, 0, quint32(room / 4 + 1)),
        nullptr));
    if (!part) {
        endRead();
        return;
    }
    const int length = xcb_get_property_value_length(part.get());
    if (length == 0 && part->bytes_after == 0) {
        // The empty part ends the transfer.
        read->incremental = false;
        stepDone();
        return;
    }
    if (part->bytes_after > 0) {
        refuse("an incremental transfer", read->data.size() + length + part->bytes_after);
        return;
    }
    if (!append(static_cast<const char *>(xcb_get_property_value(part.get())), length))
        return;
    read->waitUntil = Clock::now() + std::chrono::milliseconds(waitLimitMs);
}

void X11ClipboardReader::Worker::answerGrowing()
{
    // The owner is writing its answer into the property (a large one in
    // several pieces, each a while on a busy machine): it is answering, so
    // the wait starts again; and an answer already past the limit is refused
    // without waiting for the rest.
    Reply<xcb_get_property_reply_t> head(xcb_get_property_reply(
        c, xcb_get_property(c, 0, read->window, atoms.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
    if (!head)
        return;
    if (head->type != atoms.incr && qint64(head->bytes_after) > read->limit) {
        refuse("a transfer", head->bytes_after);
        return;
    }
    read->waitUntil = Clock::now() + std::chrono::milliseconds(waitLimitMs);
}

bool X11ClipboardReader::Worker::append(const char *bytes, qint64 length)
{
    const qint64 size = read->data.size() + length;
    if (size > read->limit) {
        // Announced smaller, or not at all: stopped here, at the limit.
        refuse("a transfer", size);
        return false;
    }
    // Grown by half at a time but never past the limit, so a transfer that
    // stops just short of it holds no more than the limit.
    if (size > read->data.capacity())
        read->data.reserve(std::min<qint64>(read->limit, std::max<qint64>(size, read->data.size() * 3 / 2)));
    read->data.append(bytes, length);
    // A picture's header comes first: one announcing more pixels than the
    // limit ends the transfer before the rest arrives.
    if (read->step.kind == Kind::image && !read->headerChecked) {
        const QSize size = announcedSize(read->data);
        if (overLimit(size, read->limits.imageBytes)) {
            refuse("an image", qint64(size.width()) * size.height() * 4);
            return false;
        }
        read->headerChecked = size.isValid() || read->data.size() >= headerBytes;
    }
    return true;
}

void X11ClipboardReader::Worker::stepDone()
{
    const QByteArray data = std::exchange(read->data, QByteArray());
    switch (read->step.kind) {
    case Kind::targets: {
        QList<xcb_atom_t> offered(data.size() / 4);
        std::memcpy(offered.data(), data.constData(), size_t(offered.size()) * 4);
        if (offered.contains(atoms.passwordHint)) {
            PasteboardContent secret;
            secret.passwordManagerHint = true;
            deliver(secret);
            endRead();
            return;
        }
        const auto firstOffered = [&offered](const QList<xcb_atom_t> &wanted) {
            const auto found = std::find_if(wanted.begin(), wanted.end(),
                                            [&offered](xcb_atom_t atom) { return offered.contains(atom); });
            return found == wanted.end() ? xcb_atom_t(XCB_NONE) : *found;
        };
        read->next.clear();
        if (const xcb_atom_t image = firstOffered(atoms.images))
            read->next << Step{Kind::image, image};
        if (offered.contains(atoms.uriList))
            read->next << Step{Kind::urls, atoms.uriList};
        if (const xcb_atom_t text = firstOffered(atoms.texts))
            read->next << Step{Kind::text, text};
        break;
    }
    case Kind::image: {
        bool tooLarge = false;
        const QImage image = decodeImage(data, read->limits.imageBytes, &tooLarge);
        if (tooLarge) {
            refuse("an image", -1);
            return;
        }
        if (!image.isNull()) {
            // The picture is the entry: nothing else of the offer is needed.
            read->content.image = image;
            deliver(read->content);
            endRead();
            return;
        }
        break;
    }
    case Kind::urls:
        read->content.urls = parseUriList(data);
        read->hasContent = true;
        break;
    case Kind::text: {
        QByteArray bytes = data;
        while (bytes.endsWith('\0'))
            bytes.chop(1);
        read->content.text =
            read->step.target == XCB_ATOM_STRING ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
        read->hasContent = true;
        break;
    }
    }
    nextStep();
}

void X11ClipboardReader::Worker::nextStep()
{
    if (read->next.isEmpty()) {
        if (read->hasContent)
            deliver(read->content);
        endRead();
        return;
    }
    convert(read->next.takeFirst());
}

void X11ClipboardReader::Worker::refuse(const char *what, qint64 bytes)
{
    if (bytes >= 0)
        qCDebug(lcClipboard) << "Clipboard offer refused:" << what << "of" << bytes << "bytes is over the limit.";
    else
        qCDebug(lcClipboard) << "Clipboard offer refused:" << what << "over the limit.";
    PasteboardContent refused;
    refused.overLimit = true;
    deliver(refused);
    endRead();
}

void X11ClipboardReader::Worker::deliver(const PasteboardContent &content)
{
    qCDebug(lcClipboard) << "Clipboard offer read: image" << content.image.size() << "urls" << content.urls.size()
                         << "text" << content.text.size() << "hint" << content.passwordManagerHint << "over limit"
                         << content.overLimit;
    QMetaObject::invokeMethod(
        reader, [reader = reader, content] { emit reader->offered(content); }, Qt::QueuedConnection);
}
