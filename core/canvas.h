#pragma once

#include "core/colors.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nightglow {

enum class TPenStyle { psSolid, psClear };
enum class TFillStyle { fsBorder };

struct TPen {
    TColor Color = clBlack;
    TPenStyle Style = TPenStyle::psSolid; // width is always one pixel
};

struct TBrush {
    TColor Color = clWhite;
};

// A raster surface that stores every pixel as the exact TColor drawn there.
// Boxes are half-open: (x1, y1, x2, y2) covers x1 … x2 − 1 and y1 … y2 − 1.
// Everything outside the surface is clipped.
class Canvas {
public:
    Canvas(int width, int height); // created white

    int Width() const { return width_; }
    int Height() const { return height_; }

    TPen Pen;
    TBrush Brush;

    // The ellipse inscribed in the box: a closed one-pixel ring in the pen colour,
    // filled with the brush colour. With a clear pen only the fill is drawn.
    void Ellipse(int x1, int y1, int x2, int y2);

    // Outlined with the pen, filled with the brush. With a clear pen only the fill
    // is drawn, one pixel smaller in width and height.
    void Rectangle(int x1, int y1, int x2, int y2);

    // Fills with the brush colour the 4-connected area around (x, y) bounded by
    // pixels of `border`. Nothing happens when (x, y) itself has that colour.
    void FloodFill(int x, int y, TColor border, TFillStyle style = TFillStyle::fsBorder);

    // clNone outside the surface.
    TColor Pixels(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    // The pixels as stored, row-major, Width() × Height() values: 0xFFRRGGBB for a colour
    // 0x00BBGGRR (red and blue swapped, the top byte inverted, so reads still give back every
    // value exactly). That is the layout screens and toolkits use for opaque pixels (QImage's
    // RGB32), so a canvas is shown straight from this buffer: painting it is a plain copy.
    const std::uint32_t* Bits() const { return pixels_.data(); }
    // The colour a value of Bits() stands for.
    static constexpr TColor ColorOfBits(std::uint32_t stored) { return Stored(stored); }

    // The box drawn on since the last call, half-open and clipped to the surface; empty if none.
    struct Area {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool empty() const { return left >= right || top >= bottom; }
    };
    Area TakeChangedArea();

private:
    // Its own inverse: it turns stored values back into colours too.
    static constexpr std::uint32_t Stored(TColor color)
    {
        return ((color & 0xFFu) << 16 | (color & 0xFF00FF00u) | (color >> 16 & 0xFFu)) ^ 0xFF000000u;
    }

    // One store of an ellipse: `count` pixels (four or one) of a row, all ones in `ring` where a
    // pixel is ring rather than fill, at (column, row) of the box and `at` pixels past its corner.
    struct EllipseStep {
        alignas(16) std::uint32_t ring[4];
        std::ptrdiff_t at;
        int column, row, count;
    };
    // How to draw an ellipse of one box size on this surface, worked out once: the steps of four
    // pixels first, then the single pixels of spans shorter than four.
    struct EllipseShape {
        int width = 0;
        int height = 0;
        std::vector<EllipseStep> steps;
        std::size_t fours = 0;
    };
    const EllipseShape& ShapeFor(int width, int height);

    void FillSpan(int y, int x1, int x2, TColor color);         // x1 … x2 inclusive, clipped
    void MarkChanged(int left, int top, int right, int bottom); // already clipped

    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
    EllipseShape shape_; // every ellipse of the system is 11 × 11: worth keeping
    Area changed_;
};

} // namespace nightglow
