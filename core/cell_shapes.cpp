#include "core/cell_shapes.h"

#include "core/colors.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace nightglow {
namespace {

CellPos WithinReach(CellPos p)
{
    return {std::clamp(p.column, -kCellReach, kGridColumns - 1 + kCellReach),
            std::clamp(p.row, -kCellReach, kGridRows - 1 + kCellReach)};
}

// Rounds n / d (d > 0) to the nearest whole number, halves upwards.
std::int64_t RoundedQuotient(std::int64_t n, std::int64_t d)
{
    const std::int64_t twice = 2 * n + d;
    const std::int64_t q = twice / (2 * d);
    return q - (twice % (2 * d) < 0 ? 1 : 0);
}

void AddLine(CellPos a, CellPos b, std::vector<CellPos>& cells)
{
    const std::int64_t dc = std::int64_t{b.column} - a.column;
    const std::int64_t dr = std::int64_t{b.row} - a.row;
    const std::int64_t steps = std::max(std::abs(dc), std::abs(dr));
    if (steps == 0) {
        cells.push_back(a);
        return;
    }
    // Each step moves one cell along the longer axis and at most one across: no gaps. Step i
    // lies at i/steps of the way, rounded, and rounding a whole number more rounds to a whole
    // number more, so walking from the other end gives the same cells. Only the steps that stay
    // on the grid along the longer axis are walked, however long the line.
    const bool alongColumns = std::abs(dc) >= std::abs(dr);
    const std::int64_t start = alongColumns ? a.column : a.row;
    const std::int64_t limit = alongColumns ? kGridColumns : kGridRows;
    const std::int64_t direction = (alongColumns ? dc : dr) < 0 ? -1 : 1;
    const std::int64_t across = alongColumns ? dr : dc;
    // Steps i with 0 <= start + direction * i < limit.
    const std::int64_t first = std::max<std::int64_t>(0, direction > 0 ? -start : start - (limit - 1));
    const std::int64_t last = std::min(steps, direction > 0 ? limit - 1 - start : start);
    for (std::int64_t i = first; i <= last; ++i) {
        const auto along = static_cast<int>(start + direction * i);
        const auto side = static_cast<int>((alongColumns ? a.row : a.column) + RoundedQuotient(i * across, steps));
        if (const CellPos cell = alongColumns ? CellPos{along, side} : CellPos{side, along}; OnGrid(cell))
            cells.push_back(cell);
    }
}

void AddRectangle(CellRect box, bool filled, std::vector<CellPos>& cells)
{
    const CellRect on = RectBetween({box.column, box.row}, {box.column + box.width - 1, box.row + box.height - 1});
    for (int c = on.column; c < on.column + on.width; ++c)
        for (int r = on.row; r < on.row + on.height; ++r)
            if (filled || c == box.column || c == box.column + box.width - 1 || r == box.row
                || r == box.row + box.height - 1)
                cells.push_back({c, r});
}

// The ring of the ellipse that fills out the box from (x0, y0) to (x1, y1), inclusive, walked a
// quadrant at a time with an integer error term (midpoint style), so even sizes and boxes one
// cell thin come out whole.
void AddEllipseRing(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                    std::vector<std::pair<std::int64_t, std::int64_t>>& ring)
{
    std::int64_t a = x1 - x0;
    std::int64_t b = y1 - y0;
    const std::int64_t b1 = b & 1;
    std::int64_t dx = 4 * (1 - a) * b * b;
    std::int64_t dy = 4 * (b1 + 1) * a * a;
    std::int64_t err = dx + dy + b1 * a * a;
    y0 += (b + 1) / 2;
    y1 = y0 - b1;
    const std::int64_t stepX = 8 * b * b;
    const std::int64_t stepY = 8 * a * a;
    do {
        ring.insert(ring.end(), {{x1, y0}, {x0, y0}, {x0, y1}, {x1, y1}});
        const std::int64_t e2 = 2 * err;
        if (e2 <= dy) {
            ++y0;
            --y1;
            err += dy += stepY;
        }
        if (e2 >= dx || 2 * err > dy) {
            ++x0;
            --x1;
            err += dx += stepX;
        }
    } while (x0 <= x1);
    // A flat ellipse stops before its tips: finish them.
    while (y0 - y1 <= b) {
        ring.insert(ring.end(), {{x0 - 1, y0}, {x1 + 1, y0}, {x0 - 1, y1}, {x1 + 1, y1}});
        ++y0;
        --y1;
    }
}

void AddEllipse(CellPos a, CellPos b, bool filled, std::vector<CellPos>& cells)
{
    const std::int64_t left = std::min(a.column, b.column);
    const std::int64_t top = std::min(a.row, b.row);
    std::vector<std::pair<std::int64_t, std::int64_t>> ring;
    AddEllipseRing(left, top, std::max(a.column, b.column), std::max(a.row, b.row), ring);
    if (!filled) {
        for (const auto& [c, r] : ring)
            if (OnGrid({static_cast<int>(c), static_cast<int>(r)}))
                cells.push_back({static_cast<int>(c), static_cast<int>(r)});
        return;
    }
    // Each row is filled from its leftmost ring cell to its rightmost.
    std::vector<std::pair<std::int64_t, std::int64_t>> spans(static_cast<std::size_t>(std::abs(b.row - a.row) + 1),
                                                             {INT64_MAX, INT64_MIN});
    for (const auto& [c, r] : ring) {
        auto& [from, to] = spans[static_cast<std::size_t>(r - top)];
        from = std::min(from, c);
        to = std::max(to, c);
    }
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const std::int64_t r = top + static_cast<std::int64_t>(i);
        if (r < 0 || r >= kGridRows)
            continue;
        for (std::int64_t c = std::max<std::int64_t>(spans[i].first, 0);
             c <= std::min<std::int64_t>(spans[i].second, kGridColumns - 1); ++c)
            cells.push_back({static_cast<int>(c), static_cast<int>(r)});
    }
}

} // namespace

