#pragma once

#include "core/frame_list.h"
#include "live/lights_options.h"
#include "render/byte_sink.h"
#include "render/c_header.h"
#include "render/fseq_writer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nightglow::render {

// The ways a show leaves Nightglow to play without a PC. Each takes the matrix from the one
// wiring layout (live/), so every light's bytes are what nightglow-send would send.
enum class ExportFormat {
    fseq,      // FSEQ 2.0 for show players
    pixelsGif, // one light a pixel: an animated GIF of the lamps' colours
    pixelsPng, // one light a pixel: one picture
    cHeader,   // C for microcontrollers, with or without the AVR player
};

struct ExportOptions {
    ExportFormat format = ExportFormat::fseq;
    live::LightsOptions lights; // the wiring, and for FSEQ the brightness and gamma
    int fps = 50;
    // FSEQ
    FseqCompression compression = FseqCompression::none;
    std::string media; // the song a player plays with the show ('mf')
    // Pictures
    int scale = 1;
    int loop = 0;
    // Code
    ColourOrder colourOrder = kGrb;
    std::optional<Board> board; // checked before anything is written; uno when the player is asked for
    bool avrPlayer = false;
    std::string stem = "show"; // the header's name without ".h", every C name's prefix
};

// What a caller may watch and stop: `progress` after each frame; `cancelled` is asked before
// each frame, and an export it stops returns false having written nothing more; `note` hears
// what the user should know of a result that was written all the same.
struct ExportHooks {
    std::function<void(int done, int total)> progress;
    std::function<bool()> cancelled;
    std::function<void(const std::string&)> note;
};

// Writes frames first … last (1-based, inclusive, within `frames`) as `options` ask. Throws
// UsageError for options the format cannot take (an FSEQ pace that is no whole step) and
// nightglow::Error when the output cannot be written or the show does not fit the board.
// False when cancelled. A C header's player is written by ExportToFile alone.
bool Export(const ExportOptions& options, const FrameList& frames, int first, int last, ByteSink& sink,
            const ExportHooks& hooks = {});

// The same into a file that appears only once complete: a failure or a cancel leaves nothing.
// With the AVR player, NAME-player.c appears beside NAME.h.
bool ExportToFile(const ExportOptions& options, const FrameList& frames, int first, int last, const std::string& path,
                  const ExportHooks& hooks = {});

// How large the result will be, worked out without writing it: exact for uncompressed FSEQ;
// for a compressed FSEQ and for pictures, what is known before coding them (the bound).
struct ExportEstimate {
    std::uint64_t bytes = 0;
    bool exact = true;
    std::optional<CodeSize> code; // for code: the flash it takes, and whether it fits the board
};

// The player's file for a header's path: "shows/xmas.h" → "shows/xmas-player.c".
std::string PlayerPath(const std::string& headerPath);
// The header's stem for its path: "shows/xmas.h" → "xmas".
std::string HeaderStem(const std::string& headerPath);
ExportEstimate Estimate(const ExportOptions& options, const FrameList& frames, int first, int last);

} // namespace nightglow::render
