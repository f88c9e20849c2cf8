#include "core/frame_codec.h"

#include "core/grid.h"

#include <algorithm>

namespace nightglow {

void DrawLight(Canvas& canvas, const Cell& cell, TColor fill, int dx, int dy)
{
    canvas.Brush.Color = fill;
    canvas.Ellipse(cell.x + dx, cell.y + dy, cell.x + dx + kCellSize, cell.y + dy + kCellSize);
}

void DrawBlankGrid(Canvas& canvas, int width, int height)
{
    canvas.Brush.Color = clBlack;
    canvas.Rectangle(0, 0, width, height); // with whatever pen the canvas has now
    canvas.Pen.Color = clSilver;
    for (const Cell& cell : kCellOrder)
        DrawLight(canvas, cell, clBlack);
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
        DrawLight(canvas, kCellOrder[p], colour, settings.dx, settings.dy);
    }
}

std::string Format_Line(const Canvas& canvas, TColor& carried)
{
    std::string line;
    line.reserve(kCellOrder.size());
    for (const Cell& cell : kCellOrder) {
        carried = LightColour(canvas, cell);
        // A colour no lamp has (silver, a pixel off the surface) is stored as black: dropping
        // the letter would move every later light one place.
        line.push_back(LetterOfColor(carried).value_or(kLamps.front().letter));
    }
    return line;
}

} // namespace nightglow
