#include "core/frame_codec.h"

#include "core/grid.h"

#include <algorithm>

namespace nightglow {

void DrawBlankGrid(Canvas& canvas, int width, int height)
{
    canvas.Brush.Color = clBlack;
    canvas.Rectangle(0, 0, width, height); // with whatever pen the canvas has now
    for (const Cell& cell : kCellOrder) {
        canvas.Pen.Color = clSilver;
        canvas.Ellipse(cell.x, cell.y, cell.x + kCellSize, cell.y + kCellSize);
    }
}

void restore_picture(Canvas& canvas, std::string_view line, const DecodeSettings& settings, TColor& colour)
{
    if (settings.blackPen)
        canvas.Pen.Color = clBlack;
    const std::size_t letters = std::min(line.size(), kCellOrder.size());
    for (std::size_t p = 0; p < kCellOrder.size(); ++p) {
        if (p < letters) {
            if (const auto lamp = ColorOfLetter(line[p]))
                colour = *lamp;
        }
        const Cell& cell = kCellOrder[p];
        const int x = cell.x + settings.dx;
        const int y = cell.y + settings.dy;
        canvas.Brush.Color = colour;
        canvas.Ellipse(x, y, x + kCellSize, y + kCellSize);
    }
}

std::string Format_Line(const Canvas& canvas, TColor& carried)
{
    std::string line;
    line.reserve(kCellOrder.size());
    for (const Cell& cell : kCellOrder) {
        carried = canvas.Pixels(cell.x + kSampleOffset, cell.y + kSampleOffset);
        if (const auto letter = LetterOfColor(carried))
            line.push_back(*letter);
    }
    return line;
}

} // namespace nightglow
