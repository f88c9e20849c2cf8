#pragma once

#include "editor/commands.h"

#include <vector>

namespace nightglow::editor {

class TForm1;

// The View menu's rows: ways of seeing a show that leave the document alone.
std::vector<Command> ViewCommands(TForm1& form);

} // namespace nightglow::editor
