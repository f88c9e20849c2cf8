#pragma once

#include "core/frame_list.h"
#include "editor/commands.h"

#include <QString>

#include <vector>

namespace nightglow::editor {

// The Edit menu's rows: undo and redo, the clipboard, the frame commands.
std::vector<Command> EditCommands();

// Frame commands on a set of frames (0-based positions, any order); each is one step of undo.
void CopyFrames(Editing& editing, std::vector<int> frames);
void CutFrames(Editing& editing, std::vector<int> frames);
void DeleteFrames(Editing& editing, std::vector<int> frames);
void DuplicateFrames(Editing& editing, std::vector<int> frames);
void MoveFrames(Editing& editing, std::vector<int> frames, int by); // by −1: earlier, +1: later
void ReverseFrames(Editing& editing, std::vector<int> frames);      // fewer than two: all frames
void InsertFrame(Editing& editing);                                 // the picture, before the current frame
void PasteFrames(Editing& editing);                                 // after the current frame

// Lines in, as one step: after frame `after` (0: before the first), the first of them shown.
void InsertFrames(Editing& editing, int after, FrameList lines, const QString& step);
// The whole document, as Open does it, as one step; frame 1 shown.
void ReplaceDocument(Editing& editing, FrameList lines, const QString& step);

} // namespace nightglow::editor
