/*
 * Shows the paced show in an X window through xcb, either one lent by another program or one made
 * here. Lend and Make open the connection, and both go through Prepare, which checks the window,
 * selects its events and creates the graphics context. After that the caller alternates
 * HandleEvents, which records size changes, damage and the reason to end, with Show, which draws.
 * Damage passes between them as wholeWindowStale_, and drawing stops once ending_ is set. Each
 * distinct light is uploaded once as a server-side pixmap and then copied, so a frame costs little
 * traffic.
 */
#include "saver/show_x_window.h"

#include "core/grid.h"
#include "saver/paced_show.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <xcb/xcb.h>

#include <unistd.h>

namespace nightglow::saver {

namespace {

// Frees what xcb hands out with malloc.
template <typename T>
struct Freed {
    // One holder per reply: a copy would free it twice. Null is fine, since free ignores it, so a
    // failed request can be held and tested.
    T* p;
    ~Freed() { std::free(p); }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};
// Lets a declaration such as "const Freed reply{...}" take T from the pointer.
template <typename T>
Freed(T*) -> Freed<T>;

std::string WindowName(std::uint32_t window)
{
    // "0x", eight digits and the end mark need 11 bytes at most. The result has the form
    // --window-id accepts.
    char text[32];
    std::snprintf(text, sizeof text, "0x%x", window);
    return text;
}

// Fits an 8-bit colour part into the bits a visual gives it. For mask 0xF800, five bits, 0xFF is
// shifted right by 3 to 0x1F and then left by 11 to 0xF800; for a ten-bit mask it is first shifted
// left by 2.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask)
{
    // An empty mask has no lowest bit to shift to: countr_zero would give 32, which is no valid
    // shift for 32 bits.
    if (mask == 0)
        return 0;
    const int bits = std::popcount(mask);
    const std::uint32_t scaled = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
    return (scaled << std::countr_zero(mask)) & mask;
}

// A window's attributes name its visual by id only; the class and colour masks are in the setup
// data. The result points into that data, which belongs to the connection, so it must not be freed
// or used after the disconnect.
const xcb_visualtype_t* FindVisual(const xcb_setup_t* setup, xcb_visualid_t id)
{
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == id)
                    return visuals.data;
    return nullptr;
}

// The space a pixel takes in an image, which can exceed its depth: depth 24 is commonly stored in
// 32 bits. The 0 for an unlisted depth makes Prepare refuse the window.
int BitsPerPixel(const xcb_setup_t* setup, std::uint8_t depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel;
    return 0;
}

} // namespace

std::unique_ptr<ShowXWindow> ShowXWindow::Lend(std::optional<std::uint32_t> window, std::string& error)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, so the failure is asked for separately and
    // the object still has to be disconnected.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        error = "Cannot open the display";
        return nullptr;
    }
    if (!window) {
        auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        // The display name may choose a screen, as ":0.1" does; its number comes back from
        // xcb_connect and the root window is that screen's.
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        window = screens.data->root;
    }
    // From here the object owns the connection, so a failing Prepare closes it through the
    // destructor.
    std::unique_ptr<ShowXWindow> lent(new ShowXWindow(connection, *window));
    // Structure for resizes and destruction, exposure for repaints; nothing of the input, which
    // belongs to the program that lent the window.
    if (!lent->Prepare(XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE, error))
        return nullptr;
    return lent;
}

