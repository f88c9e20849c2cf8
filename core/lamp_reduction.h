#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nightglow {

// The lamp nearest to a colour (8-bit sRGB), by distance in OKLab. OKLab rather than CIELAB:
// its hue lines stay straight where CIELAB's bend blue towards purple, and blue, purple and
// fuchsia are three of our nine lamps; it needs no white point and starts from linear sRGB.
char NearestLampLetter(int red, int green, int blue);

// Where a light falls in the 4 × 4 ordered-dither pattern: 0 … 15.
constexpr int DitherCell(int column, int row)
{
    return (row % 4) * 4 + column % 4;
}

// Colours reduced once, ahead of use: a generator that paints with a small set of colours
// looks up each light's letter instead of searching OKLab for it. The letters are the ones
// NearestLampLetter and PictureToLine give, taken only from `lamps` (letters; all nine when
// empty). With `dither`, one letter for each place in the ordered-dither pattern.
class LampTable {
public:
    static constexpr int kDitherCells = 16;

    LampTable(const std::vector<std::uint32_t>& colours /* 0xRRGGBB */, std::string_view lamps, bool dither);

    // The letter of colour `index` at light (column, row).
    char Letter(std::size_t index, int column, int row) const
    {
        const std::size_t cell = cells_ == 1 ? 0 : static_cast<std::size_t>(DitherCell(column, row));
        return letters_[index * static_cast<std::size_t>(cells_) + cell];
    }
    std::size_t Size() const { return letters_.size() / static_cast<std::size_t>(cells_); }

private:
    int cells_;
    std::vector<char> letters_;
};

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
