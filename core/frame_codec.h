#pragma once

#include "core/canvas.h"
#include "core/grid.h"

#include <string>
#include <string_view>

namespace nightglow {

// How a program draws a frame line: where the grid sits and what the pen does.
struct DecodeSettings {
    int dx = 0;
    int dy = 0;
    bool blackPen = false; // set the pen to black first; otherwise keep the canvas's outline colour
};

// The pixels a frame's lights cover when drawn with these settings.
constexpr Box LightsRect(const DecodeSettings& settings)
{
    return {settings.dx + kCellOrigin, settings.dy + kCellOrigin, settings.dx + kGridMinWidth,
            settings.dy + kGridMinHeight};
}

// The colour a light shows: the pixel at its sample point, the circle's centre.
inline TColor LightColour(const Canvas& canvas, const Cell& cell)
{
    return canvas.Pixels(cell.x + kSampleOffset, cell.y + kSampleOffset);
}

// One light filled with `fill`, ringed with the pen as it is, its box moved by (dx, dy).
void DrawLight(Canvas& canvas, const Cell& cell, TColor fill, int dx = 0, int dy = 0);

// 820 black discs with silver rings on black. The first rectangle uses the pen as it is,
// so its outline shows the outline colour of the moment. Leaves the pen silver.
void DrawBlankGrid(Canvas& canvas, int width, int height);

// Draws a frame line. `colour` is where the colour lives: a character that is no colour
// letter (or a cell beyond the end of the line) is drawn in it, and every colour letter
// changes it. The editor passes its carried colour; the saver a fresh one.
void restore_picture(Canvas& canvas, std::string_view line, const DecodeSettings& settings, TColor& colour);

// Reads the grid back: one letter per cell, black for a sample point that shows no lamp colour,
// so the line always has a letter for every light. Every pixel read is stored in `carried`,
// lamp colour or not.
std::string Format_Line(const Canvas& canvas, TColor& carried);

} // namespace nightglow
