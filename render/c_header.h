#pragma once

#include "core/frame_list.h"
#include "live/lights_options.h"
#include "render/byte_sink.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace nightglow::render {

// Boards the code is checked against: the flash a program may fill.
enum class Board { uno, nano, mega };
struct BoardSpec {
    const char* name;
    const char* mcu;     // avr-gcc's -mmcu
    std::uint32_t flash; // bytes beside the boot loader
    const char* pin;     // the strip's data pin: Arduino's name, then the port's
    char port;
    int bit;
    std::uint32_t playerCode; // room for the player's code beside the data (avr-size, with a margin)
};
const BoardSpec& SpecOf(Board board);
std::optional<Board> BoardNamed(std::string_view name);

// The order a strip takes a light's three bytes in: for each byte sent, which of red (0),
// green (1) and blue (2).
using ColourOrder = std::array<std::uint8_t, 3>;
std::optional<ColourOrder> ColourOrderNamed(std::string_view name); // "rgb", "grb", … any order of the three
std::string ColourOrderName(const ColourOrder& order);
inline constexpr ColourOrder kGrb = {1, 0, 2}; // WS2812's

struct CodeOptions {
    live::LightsOptions lights;
    int fps = 50;
    ColourOrder order = kGrb;
    Board board = Board::uno;
    std::string stem = "show"; // every name's prefix: the header's file name without .h
    bool player = false;       // also the AVR player
};

// What a show costs in flash, worked out before anything is written.
struct CodeSize {
    std::uint64_t storedFrames = 0; // runs of identical frames count once
    std::uint32_t recordBytes = 0;  // one stored frame: its duration and its lamps
    std::uint64_t dataBytes = 0;    // every stored frame and the palette
    std::uint64_t flashBytes = 0;   // the data and the player's code
    std::uint32_t boardFlash = 0;
    std::uint64_t framesThatFit = 0;     // of the stored frames, from the first
    std::uint64_t stripMicroseconds = 0; // sending one frame down a WS2812 line
    std::uint32_t shortestFrameMs = 0;   // the shortest stored frame's duration
    std::uint64_t lengthMs = 0;          // one pass of the show
    bool Fits() const { return flashBytes <= boardFlash; }
};
CodeSize MeasureCode(const CodeOptions& options, const FrameList& frames, int first, int last);

// The words that refuse a show the board cannot hold: how many stored frames fit and what helps.
std::string TooLargeWords(const CodeOptions& options, const CodeSize& size);
// The words that tell a strip slower than the show's frames, or nothing.
std::string SlowStripWords(const CodeSize& size);

// A C name from the output file's stem: letters, digits and underscores, not starting with a
// digit. Every name the code defines starts with it.
std::string CodeName(const std::string& stem);

// The C header: the palette, every stored frame's duration and lamps, and the functions that
// read them; `size` is MeasureCode's for the same frames. `step` is asked before each frame
// with the frames done, and false from it stops the header (WriteCHeader returns false).
bool WriteCHeader(const CodeOptions& options, const CodeSize& size, const FrameList& frames, int first, int last,
                  ByteSink& sink, const std::function<bool(int done)>& step = {});
// The AVR player that plays the header's show on a WS2812 strip.
std::string AvrPlayer(const CodeOptions& options);

} // namespace nightglow::render
