#pragma once

#include "core/grid.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nightglow {

// Operations on pictures as cells in cell order: a column is kGridRows consecutive cells, so
// moving the picture one column is rotating the sequence by kGridRows. They work on frame
// lines (one letter a cell) and on a picture's colours alike.
//
// A line shorter than the grid (cells painted silver drop out of it) is worked on as the cells
// it has: left and right rotate all its letters by one column's worth, up and down rotate each
// group of kGridRows letters, the last, shorter group within itself; horizontal flips reverse
// the order of its whole columns and leave a last, shorter group where it is; vertical flips
// reverse every group. Lengths never change, and every operation is undone by its opposite.
// Cells past the grid's last (a line longer than 820 letters) are never moved.

enum class Shift { Left, Right, Up, Down };

constexpr Shift Opposite(Shift shift)
{
    switch (shift) {
    case Shift::Left:
        return Shift::Right;
    case Shift::Right:
        return Shift::Left;
    case Shift::Up:
        return Shift::Down;
    case Shift::Down:
        break;
    }
    return Shift::Up;
}

namespace frame_ops_detail {

template <typename T>
std::span<T> GridPart(std::span<T> cells)
{
    return cells.first(std::min<std::size_t>(cells.size(), kGridCells));
}

// Calls `column(group)` for each run of kGridRows cells, the last one possibly shorter.
template <typename T, typename Fn>
void ForEachColumn(std::span<T> cells, Fn&& column)
{
    for (std::size_t at = 0; at < cells.size(); at += kGridRows)
        column(cells.subspan(at, std::min<std::size_t>(kGridRows, cells.size() - at)));
}

} // namespace frame_ops_detail

// One cell in the given direction, with wrap-around: what leaves one edge comes in at the other.
template <typename T>
void ShiftCells(std::span<T> all, Shift shift)
{
    const std::span<T> cells = frame_ops_detail::GridPart(all);
    if (cells.empty())
        return;
    const std::size_t column = kGridRows % cells.size();
    switch (shift) {
    case Shift::Left: // column 1 becomes column 0; column 0 wraps round to the right
        std::rotate(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(column), cells.end());
        break;
    case Shift::Right:
        std::rotate(cells.rbegin(), cells.rbegin() + static_cast<std::ptrdiff_t>(column), cells.rend());
        break;
    case Shift::Up:
        frame_ops_detail::ForEachColumn(cells, [](std::span<T> c) { std::rotate(c.begin(), c.begin() + 1, c.end()); });
        break;
    case Shift::Down:
        frame_ops_detail::ForEachColumn(cells,
                                        [](std::span<T> c) { std::rotate(c.rbegin(), c.rbegin() + 1, c.rend()); });
        break;
    }
}

// One cell in the given direction without wrap-around: what leaves an edge is gone and `blank`
// comes in at the other. A short line loses and gains cells as Shift rotates them.
template <typename T>
void ScrollCells(std::span<T> all, Shift shift, const T& blank)
{
    const std::span<T> cells = frame_ops_detail::GridPart(all);
    const auto column = static_cast<std::ptrdiff_t>(std::min<std::size_t>(kGridRows, cells.size()));
    switch (shift) {
    case Shift::Left:
        std::fill(std::shift_left(cells.begin(), cells.end(), column), cells.end(), blank);
        break;
    case Shift::Right:
        std::fill(cells.begin(), std::shift_right(cells.begin(), cells.end(), column), blank);
        break;
    case Shift::Up:
        frame_ops_detail::ForEachColumn(cells, [&](std::span<T> c) {
            std::shift_left(c.begin(), c.end(), 1);
            c.back() = blank;
        });
        break;
    case Shift::Down:
        frame_ops_detail::ForEachColumn(cells, [&](std::span<T> c) {
            std::shift_right(c.begin(), c.end(), 1);
            c.front() = blank;
        });
        break;
    }
}

// Left becomes right: the whole columns in reverse order.
template <typename T>
void FlipCellsHorizontally(std::span<T> all)
{
    const std::span<T> cells = frame_ops_detail::GridPart(all);
    const std::size_t columns = cells.size() / kGridRows;
    for (std::size_t left = 0, right = columns; left + 1 < right; ++left, --right)
        std::swap_ranges(cells.begin() + static_cast<std::ptrdiff_t>(left * kGridRows),
                         cells.begin() + static_cast<std::ptrdiff_t>((left + 1) * kGridRows),
                         cells.begin() + static_cast<std::ptrdiff_t>((right - 1) * kGridRows));
}