std::unique_ptr<ShowXWindow> ShowXWindow::Make(Kind kind, std::string& error)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        error = "Cannot open the display";
        return nullptr;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;
    // The id is only reserved here; the window exists on the server once the create request below
    // has been handled.
    std::unique_ptr<ShowXWindow> own(new ShowXWindow(connection, xcb_generate_id(connection)));
    own->fullScreen_ = kind == Kind::FullScreen;
    const std::uint16_t width = own->fullScreen_ ? screen->width_in_pixels : kGridMinWidth;
    const std::uint16_t height = own->fullScreen_ ? screen->height_in_pixels : kGridMinHeight;
    // Black at once, before the first frame and wherever the server uncovers it.
    const std::uint32_t values[] = {screen->black_pixel, own->fullScreen_ ? own->BlankCursor(screen->root) : 0};
    xcb_create_window(connection, screen->root_depth, own->window_, screen->root, 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | (own->fullScreen_ ? XCB_CW_CURSOR : 0), values);

    // The properties are set before the window is mapped, so a window manager finds them when it
    // first takes the window over.
    const auto text = [&](std::uint32_t property, std::uint32_t type, std::string_view value) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, own->window_, property, type, 8,
                            static_cast<std::uint32_t>(value.size()), value.data());
    };
    text(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Nightglow");
    text(own->Atom("_NET_WM_NAME"), own->Atom("UTF8_STRING"), "Nightglow");
    // Two strings, instance and class, each with its own end mark: 15 + 1 + 9 + 1 = 26 bytes. The
    // length is given because a view made from the bare literal would stop at the first mark.
    text(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, std::string_view("nightglow-saver\0Nightglow\0", 26));
    const std::uint32_t pid = static_cast<std::uint32_t>(::getpid()); // how tools find a program's windows
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, own->window_, own->Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL,
                        32, 1, &pid);
    own->deleteWindow_ = own->Atom("WM_DELETE_WINDOW");
    // Announces that the window wants a message when the user closes it; without this a window
    // manager would usually cut the connection instead.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, own->window_, own->Atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32,
                        1, &own->deleteWindow_);
    std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
    if (own->fullScreen_) {
        // A window manager makes it cover its monitor and stay on top; without one it already
        // covers the screen.
        const std::uint32_t state = own->Atom("_NET_WM_STATE_FULLSCREEN");
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, own->window_, own->Atom("_NET_WM_STATE"), XCB_ATOM_ATOM,
                            32, 1, &state);
        events |= XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_POINTER_MOTION;
        // Where the pointer rests before the show. HandleEvents measures motion from here, so that
        // a small jolt, or an event without real movement, does not end it.
        const Freed pointer{xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr)};
        if (pointer) {
            own->pointerX_ = pointer->root_x;
            own->pointerY_ = pointer->root_y;
        }
    }
    // Must come before the map request: the map and the first exposure are reported only to a
    // client that has already selected them.
    if (!own->Prepare(events, error))
        return nullptr;
    xcb_map_window(connection, own->window_);
    if (own->fullScreen_) {
        // Also asked of the window manager as for a mapped window: some read the property only
        // now and then, and would keep it as an ordinary, decorated window.
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        ask.window = own->window_;
        ask.type = own->Atom("_NET_WM_STATE");
        ask.data.data32[0] = 1; // add
        ask.data.data32[1] = own->Atom("_NET_WM_STATE_FULLSCREEN");
        ask.data.data32[3] = 1; // from an application
        // Sent to the root window with the substructure masks, because that is where a window
        // manager listens for such requests.
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ask));
    }
    // xcb only queues requests; without the flush the window might not appear until something else
    // sends the queue.
    xcb_flush(connection);
    return own;
}

// Waits for the server's answer on every call, so keep it out of the drawing path. The atom is
// created when it does not exist yet, and a failed request gives XCB_ATOM_NONE, which is 0.
std::uint32_t ShowXWindow::Atom(const char* name) const
{
    const Freed reply{xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr)};
    return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

std::uint32_t ShowXWindow::BlankCursor(std::uint32_t root)
{
    // A cursor whose one pixel is masked out: the pointer is there, but nothing shows.
    const std::uint32_t pixmap = xcb_generate_id(connection_);
    // Depth 1 because a cursor's source and mask must be bitmaps. A new pixmap's content is
    // undefined, hence the fill with 0 below.
    xcb_create_pixmap(connection_, 1, pixmap, root, 1, 1);
    const std::uint32_t clear = xcb_generate_id(connection_);
    const std::uint32_t zero = 0;
    xcb_create_gc(connection_, clear, pixmap, XCB_GC_FOREGROUND, &zero);
    const xcb_rectangle_t pixel{0, 0, 1, 1};
    xcb_poly_fill_rectangle(connection_, pixmap, clear, 1, &pixel);
    const std::uint32_t cursor = xcb_generate_id(connection_);
    xcb_create_cursor(connection_, cursor, pixmap, pixmap, 0, 0, 0, 0, 0, 0, 0, 0);
    // The cursor stays valid without them: the server keeps what it needs, even if only until the
    // last use ends.
    xcb_free_gc(connection_, clear);
    xcb_free_pixmap(connection_, pixmap);
    return cursor;
}

