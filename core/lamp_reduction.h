#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace nightglow {

// The lamp nearest to a colour (8-bit sRGB), by distance in OKLab. OKLab rather than CIELAB:
// its hue lines stay straight where CIELAB's bend blue towards purple, and blue, purple and
// fuchsia are three of our nine lamps; it needs no white point and starts from linear sRGB.
char NearestLampLetter(int red, int green, int blue);

enum class PictureFit {
    fit,     // the whole picture, black bars where its shape differs from the grid's
    fill,    // the grid covered, the picture's overhang cut off evenly on both sides
    stretch, // the whole picture on the whole grid, out of proportion
};

// A picture already laid over black: pixels 0x??RRGGBB (the top byte is ignored), row by row
// with `stride` pixels from one row to the next.
struct PictureView {
    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = nullptr;
    std::ptrdiff_t stride = 0;
};

// One frame line of the picture: each light takes the lamp nearest to the average colour
// (in linear light) of the area it covers; area outside the picture counts as black. With
// `dither`, a 4 × 4 ordered pattern picks between the two lamps nearest to each light's colour
// in proportion to where the colour lies between them, so areas between two lamps show a
// mixture while a lamp's own colour stays itself.
std::string PictureToLine(const PictureView& picture, PictureFit fit, bool dither);

} // namespace nightglow
