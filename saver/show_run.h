#pragma once

#include "saver/modes.h"

#include <filesystem>
#include <vector>

namespace nightglow::saver {

// Where the example scenes are looked for: beside the program's own prefix
// (../share/nightglow/examples from the executable's folder), then the build tree's.
std::vector<std::filesystem::path> ExampleFolders();

// The first scene (by name) of the first of these folders that holds any; empty when none does.
std::filesystem::path FirstExample(const std::vector<std::filesystem::path>& folders);

// Plays the paced show in the mode's window: one lent by a screen-saver program (LentWindow),
// or one of its own, full-screen (FullScreen) or ordinary (OwnWindow). Ends with 0 at SIGTERM,
// SIGINT or SIGHUP, when the window is destroyed or closed, and in full screen at a key, a
// click or a move of the mouse. Returns 1 when the display cannot be used or the X server goes
// away, or, in a window of its own, when the scene cannot be read; 2 for a bad command line.
// Errors go to standard error.
int RunShow(Mode mode, int argc, char** argv);

} // namespace nightglow::saver
