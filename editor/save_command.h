#pragma once

#include "editor/commands.h"

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace nightglow::editor {

class Document;

// Writes the frames to the file `where` names (nullopt: nothing is written) and counts them as
// kept there; with no frames it only says there is nothing to save. Errors go on to the caller.
void SaveFrames(QWidget* window, Document& document, const std::function<std::optional<std::string>()>& where);

// File > "Save": the frames to the file last opened or saved, as Save As writes them; with no
// such file, Save As.
void SaveToKnownFile(Editing& editing);

} // namespace nightglow::editor
