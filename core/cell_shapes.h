#pragma once

#include "core/grid.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nightglow {

// Drawing on pictures as cells in cell order (see frame_ops.h): frame lines (one letter a cell)
// and a picture's colours alike. Writes reach only the cells a span has within the grid.

// A cell by column and row. While the pointer is dragged outside the grid, shapes and
// selections reach past its edges; only what lands on the grid is drawn.
struct CellPos {
    int column = 0;
    int row = 0;
    // Column first, then row: the order cells have in a line.
    friend auto operator<=>(const CellPos&, const CellPos&) = default;
};

constexpr bool OnGrid(CellPos at)
{
    return at.column >= 0 && at.column < kGridColumns && at.row >= 0 && at.row < kGridRows;
}

enum class CellShape { Line, Rectangle, FilledRectangle, Ellipse, FilledEllipse };

// How far past the grid's edges a point of a shape or the top-left cell of a floating selection
// may lie: farther than any pointer or key press goes, and near enough that no sum of positions
// and sizes overflows.
inline constexpr int kCellReach = 1 << 16;

// The cells of a shape drawn from `from` to `to`: a line's two ends, or two opposite corners of
// the box a rectangle or ellipse fills out. Only cells on the grid, each once, in cell order.
// A line walks from end to end with no gaps, each step to one of the eight neighbours, and gives
// the same cells both ways; an ellipse's ring has no gaps either. Points further than
// kCellReach cells outside the grid are pulled in to that distance.
std::vector<CellPos> ShapeCells(CellShape shape, CellPos from, CellPos to);

template <typename T>
void PaintCells(std::span<T> cells, std::span<const CellPos> at, const T& value)
{
    for (const CellPos p : at)
        if (OnGrid(p) && static_cast<std::size_t>(StepOf(p.column, p.row)) < cells.size())
            cells[static_cast<std::size_t>(StepOf(p.column, p.row))] = value;
}

// Turns the 4-connected region of cells equal to the one at `at` into `value`; gives how many
// cells changed (none when the cell already is `value` or lies off the grid or the span).
template <typename T>
std::size_t FloodFill(std::span<T> cells, CellPos at, const T& value)
{
    const std::size_t size = std::min<std::size_t>(cells.size(), kGridCells);
    const auto start = static_cast<std::size_t>(StepOf(at.column, at.row));
    if (!OnGrid(at) || start >= size || cells[start] == value)
        return 0;
    const T from = cells[start];
    // A cell is changed as it is found, so none is stacked twice and the stack stays below 820.
    std::vector<std::size_t> found{start};
    cells[start] = value;
    std::size_t changed = 1;
    const auto visit = [&](bool inside, std::size_t step) {
        if (inside && step < size && cells[step] == from) {
            cells[step] = value;
            found.push_back(step);
            ++changed;
        }
    };
    while (!found.empty()) {
        const std::size_t step = found.back();
        found.pop_back();
        const std::size_t row = step % kGridRows;
        visit(row > 0, step - 1);
        visit(row + 1 < kGridRows, step + 1);
        visit(step >= kGridRows, step - kGridRows);
        visit(true, step + kGridRows);
    }
    return changed;
}

// A rectangle of cells.
struct CellRect {
    int column = 0, row = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

inline constexpr CellRect kWholeGrid{0, 0, kGridColumns, kGridRows};

// The rectangle with corners `a` and `b`, clipped to the grid (empty when wholly off it).
CellRect RectBetween(CellPos a, CellPos b);

// Cells taken out of a picture: `width` × `height` of them whose top-left one lies at `origin`,
// on the grid or not, stored column by column as a line stores them.
template <typename T>
struct CellPatch {
    CellPos origin;
    int width = 0, height = 0;
    std::vector<T> cells;