// Takes over the connection, which the destructor closes. The size, masks and graphics context are
// not usable until Prepare has succeeded.
ShowXWindow::ShowXWindow(xcb_connection_t* connection, std::uint32_t window) : connection_(connection), window_(window)
{
}

ShowXWindow::~ShowXWindow()
{
    // The server frees the pictures and the graphics context with the connection.
    xcb_disconnect(connection_);
}

// Works alike for both kinds of window: the server handles requests in order, so a window created
// just before already answers here. On false the error text is set and the caller drops the
// object.
bool ShowXWindow::Prepare(std::uint32_t events, std::string& error)
{
    const std::string name = WindowName(window_);
    const Freed geometry{xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr)};
    const Freed attributes{
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window_), nullptr)};
    if (!geometry || !attributes) {
        error = "There is no window " + name;
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const xcb_visualtype_t* visual = FindVisual(setup, attributes->visual);
    // Pixels are sent as 32-bit words straight from memory, and xcb does not swap them. Both sides
    // must therefore agree: little with little or big with big.
    const bool hostOrder =
        (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) == (std::endian::native == std::endian::little);
    // An input-only window has no pixels. The colour masks are needed by Channel, and the 32-bit
    // layout by PutImage, which counts four bytes a pixel.
    if (attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT || !visual
        || (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR && visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR)
        || BitsPerPixel(setup, geometry->depth) != 32 || !hostOrder) {
        error = "Cannot draw in window " + name + ": it has no 24- or 32-bit true-colour visual";
        return false;
    }
    depth_ = geometry->depth;
    redMask_ = visual->red_mask;
    greenMask_ = visual->green_mask;
    blueMask_ = visual->blue_mask;
    // The limit comes in units of four bytes.
    maxRequestBytes_ = static_cast<std::size_t>(xcb_get_maximum_request_length(connection_)) * 4;

    // The checked form waits for the verdict, so a window destroyed since the queries above is
    // reported here rather than as an event later. The mask is this client's own; what the lender
    // selected is unaffected.
    Freed selectError{xcb_request_check(
        connection_, xcb_change_window_attributes_checked(connection_, window_, XCB_CW_EVENT_MASK, &events))};
    if (selectError) {
        error = "There is no window " + name;
        return false;
    }
    gc_ = xcb_generate_id(connection_);
    // Again in mask order: foreground, then graphics exposures. These are off because otherwise
    // each copy of a stamp would send back an event.
    const std::uint32_t values[] = {Pixel(clBlack), 0};
    xcb_create_gc(connection_, gc_, window_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    // The starting size, which the caller reads before any event has arrived.
    width_ = geometry->width;
    height_ = geometry->height;
    xcb_flush(connection_);
    return true;
}

// For waiting in poll. It shows bytes still in the socket, not events xcb has already queued, so
// HandleEvents must also run after drawing.
int ShowXWindow::fd() const
{
    return xcb_get_file_descriptor(connection_);
}

// Empties the queue without waiting. True means the window needs drawing again; the caller should
// then place the lights for width() and height() before Show. Once an ending is recorded the
// answer is false.
bool ShowXWindow::HandleEvents()
{
    bool redraw = false;
    // Each event is allocated by xcb and freed at the bottom of the loop, so a case must leave by
    // break, not by return or continue.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The top bit only marks events sent by another client; masking it lets both sorts reach
        // the same case. Type 0 is an error from an earlier unchecked request.
        switch (event->response_type & 0x7F) {
        case 0: {
            const auto* error = reinterpret_cast<xcb_generic_error_t*>(event);
            // Drawing in a window destroyed a moment ago is no fault of ours.
            if (error->error_code == XCB_WINDOW || error->error_code == XCB_DRAWABLE)
                ending_ = Ending::WindowGone;
            break;
        }
        case XCB_EXPOSE:
            // The count says how many exposures of the same series follow. Waiting for 0 gives one
            // full redraw instead of one per rectangle.
            if (reinterpret_cast<xcb_expose_event_t*>(event)->count == 0) {
                wholeWindowStale_ = true;
                redraw = true;
            }
            break;
        case XCB_CONFIGURE_NOTIFY: {
            const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            // The notice also comes for moves, which need no redraw, so only a change of size
            // counts.
            if (configure->window == window_ && (configure->width != width_ || configure->height != height_)) {
                width_ = configure->width;
                height_ = configure->height;
                wholeWindowStale_ = true;
                redraw = true;
            }
            break;
        }
        case XCB_KEY_PRESS:
        case XCB_BUTTON_PRESS:
            ending_ = Ending::UserInput; // selected in full screen only
            break;
        case XCB_MOTION_NOTIFY: {
            const auto* motion = reinterpret_cast<xcb_motion_notify_event_t*>(event);
            if (std::abs(motion->root_x - pointerX_) > kPointerSlack
                || std::abs(motion->root_y - pointerY_) > kPointerSlack)
                ending_ = Ending::UserInput;
            break;
        }
        // Focus can be given only to a viewable window, which is why it waits for this event
        // instead of following the map request in Make.
        case XCB_MAP_NOTIFY:
            // Keys go to it even without a window manager to give it the focus.
            if (fullScreen_)
                xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
            break;
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            // The test against 0 keeps a message from matching when no close atom was obtained.
            if (deleteWindow_ != 0 && message->format == 32 && message->data.data32[0] == deleteWindow_)
                ending_ = Ending::UserInput; // closed by the user through the window manager
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == window_)
                ending_ = Ending::WindowGone;
            break;
        default:
            break;
        }
        std::free(event);
    }
    // A null event means either an empty queue or a broken connection. Checked last, so a lost
    // server outranks an ending found in the loop.
    if (xcb_connection_has_error(connection_))
        ending_ = Ending::ServerGone;
    return redraw && ending_ == Ending::None;
}

