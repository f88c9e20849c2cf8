#pragma once

#include "editor/commands.h"

#include <QPixmap>
#include <QSize>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QWidget;

namespace nightglow::editor {

// Where made frames go in the document.
enum class Placement { append, insertAfterCurrent, replaceDocument };

// A choice of the three, named "Placement", for the dialogs that make frames.
QComboBox* MakePlacementBox(QWidget* parent);
Placement PlacementOf(const QComboBox& box);

// A frame as a screen saver's window shows it, scaled into `size` for a dialog's preview.
QPixmap FramePreview(std::string_view line, QSize size);

// Puts `lines` into the document as one step of undo named `text`; the first of them shown.
// Nothing happens for no lines.
void AddComposedFrames(Editing& editing, const std::vector<std::string>& lines, Placement placement, const QString& text);

} // namespace nightglow::editor
