#pragma once

#include "core/canvas.h"
#include "core/grid.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace nightglow::saver {

class PacedShow;

// The window a show draws in, through xcb directly: a window another program lends us (no
// second window, no cursor change, no input selected), or one of our own, full-screen or
// ordinary. Through X on purpose, also in a Wayland session (XWayland): the lights are kept on the server as one
// small picture per distinct light, scaled once; a frame then costs one copy per light that
// changed instead of sending the whole picture (at 1920 × 1080 about a tenth of the processor
// time).
class ShowXWindow {
public:
    // Why the show ends, once it must.
    enum class Ending {
        None,
        WindowGone, // destroyed by whoever lent it
        ServerGone, // the connection to the X server broke
        UserInput,  // our own window: closed, or in full screen a key, a click or a move
    };
    enum class Kind { FullScreen, Ordinary };

    // The mouse may move this far (in either direction) before it ends a full-screen show: a
    // desk that is bumped or a pointer that jitters does not end it.
    static constexpr int kPointerSlack = 5;

    // The named window, or the screen's root window. Null with `error` set when the display
    // cannot be opened or the window cannot be drawn in.
    static std::unique_ptr<ShowXWindow> Lend(std::optional<std::uint32_t> window, std::string& error);
    // A window of our own on the default screen: black, full-screen without a cursor, or
    // ordinary at the size of the grid and resizable. Null with `error` set when the display
    // cannot be opened or has no visual we can draw with.
    static std::unique_ptr<ShowXWindow> Make(Kind kind, std::string& error);
    ~ShowXWindow();
    ShowXWindow(const ShowXWindow&) = delete;
    ShowXWindow& operator=(const ShowXWindow&) = delete;

    // The connection's descriptor, to wait on for events.
    int fd() const;

    // Handles every event that has arrived. True when the window was exposed or resized and must
    // be shown whole again (its new size in width() and height()).
    bool HandleEvents();
    Ending ending() const { return ending_; }

    // Shows the lights where the show places them: only what changed since the last call unless
    // the window needs all of it again.
    void Show(const PacedShow& show);

    int width() const { return width_; }
    int height() const { return height_; }

private:
    // The pixels of one light's box as the canvas stores them, and the same scaled up on the
    // server.
    using Light = std::array<std::uint32_t, kCellSize * kCellSize>;
    struct Stamp {
        Light light;
        std::uint32_t pixmap;
    };

    ShowXWindow(xcb_connection_t* connection, std::uint32_t window);
    bool Prepare(std::uint32_t events, std::string& error);
    std::uint32_t Atom(const char* name) const;
    std::uint32_t BlankCursor(std::uint32_t root);
    std::uint32_t Pixel(TColor colour) const;
    std::size_t StampFor(const Light& light, int scale);
    void PutImage(std::uint32_t drawable, int x, int y, int width, const std::vector<std::uint32_t>& pixels);
    void ShowScaledDown(const PacedShow& show);
    void FreeStamps();

    xcb_connection_t* connection_;
    std::uint32_t window_;
    std::uint32_t gc_ = 0;
    std::uint8_t depth_ = 0;
    std::uint32_t redMask_ = 0, greenMask_ = 0, blueMask_ = 0;
    std::size_t maxRequestBytes_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool wholeWindowStale_ = true;
    Ending ending_ = Ending::None;
    bool fullScreen_ = false;
    std::uint32_t deleteWindow_ = 0;  // WM_DELETE_WINDOW, when the window is ours
    int pointerX_ = 0, pointerY_ = 0; // where the pointer was when the full-screen show began
    int stampScale_ = 0;              // the scale the stamps were made at
    std::vector<Stamp> stamps_;
    std::vector<int> shownStamp_; // per cell, the stamp on screen; -1 when none
};

} // namespace nightglow::saver