    const T& At(int column, int row) const { return cells[static_cast<std::size_t>(column * height + row)]; }
    friend bool operator==(const CellPatch&, const CellPatch&) = default;
};

namespace cell_shapes_detail {

// Calls `each(step in the picture, index in the patch)` for the cells of the box at `origin`
// that lie on the grid and within a picture of `size` cells.
template <typename Fn>
void ForEachCovered(CellPos origin, int width, int height, std::size_t size, Fn&& each)
{
    for (long long c = std::max(0LL, -static_cast<long long>(origin.column)); c < width; ++c)
        for (long long r = std::max(0LL, -static_cast<long long>(origin.row)); r < height; ++r) {
            const long long column = origin.column + c;
            const long long row = origin.row + r;
            const auto step = static_cast<std::size_t>(column * kGridRows + row);
            if (column < kGridColumns && row < kGridRows && step < size)
                each(step, static_cast<std::size_t>(c * height + r));
        }
}

} // namespace cell_shapes_detail

// The cells of `rect` (clipped to the grid); those the span lacks come as `missing`.
template <typename T>
CellPatch<T> CopyCells(std::span<const T> cells, CellRect rect, const T& missing)
{
    rect = RectBetween({rect.column, rect.row}, {rect.column + rect.width - 1, rect.row + rect.height - 1});
    if (rect.empty())
        return {};
    CellPatch<T> patch{{rect.column, rect.row}, rect.width, rect.height, {}};
    patch.cells.assign(static_cast<std::size_t>(rect.width * rect.height), missing);
    cell_shapes_detail::ForEachCovered(patch.origin, patch.width, patch.height, cells.size(),
                                       [&](std::size_t step, std::size_t at) { patch.cells[at] = cells[step]; });
    return patch;
}

// Lays the patch on the picture at its origin; cells that fall off the grid are dropped.
template <typename T>
void PasteCells(std::span<T> cells, const CellPatch<T>& patch)
{
    cell_shapes_detail::ForEachCovered(patch.origin, patch.width, patch.height, cells.size(),
                                       [&](std::size_t step, std::size_t at) { cells[step] = patch.cells[at]; });
}

// Every cell of `rect` becomes `blank`.
template <typename T>
void ClearCells(std::span<T> cells, CellRect rect, const T& blank)
{
    cell_shapes_detail::ForEachCovered({rect.column, rect.row}, rect.width, rect.height, cells.size(),
                                       [&](std::size_t step, std::size_t) { cells[step] = blank; });
}

// A selection that floats above the picture: it holds its own cells, so moving it anywhere,
// off the grid and back, loses none; only committing it clips.
template <typename T>
class FloatingSelection {
public:
    // Lifts the cells of `rect` off the picture; the cells they leave become `blank`.
    FloatingSelection(std::span<T> picture, CellRect rect, const T& blank)
        : cells_(CopyCells(std::span<const T>(picture), rect, blank)), lifted_(cells_)
    {
        ClearCells(picture, {cells_.origin.column, cells_.origin.row, cells_.width, cells_.height}, blank);
    }
    // Cells from elsewhere (a paste), floating at their origin; cancelling drops them.
    explicit FloatingSelection(CellPatch<T> pasted) : cells_(std::move(pasted)) {}

    const CellPatch<T>& Cells() const { return cells_; }
    CellRect Rect() const { return {cells_.origin.column, cells_.origin.row, cells_.width, cells_.height}; }

    // Stops as far off the grid as kCellReach, whatever the move asks.
    void Move(int dx, int dy)
    {
        const auto step = [](int from, int by, int last) {
            return static_cast<int>(std::clamp<long long>(static_cast<long long>(from) + by, -kCellReach,
                                                          static_cast<long long>(last) + kCellReach));
        };
        cells_.origin.column = step(cells_.origin.column, dx, kGridColumns - 1);
        cells_.origin.row = step(cells_.origin.row, dy, kGridRows - 1);
    }
    // Every cell it holds becomes `blank`.
    void Clear(const T& blank) { std::fill(cells_.cells.begin(), cells_.cells.end(), blank); }

    // Lays the cells where they float now. Also how a picture with the selection is shown.
    void Commit(std::span<T> picture) const { PasteCells(picture, cells_); }
    // Puts the cells back where they were lifted, as they were.
    void Cancel(std::span<T> picture) const
    {
        if (lifted_)
            PasteCells(picture, *lifted_);
    }

private:
    CellPatch<T> cells_;
    std::optional<CellPatch<T>> lifted_;
};

// Cells as text for the clipboard, a kind of its own that no frame text is mistaken for:
//   nightglow-cells 3x2 at 5,7
//   DDA
//   AEA
// the size and origin, then a row of letters for each row, each line ending in a newline.
// A cell holding no colour letter is written as black.
std::string CellsText(const CellPatch<char>& patch);

// Reads such text back (the last newline may be missing, and lines may end in "\r\n");
// anything else, a size larger than the grid, or an origin farther off the grid than
// kCellReach (where no selection floats), gives nothing.
std::optional<CellPatch<char>> ReadCellsText(std::string_view text);

} // namespace nightglow
