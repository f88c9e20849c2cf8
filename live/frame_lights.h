#pragma once

#include "core/colors.h"
#include "core/grid.h"
#include "live/light_mapping.h"
#include "live/test_pattern.h"
#include "live/wiring_layout.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace nightglow::live {

// The bytes a matrix is sent for a frame: three a light (red, green, blue) in wiring order.
// The layout and the lamps' bytes are worked out once; a frame then costs one pass over its
// letters and one over the lights.
class FrameLights {
public:
    explicit FrameLights(const WiringLayout& layout = {}, const LightMapping& mapping = LightMapping());

    int Lights() const { return static_cast<int>(cells_.size()); }

    // A frame line as the saver shows it (its colour starts black for every frame). The span
    // is valid until the next call.
    std::span<const std::uint8_t> Frame(std::string_view line);
    // The same with the colour a caller carries from frame to frame, as the editor does: a
    // character that is no colour letter (or a cell past the end of the line) takes the colour,
    // and every colour letter changes it, as restore_picture draws them.
    std::span<const std::uint8_t> Frame(std::string_view line, TColor& colour);
    // Each light's lamp (its index in kLamps; black for a light off the grid) as the saver
    // shows the frame, for the exports that keep lamps rather than bytes: in wiring order, or
    // row by row across the matrix from its top-left light.
    enum class LampOrder { wiring, rows };
    std::span<const std::uint8_t> Lamps(std::string_view line, LampOrder order);
    // The colour each cell shows, in cell order, as a picture on a screen has them: any colour,
    // not only the lamps'.
    std::span<const std::uint8_t> Colours(std::span<const TColor, kGridCells> cells);
    // Every light off.
    std::span<const std::uint8_t> Black();
    // The walking light: light `step` (modulo the number of lights) in white, the others off,
    // so a user can follow the wiring by eye.
    std::span<const std::uint8_t> WalkingLight(int step);
    // A picture of the matrix's own size, row by row from its top-left light: each light takes
    // its point's colour through the mapping.
    std::span<const std::uint8_t> Picture(std::span<const TColor> points);
    // A test pattern's frame `step` (see TestPattern).
    std::span<const std::uint8_t> Pattern(TestPattern pattern, int step);

private:
    // Entries of the palette besides the nine lamps' (0 … 8).
    static constexpr std::uint8_t kCarriedIn = 9; // the colour a frame starts with
    static constexpr std::uint8_t kOff = 10;      // a light off the grid

    // Each cell's palette entry into entries_, and the carried colour's bytes into the palette.
    void Decode(std::string_view line, TColor& colour);
    std::span<const std::uint8_t> Lit() const { return {rgb_.data(), 3 * cells_.size()}; }

    int width_;  // of the whole matrix
    int height_;
    std::vector<std::uint16_t> cells_;   // each light's cell, kGridCells for one off the grid
    std::vector<std::uint16_t> lightAt_; // the light at each matrix point, row by row
    std::vector<TColor> corners_;        // the corners pattern, made when first asked for
    LightMapping mapping_;
    std::array<std::uint32_t, 11> palette_{}; // mapped red, green and blue in the low three bytes
    std::array<std::uint8_t, kGridCells + 1> entries_{}; // each cell's palette entry; the last is off
    std::vector<std::uint8_t> rgb_;                      // one byte to spare: each light is stored as 4
    std::vector<std::uint8_t> lamps_;
};

} // namespace nightglow::live
