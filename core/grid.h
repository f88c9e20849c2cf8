#pragma once

#include <array>
#include <optional>

namespace nightglow {

// The light grid: 41 columns × 20 rows of 11 × 11 circles at a pitch of 12.
inline constexpr int kGridColumns = 41;
inline constexpr int kGridRows = 20;
inline constexpr int kGridCells = kGridColumns * kGridRows;
inline constexpr int kCellOrigin = 10; // top-left corner of cell (0, 0)
inline constexpr int kCellPitch = 12;
inline constexpr int kCellSize = 11;    // a circle's box covers x … x + 10
inline constexpr int kSampleOffset = 5; // the centre pixel of a circle

// Smallest surface that holds the whole grid.
inline constexpr int kGridMinWidth = kCellOrigin + kCellPitch * (kGridColumns - 1) + kCellSize; // 501
inline constexpr int kGridMinHeight = kCellOrigin + kCellPitch * (kGridRows - 1) + kCellSize;   // 249

struct Cell {
    int column;
    int row;
    int x; // top-left corner of the circle's box
    int y;
};

// Cell order: column by column from the left, top to bottom within a column.
constexpr Cell CellAt(int step)
{
    const int column = step / kGridRows;
    const int row = step % kGridRows;
    return {column, row, kCellOrigin + kCellPitch * column, kCellOrigin + kCellPitch * row};
}

// The step at which cell order visits cell (column, row).
constexpr int StepOf(int column, int row)
{
    return column * kGridRows + row;
}

inline constexpr std::array<Cell, kGridCells> kCellOrder = [] {
    std::array<Cell, kGridCells> cells{};
    for (int p = 0; p < kGridCells; ++p)
        cells[static_cast<std::size_t>(p)] = CellAt(p);
    return cells;
}();

// A box of pixels, half-open like the canvas's: x1 … x2 − 1 and y1 … y2 − 1.
struct Box {
    int x1, y1, x2, y2;
    friend bool operator==(const Box&, const Box&) = default;
};

// Where a click paints: the box of the light nearest (x, y), each coordinate rounded half up
// to a multiple of the pitch; nothing below or right of the grid's last row and column.
// Clicks in the margin above or left of the grid snap to a box that reaches off the canvas.
constexpr std::optional<Box> LightBoxNear(int x, int y)
{
    constexpr int kLastX = kGridMinWidth - 1;                           // 500
    constexpr int kLastY = kCellPitch * kGridRows + kCellPitch / 2 - 1; // 245: the last y of row 19
    if (y > kLastY || x > kLastX)
        return std::nullopt;
    const auto snap = [](int v) { return kCellPitch * ((v + kCellPitch / 2) / kCellPitch); };
    const int a = snap(x) - (kCellPitch - kCellOrigin);
    const int b = snap(y) - (kCellPitch - kCellOrigin);
    return Box{a, b, a + kCellSize, b + kCellSize};
}

} // namespace nightglow
