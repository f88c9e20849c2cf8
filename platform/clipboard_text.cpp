/*
 * Reads clipboard text under a size limit, asking the X11 selection owner directly and falling
 * back on Qt when that route does not apply. The direct route opens its own connection, asks the
 * owner which types it offers, has it convert the text to one of them, and takes the result whole
 * or in INCR pieces. One property on a hidden window carries each answer in turn, and its size is
 * looked at before its bytes are fetched. The outcome tells ClipboardText whether to use the
 * bytes, ask Qt or report the text as too large.
 */
#include "platform/clipboard_text.h"
#include "platform/xcb_atom.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace nightglow::platform {

namespace {

using Outcome = ClipboardRead::Outcome;

// How long an owner may stay silent, as Qt allows it.
constexpr auto kOwnerTimeout = std::chrono::seconds(5);

// Replies and events from xcb are allocated with malloc, so they must go back through free, not
// delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// xcb_connect returns an object even when it fails, and that one needs disconnecting as well.
struct ConnectionCloser {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// A connection and a hidden window of our own, so that Qt's event loop never sees the
// transfer's events.
class Requestor {
public:
    Requestor() : connection_(xcb_connect(nullptr, &screen_number_))
    {
        // Returning early leaves window_ at 0, which ok() reports as failure; callers must check
        // it before using the other methods.
        if (xcb_connection_has_error(connection_.get()))
            return;
        // Steps to the default screen, whose number xcb_connect has stored in screen_number_.
        xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection_.get()));
        for (int i = 0; i < screen_number_ && screen.rem > 0; ++i)
            xcb_screen_next(&screen);
        if (screen.rem == 0)
            return;
        window_ = xcb_generate_id(connection_.get());
        // NextPiece depends on these events; without the mask an INCR transfer would wait until
        // the timeout.
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_.get(), XCB_COPY_FROM_PARENT, window_, screen.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        property_ = Atom(connection_.get(), "NIGHTGLOW_PASTE");
    }

    bool ok() const { return window_ != 0 && property_ != XCB_ATOM_NONE; }
    xcb_connection_t* connection() const { return connection_.get(); }

    xcb_window_t Owner(xcb_atom_t selection) const
    {
        Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
            connection(), xcb_get_selection_owner(connection(), selection), nullptr));
        // A failed request counts as a clipboard without an owner.
        return reply ? reply->owner : xcb_window_t{XCB_NONE};
    }

    // Asks the owner for TARGET; false when it refuses or does not answer.
    bool Convert(xcb_atom_t selection, xcb_atom_t target)
    {
        xcb_convert_selection(connection(), window_, selection, target, property_, XCB_CURRENT_TIME);
        xcb_flush(connection());
        for (;;) {
            Reply<xcb_generic_event_t> event = NextEvent();
            if (!event)
                return false;
            if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
                const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
                // A refusing owner answers with property None, so the comparison yields false.
                // Notifications for other selections are skipped.
                if (notify->selection == selection)
                    return notify->property == property_;
            }
        }
    }

    // The type and length of our property, without its value.
    Reply<xcb_get_property_reply_t> Peek() const { return Get(0, false); }
    // The first LENGTH bytes of our property, deleting it (which asks an INCR owner for more).
    Reply<xcb_get_property_reply_t> Take(std::uint32_t length) const { return Get(length / 4 + 1, true); }

    void Delete() const
    {
        xcb_delete_property(connection(), window_, property_);
        // The deletion has no reply to wait for, so without a flush it could stay in the output
        // buffer while NextEvent waits for the owner to react to it.
        xcb_flush(connection());
    }

    // Waits until the owner has put the next piece of an INCR transfer in our property.
    bool NextPiece()
    {
        for (;;) {
            Reply<xcb_generic_event_t> event = NextEvent();
            if (!event)
                return false;
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
                // Our own deletions are announced on the same property with another state and must
                // not be taken for a new piece.
                if (notify->atom == property_ && notify->state == XCB_PROPERTY_NEW_VALUE)
                    return true;
            }
        }
    }

private:
    // Lengths count in words of 4 bytes. Zero words fetch no value but still give the type, with
    // the full size in bytes_after. Take(10) asks for 10 / 4 + 1 = 3 words, or 12 bytes; it must
    // cover the whole value, because the server deletes a property only when nothing of it is left
    // unread.
    Reply<xcb_get_property_reply_t> Get(std::uint32_t words, bool remove) const
    {
        return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
            connection(), xcb_get_property(connection(), remove, window_, property_, XCB_ATOM_ANY, 0, words),
            nullptr));
    }

    Reply<xcb_generic_event_t> NextEvent()
    {
        // The deadline is renewed for each event, so a long transfer may take more than the
        // timeout in total as long as events keep coming.
        const auto deadline = std::chrono::steady_clock::now() + kOwnerTimeout;
        for (;;) {
            // Looks in xcb's queue before sleeping: an event read from the socket along with an
            // earlier reply would not make the descriptor readable again.
            if (xcb_generic_event_t* event = xcb_poll_for_event(connection()))
                return Reply<xcb_generic_event_t>(event);
            if (xcb_connection_has_error(connection()))
                return nullptr;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return nullptr;
            pollfd fd{xcb_get_file_descriptor(connection()), POLLIN, 0};
            // The result of poll is not needed: after data, a timeout or an interrupting signal,
            // the loop checks the queue and the deadline again.
            poll(&fd, 1, static_cast<int>(left.count()));
        }
    }

    // Must stay declared before connection_: members are initialised in this order, and a later
    // initialiser would overwrite with 0 the number xcb_connect stored.
    int screen_number_ = 0;
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection_;
    xcb_window_t window_ = 0;
    xcb_atom_t property_ = XCB_ATOM_NONE;
};

