#pragma once

#include <filesystem>
#include <vector>

namespace nightglow::saver {

// Where the example scenes are looked for: beside the program's own prefix
// (../share/nightglow/examples from the executable's folder), then the build tree's.
std::vector<std::filesystem::path> ExampleFolders();

// The first scene (by name) of the first of these folders that holds any; empty when none does.
std::filesystem::path FirstExample(const std::vector<std::filesystem::path>& folders);

// Plays in a window lent by a screen-saver program until SIGTERM, SIGINT or SIGHUP, or until
// the window is destroyed; then returns 0. Returns 1 when the display cannot be used or the X
// server goes away, 2 for a bad command line. Errors go to standard error.
int RunLentWindow(int argc, char** argv);

} // namespace nightglow::saver
