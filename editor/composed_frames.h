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

class QCheckBox;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QWidget;

namespace nightglow::editor {

// Where made frames go in the document. Over the frames, they are laid over the frames from
// the current one on as the core's Overlay lays them: their black lights show the frame
// beneath; they play once, the frames beneath repeating when there are fewer and those after
// them staying as they were, or, repeated, they loop over every frame to the last. With no
// frames beneath they go at the end as they are.
enum class Placement { append, insertAfterCurrent, replaceDocument, overFromCurrent };

struct Placing {
    Placement where = Placement::append;
    bool repeat = false; // over the frames: loop them to the last frame
    friend bool operator==(const Placing&, const Placing&) = default;
};

// A choice of the four, named "Placement", for the dialogs that make frames.
QComboBox* MakePlacementBox(QWidget* parent);
// The "Repeat" box beside `where`, which it means something for only over the frames.
QCheckBox* MakeRepeatBox(QWidget* parent, QComboBox& where);
Placing PlacingOf(const QComboBox& where, const QCheckBox& repeat);

// The rows a dialog that makes frames ends with: where they go and whether they repeat, a
// preview of them, a line under it and OK / Cancel (connected to accept and reject). `name`
// starts the names of the preview ("…Preview") and of the line ("…Count").
struct FramesRows {
    QComboBox* where;
    QCheckBox* repeat;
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

// Frame `f` of `made` new frames as the document shows it once they are placed: over the
// frames, laid over the frame beneath it now. For a dialog's preview.
std::string PlacedFrame(const Document& document, const Placing& placing, std::size_t made, std::size_t f,
                        std::string_view line);

// Raises the frame limit's error, naming the step `text`, when `made` frames placed so would
// leave the document too long. Called before they are made.
void CheckRoomFor(const Editing& editing, std::size_t made, const Placing& placing, const QString& text);

// Puts `lines` into the document as one step of undo named `text`; the first of them shown.
// Nothing happens for no lines; nothing changes when there is no room for them.
void AddComposedFrames(Editing& editing, const std::vector<std::string>& lines, const Placing& placing,
                       const QString& text);

} // namespace nightglow::editor
