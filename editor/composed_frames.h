#pragma once

#include "editor/commands.h"

#include <QString>

#include <string>
#include <vector>

class QComboBox;
class QWidget;

namespace nightglow::editor {

// Where made frames go in the document.
enum class Placement { append, insertAfterCurrent, replaceDocument };

// A choice of the three, named "Placement", for the dialogs that make frames.
QComboBox* MakePlacementBox(QWidget* parent);
Placement PlacementOf(const QComboBox& box);

// Puts `lines` into the document as one step of undo named `text`; the first of them shown.
// Nothing happens for no lines.
void AddComposedFrames(Editing& editing, const std::vector<std::string>& lines, Placement placement, const QString& text);

} // namespace nightglow::editor