// The canvas colour holds red in the lowest byte, then green, then blue. With a red mask of
// 0xFF0000, the colour 0x0000FF becomes the pixel 0xFF0000.
std::uint32_t ShowXWindow::Pixel(TColor colour) const
{
    return Channel(colour & 0xFF, redMask_) | Channel((colour >> 8) & 0xFF, greenMask_)
        | Channel((colour >> 16) & 0xFF, blueMask_);
}

void ShowXWindow::PutImage(std::uint32_t drawable, int x, int y, int width, const std::vector<std::uint32_t>& pixels)
{
    // In strips of rows that fit one request.
    const int height = static_cast<int>(pixels.size()) / std::max(width, 1);
    // The 64 bytes leave room for the request's own header. With a limit of 262140 bytes and a
    // width of 1000, (262140 - 64) / 4000 gives 65 rows, so an image of 150 rows goes in strips of
    // 65, 65 and 20.
    const int rowsPerRequest =
        std::max<int>(1, static_cast<int>((maxRequestBytes_ - 64) / (static_cast<std::size_t>(width) * 4)));
    for (int row = 0; row < height; row += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, height - row);
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc_, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y + row), 0, depth_, static_cast<std::uint32_t>(rows * width * 4),
                      reinterpret_cast<const std::uint8_t*>(pixels.data() + static_cast<std::size_t>(row) * width));
    }
}

// Finds the pixmap for a light or makes it, and returns its index rather than a reference, since
// stamps_ may move as it grows. The scale is not part of the search, so the list must hold stamps
// of one scale only; Show sees to that.
std::size_t ShowXWindow::StampFor(const Light& light, int scale)
{
    for (std::size_t i = 0; i < stamps_.size(); ++i)
        if (stamps_[i].light == light)
            return i;
    const int k = scale;
    const int side = kCellSize * k;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
    // Each canvas pixel becomes a block of k by k: at scale 3, columns 0 to 2 read canvas column 0
    // and columns 3 to 5 read column 1.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            pixels[static_cast<std::size_t>(y) * side + x] =
                Pixel(Canvas::ColorOfBits(light[static_cast<std::size_t>(y / k * kCellSize + x / k)]));
    const std::uint32_t pixmap = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, depth_, pixmap, window_, static_cast<std::uint16_t>(side),
                      static_cast<std::uint16_t>(side));
    PutImage(pixmap, 0, 0, side, pixels);
    stamps_.push_back({light, pixmap});
    return stamps_.size() - 1;
}

