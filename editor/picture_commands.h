#pragma once

#include "core/canvas.h"
#include "core/colors.h"
#include "core/frame_ops.h"
#include "editor/commands.h"

#include <vector>

namespace nightglow::editor {

// The Picture menu's rows: each operation on the picture, and again on every frame line.
std::vector<Command> PictureCommands();

// On the picture, or on every frame line; each is one step of undo.
void ShiftPicture(Editing& editing, Shift shift, bool allFrames);
void ScrollPicture(Editing& editing, Shift shift, bool allFrames); // black comes in, nothing wraps
void FlipPicture(Editing& editing, bool horizontally, bool allFrames);
void FillPicture(Editing& editing, TColor colour, bool allFrames); // Clear is filling with black
void ReplaceColour(Editing& editing, TColor from, TColor to, bool allFrames);
void ReplaceColourAsked(Editing& editing, bool allFrames); // asks for the two colours first

// The colour at every light's sample point, in cell order.
std::vector<TColor> ReadLights(const Canvas& canvas);
// Draws every light in its colour with the outline colour, as painting does; lights of colour
// clNone and lights off the canvas stay undrawn.
void DrawLights(Canvas& canvas, const std::vector<TColor>& lights);
// Changes the picture's lights as one step of undo.
void ChangeLights(Editing& editing, const QString& step, const std::function<void(std::vector<TColor>&)>& change);

} // namespace nightglow::editor