// Top becomes bottom: every column upside down.
template <typename T>
void FlipCellsVertically(std::span<T> all)
{
    frame_ops_detail::ForEachColumn(frame_ops_detail::GridPart(all),
                                    [](std::span<T> c) { std::reverse(c.begin(), c.end()); });
}

// The same operations on frame lines, in place; the bytes of a line need not be colour letters.
inline void ShiftLine(std::span<char> line, Shift shift)
{
    ShiftCells(line, shift);
}
inline void ScrollLine(std::span<char> line, Shift shift)
{
    ScrollCells(line, shift, 'A');
}
inline void FlipLineHorizontally(std::span<char> line)
{
    FlipCellsHorizontally(line);
}
inline void FlipLineVertically(std::span<char> line)
{
    FlipCellsVertically(line);
}

// The words of marks ReplaceLetter keeps for a line of `letters` letters: a bit a grid letter,
// 64 to a word.
constexpr std::size_t MarkWords(std::size_t letters)
{
    return (std::min<std::size_t>(letters, kGridCells) + 63) / 64;
}

// Every `from` in the first kGridCells letters becomes `to`; gives how many changed. With
// `marks` (MarkWords(line.size()) words, overwritten), letter i sets bit i % 64 of word i / 64
// where it was a `from`, so the change can be taken back exactly with PutLetter.
std::size_t ReplaceLetter(std::span<char> line, char from, char to, std::span<std::uint64_t> marks = {});

// `letter` at every letter that `marks` marks.
void PutLetter(std::span<char> line, std::span<const std::uint64_t> marks, char letter);

// A picture with every light in one colour: 820 times `letter`.
std::string FilledLine(char letter);

// New frames laid over the frames of a show from one of them on ("over the frames"): a light
// of a new frame shows unless it is the clear letter (or missing from a short line); there the
// light of the frame beneath shows, black where that line is short too.
//
// By default the new frames play once, each over the frame beneath it; the frames beneath
// repeat from the first of them when there are fewer, and those past the last new frame stay
// as they were. With `repeat` the new frames loop over the whole length instead: as many frames
// are laid as the longer of the two has, the shorter repeated from its start. With no frames
// beneath, the new frames go as they are.
struct Overlay {
    Overlay(std::size_t newFrames, std::size_t framesBeneath, bool repeat) : made(newFrames)
    {
        if (made == 0)
            return;
        beneath = repeat ? framesBeneath : std::min(made, framesBeneath);
        laid = repeat ? std::max(made, framesBeneath) : made;
    }
    // Laid frame f is new frame TopOf(f) over frame UnderOf(f) beneath (when beneath > 0).
    std::size_t TopOf(std::size_t f) const { return f % made; }
    std::size_t UnderOf(std::size_t f) const { return f % beneath; }

    std::size_t made;        // new frames
    std::size_t beneath = 0; // the frames beneath, from the first, that the laid frames take the place of
    std::size_t laid = 0;    // the frames laid in their place
};

// One new frame over the frame beneath it, as Overlay says: always the grid's 820 letters.
std::string LayOverLine(std::string_view top, char clear, std::string_view under);

// Laid frame `f` of `plan` (f < plan.laid) from the plan.made new frames `top` and the frames
// beneath, `under(i)` giving frame i beneath as a string_view.
template <typename Under>
std::string LaidFrame(const Overlay& plan, std::size_t f, const std::vector<std::string>& top, char clear,
                      Under&& under)
{
    const std::string& line = top[plan.TopOf(f)];
    return plan.beneath == 0 ? line : LayOverLine(line, clear, under(plan.UnderOf(f)));
}

// All plan.laid frames of an overlay of `top` over the frames under(0) … under(plan.beneath − 1).
template <typename Under>
std::vector<std::string> LayOver(const std::vector<std::string>& top, char clear, const Overlay& plan, Under&& under)
{
    std::vector<std::string> lines;
    lines.reserve(plan.laid);
    for (std::size_t f = 0; f < plan.laid; ++f)
        lines.push_back(LaidFrame(plan, f, top, clear, under));
    return lines;
}

} // namespace nightglow
