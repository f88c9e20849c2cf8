#pragma once

#include "core/canvas.h"
#include "render/options.h"
#include "render/palette.h"

#include <array>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nightglow::render {

// Draws frame lines exactly as one of the programs shows them and hands the picture back as
// palette indices (render/palette.h), row by row.
//
// saver: the player's canvas (black, lights at origin (100, 100), black pen set by every call,
// a fresh colour for each call), cropped to the lights with a margin of 5 pixels: 501 × 249.
// editor: the grid image, 523 × 274, as it looks after a frame command: the blank grid drawn
// with the silver outline colour (the silver edge of every New but the first), then each frame
// decoded over it with the silver pen and the editor's carried colour, which goes on from frame
// to frame as when the user steps through them.
class FramePainter {
public:
    explicit FramePainter(Look look);

    int Width() const { return width_; }
    int Height() const { return height_; }

    void Paint(std::string_view line);
    // Indices into kPalette, or into the colours given to UseColours.
    const std::vector<std::uint8_t>& Picture() const { return picture_; }
    // Pictures from the next Paint on index `colours`; Paint throws Error for a colour missing there.
    void UseColours(const std::vector<TColor>& colours);

    // The editor's carried colour: black at start-up. Set it to what the frames before the
    // first painted one leave (CarriedAfter) so a frame looks the same in any range.
    void SetCarried(TColor colour) { carried_ = colour; }

private:
    void ReadPicture();

    Look look_;
    Canvas canvas_;
    int left_ = 0; // the part of the canvas that makes the picture
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    TColor carried_ = clBlack;
    std::array<std::uint8_t, kPaletteColors> index_{}; // of each kPalette entry; kNoIndex: none
    std::vector<std::uint8_t> picture_;
    std::string painted_; // the line the picture shows, and the colour carried into it
    TColor paintedOver_ = clBlack;
    bool havePainted_ = false;
};

// The editor's carried colour after decoding `line` from `before`, without drawing it: the
// last colour letter among its first 820 characters, or `before` when it has none.
TColor CarriedAfter(std::string_view line, TColor before);

// Palette index of a colour; throws Error for a colour outside the palette.
std::uint8_t PaletteIndex(TColor colour);

} // namespace nightglow::render