// The span points into the reply, which must outlive it. The value length is in bytes, so 12 bytes
// hold 3 atoms; a property of another format gives an empty list.
std::span<const xcb_atom_t> Atoms(const xcb_get_property_reply_t& reply)
{
    if (reply.format != 32)
        return {};
    return {static_cast<const xcb_atom_t*>(xcb_get_property_value(&reply)),
            static_cast<std::size_t>(xcb_get_property_value_length(&reply)) / sizeof(xcb_atom_t)};
}

// The first of the wanted types the owner offers.
xcb_atom_t ChooseTarget(Requestor& requestor, xcb_atom_t clipboard, const char* preferred_type)
{
    xcb_connection_t* c = requestor.connection();
    if (!requestor.Convert(clipboard, Atom(c, "TARGETS")))
        return XCB_ATOM_NONE;
    const Reply<xcb_get_property_reply_t> size = requestor.Peek();
    const Reply<xcb_get_property_reply_t> offered = size ? requestor.Take(size->bytes_after) : nullptr;
    if (!offered)
        return XCB_ATOM_NONE;
    // The outer loop runs over our names, so our order of preference decides and not the order in
    // which the owner lists its types.
    for (const char* name : {preferred_type, "UTF8_STRING", "text/plain;charset=utf-8"}) {
        const xcb_atom_t wanted = Atom(c, name);
        for (xcb_atom_t atom : Atoms(*offered)) {
            if (atom == wanted && wanted != XCB_ATOM_NONE)
                return wanted;
        }
    }
    return XCB_ATOM_NONE;
}

void Append(ClipboardRead& read, const xcb_get_property_reply_t& piece)
{
    const int length = xcb_get_property_value_length(&piece);
    read.bytes.append(static_cast<const char*>(xcb_get_property_value(&piece)), length);
    read.received += length;
}

// Reads the owner's pieces one by one, looking at each one's size before taking it.
ClipboardRead ReadIncrementally(Requestor& requestor, qint64 limit)
{
    ClipboardRead read{Outcome::Read, {}, 0};
    requestor.Delete(); // starts the transfer
    for (;;) {
        if (!requestor.NextPiece())
            return {Outcome::Read, {}, read.received}; // the owner went silent: nothing, as Qt gives
        const Reply<xcb_get_property_reply_t> size = requestor.Peek();
        if (!size)
            return {Outcome::Read, {}, read.received};
        // The empty piece is deleted too, which tells the owner that the transfer was received to
        // its end.
        if (size->bytes_after == 0) {
            requestor.Delete();
            return read; // an empty piece ends the transfer
        }
        // Checked before the piece is taken: with a limit of 1000, 900 bytes received and 200
        // waiting, it stays untaken and received remains 900.
        if (read.received + size->bytes_after > limit)
            return {Outcome::TooLarge, {}, read.received};
        const Reply<xcb_get_property_reply_t> piece = requestor.Take(size->bytes_after);
        if (!piece)
            return {Outcome::Read, {}, read.received};
        Append(read, *piece);
    }
}

} // namespace

ClipboardRead ReadOtherProgramsClipboard(const char* preferred_type, qint64 limit)
{
    // While this function waits, our own event loop cannot answer a request, so a clipboard we own
    // is left to Qt.
    if (qApp->nativeInterface<QNativeInterface::QX11Application>() == nullptr ||
        QGuiApplication::clipboard()->ownsClipboard())
        return {};
    Requestor requestor;
    if (!requestor.ok())
        return {};
    xcb_connection_t* c = requestor.connection();
    const xcb_atom_t clipboard = Atom(c, "CLIPBOARD");
    // Without an owner the result is an empty text, not NotRead, so ClipboardText does not go on
    // to ask Qt.
    if (requestor.Owner(clipboard) == XCB_NONE)
        return {Outcome::Read, {}, 0};
    const xcb_atom_t target = ChooseTarget(requestor, clipboard, preferred_type);
    if (target == XCB_ATOM_NONE || !requestor.Convert(clipboard, target))
        return {};
    const Reply<xcb_get_property_reply_t> size = requestor.Peek();
    if (!size)
        return {};
    // A property of type INCR announces a transfer in pieces and does not hold the text itself.
    if (size->type == Atom(c, "INCR"))
        return ReadIncrementally(requestor, limit);
    if (size->bytes_after > limit)
        return {Outcome::TooLarge, {}, 0};
    ClipboardRead read{Outcome::Read, {}, 0};
    if (const Reply<xcb_get_property_reply_t> whole = requestor.Take(size->bytes_after))
        Append(read, *whole);
    return read;
}

std::optional<QByteArray> ClipboardText(const char* preferred_type, qint64 limit)
{
    ClipboardRead other = ReadOtherProgramsClipboard(preferred_type, limit);
    QByteArray bytes = std::move(other.bytes);
    // Qt is asked only for NotRead; an owner that fell silent during a transfer gives empty text
    // instead of a second wait.
    if (other.outcome == Outcome::NotRead) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data)
            return QByteArray();
        bytes = data->data(QLatin1String(preferred_type));
        if (bytes.isEmpty())
            bytes = data->hasFormat(QStringLiteral("text/plain")) ? data->data(QStringLiteral("text/plain"))
                                                                  : data->text().toUtf8();
    }
    // Text from Qt is already in memory and is measured here. Exactly LIMIT bytes still pass.
    if (other.outcome == Outcome::TooLarge || bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

} // namespace nightglow::platform
