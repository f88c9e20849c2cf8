#pragma once

#include "editor/commands.h"

#include <QPixmap>
#include <QSize>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QDialog;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QWidget;

namespace nightglow::editor {

// Where made frames go in the document. Over the frames, they take the place of the frames
// from the current one on, laid over them: their black lights show the frame beneath. They
// keep their own number; the frames beneath repeat when there are fewer, and with none they
// go at the end as they are.
enum class Placement { append, insertAfterCurrent, replaceDocument, overFromCurrent };

// A choice of the four, named "Placement", for the dialogs that make frames.
QComboBox* MakePlacementBox(QWidget* parent);
Placement PlacementOf(const QComboBox& box);

// The rows a dialog that makes frames ends with: where they go, a preview of them, a line under
// it and OK / Cancel (connected to accept and reject). `name` starts the names of the preview
// ("…Preview") and of the line ("…Count").
struct FramesRows {
    QComboBox* where;
    QLabel* preview;
    QLabel* count;
    QDialogButtonBox* buttons;
};
FramesRows AddFramesRows(QDialog& dialog, QFormLayout& form, const QString& name);

// Shows a frame's lights in a dialog's preview as a screen saver's window shows them; nothing
// shows the lights all dark.
void ShowFrameIn(QLabel& preview, std::optional<std::string_view> line);
// A frame as a screen saver's window shows it, scaled into `size` for a dialog's preview.
QPixmap FramePreview(std::string_view line, QSize size);

// Raises the frame limit's error, naming the step `text`, when `made` frames placed so would
// leave the document too long. Called before they are made.
void CheckRoomFor(const Editing& editing, std::size_t made, Placement placement, const QString& text);

// Puts `lines` into the document as one step of undo named `text`; the first of them shown.
// Nothing happens for no lines; nothing changes when there is no room for them.
void AddComposedFrames(Editing& editing, const std::vector<std::string>& lines, Placement placement, const QString& text);

} // namespace nightglow::editor