std::vector<CellPos> ShapeCells(CellShape shape, CellPos from, CellPos to)
{
    from = WithinReach(from);
    to = WithinReach(to);
    const CellRect box{std::min(from.column, to.column), std::min(from.row, to.row),
                       std::abs(to.column - from.column) + 1, std::abs(to.row - from.row) + 1};
    std::vector<CellPos> cells;
    switch (shape) {
    case CellShape::Line:
        AddLine(from, to, cells);
        break;
    case CellShape::Rectangle:
    case CellShape::FilledRectangle:
        AddRectangle(box, shape == CellShape::FilledRectangle, cells);
        break;
    case CellShape::Ellipse:
    case CellShape::FilledEllipse:
        AddEllipse(from, to, shape == CellShape::FilledEllipse, cells);
        break;
    }
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return cells;
}

CellRect RectBetween(CellPos a, CellPos b)
{
    const int left = std::max(std::min(a.column, b.column), 0);
    const int top = std::max(std::min(a.row, b.row), 0);
    const int right = std::min(std::max(a.column, b.column), kGridColumns - 1);
    const int bottom = std::min(std::max(a.row, b.row), kGridRows - 1);
    if (left > right || top > bottom)
        return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

namespace {

constexpr std::string_view kCellsMark = "nightglow-cells ";

// Takes a whole number from the front of `text` and then `end`, or the whole rest with end '\0'.
bool TakeNumber(std::string_view& text, int& number, char end)
{
    const char* const stop = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), stop, number);
    if (error != std::errc() || (end == '\0' ? rest != stop : rest == stop || *rest != end))
        return false;
    text.remove_prefix(static_cast<std::size_t>(rest - text.data()) + (end == '\0' ? 0 : 1));
    return true;
}

} // namespace

std::string CellsText(const CellPatch<char>& patch)
{
    std::string text = std::string(kCellsMark) + std::to_string(patch.width) + 'x' + std::to_string(patch.height)
        + " at " + std::to_string(patch.origin.column) + ',' + std::to_string(patch.origin.row) + '\n';
    for (int r = 0; r < patch.height; ++r) {
        for (int c = 0; c < patch.width; ++c)
            text += ColorOfLetter(patch.At(c, r)) ? patch.At(c, r) : 'A';
        text += '\n';
    }
    return text;
}

std::optional<CellPatch<char>> ReadCellsText(std::string_view text)
{
    // The lines, each without its end; more than a heading and the grid's rows is no cells.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        if (lines.size() > kGridRows)
            return std::nullopt;
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    if (lines.empty() || !lines[0].starts_with(kCellsMark))
        return std::nullopt;
    std::string_view heading = lines[0].substr(kCellsMark.size());
    CellPatch<char> patch;
    if (!TakeNumber(heading, patch.width, 'x') || !TakeNumber(heading, patch.height, ' ')
        || !heading.starts_with("at "))
        return std::nullopt;
    heading.remove_prefix(3);
    if (!TakeNumber(heading, patch.origin.column, ',') || !TakeNumber(heading, patch.origin.row, '\0'))
        return std::nullopt;
    if (patch.width < 1 || patch.width > kGridColumns || patch.height < 1 || patch.height > kGridRows
        || lines.size() != static_cast<std::size_t>(patch.height) + 1 || WithinReach(patch.origin) != patch.origin)
        return std::nullopt;
    patch.cells.resize(static_cast<std::size_t>(patch.width * patch.height));
    for (int r = 0; r < patch.height; ++r) {
        const std::string_view row = lines[static_cast<std::size_t>(r) + 1];
        if (row.size() != static_cast<std::size_t>(patch.width))
            return std::nullopt;
        for (int c = 0; c < patch.width; ++c) {
            if (!ColorOfLetter(row[static_cast<std::size_t>(c)]))
                return std::nullopt;
            patch.cells[static_cast<std::size_t>(c * patch.height + r)] = row[static_cast<std::size_t>(c)];
        }
    }
    return patch;
}

} // namespace nightglow