// Makes the indices in shownStamp_ meaningless, so the whole window has to be marked stale along
// with it.
void ShowXWindow::FreeStamps()
{
    for (const Stamp& stamp : stamps_)
        xcb_free_pixmap(connection_, stamp.pixmap);
    stamps_.clear();
}

void ShowXWindow::Show(const PacedShow& show)
{
    if (ending_ != Ending::None)
        return;
    const Canvas& lights = show.lights();
    const LightPlacement& placement = show.placement();
    // Comes before the stale check, which then clears the window and the old indices in the same
    // call.
    if (placement.scale != stampScale_) {
        FreeStamps(); // made at the old scale
        stampScale_ = placement.scale;
        wholeWindowStale_ = true;
    }
    if (wholeWindowStale_) {
        const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_)};
        xcb_poly_fill_rectangle(connection_, window_, gc_, 1, &all);
        // -1 says that nothing is shown in the cell since the fill, so each light is copied again,
        // also at a new position after a resize.
        shownStamp_.assign(kGridCells, -1);
        wholeWindowStale_ = false;
    }
    if (placement.scale == 0) {
        ShowScaledDown(show);
    } else {
        // A light's box holds nothing but that light, so equal boxes look the same wherever
        // they are: one stamp serves every light of a colour.
        const int k = placement.scale;
        const std::uint32_t* bits = lights.Bits();
        for (int p = 0; p < kGridCells; ++p) {
            const Cell cell = kCellOrder[static_cast<std::size_t>(p)];
            Light light;
            // Copies the cell row by row, stepping by the canvas width, into the packed order
            // StampFor reads.
            for (int y = 0; y < kCellSize; ++y)
                std::copy_n(bits + static_cast<std::size_t>(cell.y + y) * lights.Width() + cell.x, kCellSize,
                            light.begin() + y * kCellSize);
            int& shown = shownStamp_[static_cast<std::size_t>(p)];
            // Most lights stay as they are from one frame to the next.
            if (shown >= 0 && stamps_[static_cast<std::size_t>(shown)].light == light)
                continue;
            const int stamp = static_cast<int>(StampFor(light, k));
            if (shown == stamp)
                continue;
            shown = stamp;
            const int side = kCellSize * k;
            xcb_copy_area(connection_, stamps_[static_cast<std::size_t>(stamp)].pixmap, window_, gc_, 0, 0,
                          static_cast<std::int16_t>(placement.x + (cell.x - kShownLights.x1) * k),
                          static_cast<std::int16_t>(placement.y + (cell.y - kShownLights.y1) * k),
                          static_cast<std::uint16_t>(side), static_cast<std::uint16_t>(side));
        }
    }
    xcb_flush(connection_);
}

void ShowXWindow::ShowScaledDown(const PacedShow& show)
{
    // A settings program's small preview: every pixel sampled from the nearest canvas pixel.
    const Canvas& lights = show.lights();
    const LightPlacement& placement = show.placement();
    const int w = placement.width;
    const int h = placement.height;
    // No room for a picture; the window keeps the black fill.
    if (w <= 0 || h <= 0)
        return;
    const int lightsWidth = kShownLights.x2 - kShownLights.x1;
    const int lightsHeight = kShownLights.y2 - kShownLights.y1;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        // Multiplies before dividing to keep the fraction: with 250 canvas rows on 100, row 99
        // reads row 247, while dividing first would reach only 198. As y stays below h, the result
        // stays inside the area.
        const int sy = kShownLights.y1 + y * lightsHeight / h;
        for (int x = 0; x < w; ++x)
            pixels[static_cast<std::size_t>(y) * w + x] =
                Pixel(lights.Pixels(kShownLights.x1 + x * lightsWidth / w, sy));
    }
    // Sends the whole picture on each call; stamps and shownStamp_ play no part at this scale.
    PutImage(window_, placement.x, placement.y, w, pixels);
}

} // namespace nightglow::saver
