/*
 * Builds the picture a look starts from and draws single frames on it. FramePicture chains the two
 * steps: a new canvas from LookCanvas, then DrawFrame with the look's decoding.
 */
#include "core/looks.h"

namespace nightglow {

Canvas BlackCanvas(int width, int height)
{
    Canvas canvas(width, height);
    // Rectangle outlines with the pen and fills with the brush, so both must be black.
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = clBlack;
    canvas.Rectangle(0, 0, width, height);
    return canvas;
}

Canvas LookCanvas(const ProgramLook& look)
{
    if (look.background == ProgramLook::Background::black)
        return BlackCanvas(look.width, look.height);
    Canvas canvas(look.width, look.height);
    canvas.Pen.Color = clSilver;
    DrawBlankGrid(canvas, look.width, look.height);
    return canvas;
}

void DrawFrame(Canvas& canvas, const ProgramLook& look, std::string_view line)
{
    TColor colour = clBlack;
    restore_picture(canvas, line, look.decoding, colour);
}

Canvas FramePicture(const ProgramLook& look, std::string_view line)
{
    Canvas canvas = LookCanvas(look);
    DrawFrame(canvas, look, line);
    return canvas;
}

} // namespace nightglow
