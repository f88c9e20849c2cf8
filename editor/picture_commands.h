#pragma once

#include "core/colors.h"
#include "core/frame_ops.h"
#include "editor/commands.h"

#include <vector>

namespace nightglow::editor {

// The Picture menu's rows: each operation on the picture, and again on every frame line.
std::vector<Command> PictureCommands();

// On the picture, or on every frame line; each is one step of undo.
void ShiftPicture(Editing& editing, Shift shift, bool allFrames);
void FlipPicture(Editing& editing, bool horizontally, bool allFrames);
void FillPicture(Editing& editing, TColor colour, bool allFrames); // Clear is filling with black
void ReplaceColour(Editing& editing, TColor from, TColor to, bool allFrames);
void ReplaceColourAsked(Editing& editing, bool allFrames); // asks for the two colours first

} // namespace nightglow::editor
