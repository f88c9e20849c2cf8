#pragma once

#include "live/target.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nightglow::saver {

// What the program was started for, by its first command-line parameter.
enum class Mode {
    SetPassword, // "/A"
    Preview,     // "/P"
    Configure,   // "/C"
    Play,        // anything else, no parameter included
    LentWindow,  // play in a window a screen-saver program lends: --root, --window-id ID, XSCREENSAVER_WINDOW
    FullScreen,  // --fullscreen: the lent window's show over the whole screen, until a key or the mouse
    OwnWindow,   // --window: the same in an ordinary window of its own, until it is closed
    Help,        // --help
    Version,     // --version
};

// Upper-cased in ASCII only and compared whole, so "/c:1234" plays.
Mode SelectMode(std::string_view firstParameter);

// Reads argv before QApplication exists: Qt takes some options out of the list.
// `lenderWindow` is XSCREENSAVER_WINDOW's value, nullptr when it is not set.
Mode SelectMode(int argc, const char* const* argv, const char* lenderWindow);

// A window id as screen-saver programs write it: decimal or 0x hexadecimal, above zero.
std::optional<std::uint32_t> ParseWindowId(std::string_view text);

// How to play in a lent window. The window is the --window-id one, else XSCREENSAVER_WINDOW's,
// else (none here) the root window; --file and --speed, anywhere after the first parameter,
// override the stored settings, and --send mirrors the show to the lights at a URL as it plays.
struct LentOptions {
    std::optional<std::uint32_t> window;
    std::optional<std::string> file;
    std::optional<std::int32_t> speed;
    std::optional<live::Target> send;
    std::string error; // a bad value the program must report; empty when all is well
};

LentOptions ParseLentOptions(int argc, const char* const* argv, const char* lenderWindow);

} // namespace nightglow::saver
