// The drawing tools' state and what they do to the picture: shapes, fill, picking, and a
// selection that floats above the lights until it is laid down.
#include "editor/drawing_tools.h"

#include "core/frame_codec.h"
#include "core/grid.h"
#include "editor/document.h"
#include "editor/picture_commands.h"
#include "platform/clipboard_text.h"

#include <QGuiApplication>
#include <QClipboard>
#include <QMimeData>

#include <set>
#include <string>

namespace nightglow::editor {

namespace {

// Copying writes this type beside plain text, and pasting asks for this one.
constexpr auto kCellsMime = "application/x-nightglow-cells";
constexpr qint64 kCellsTextLimit = qint64{1} << 20; // far above a whole grid's text

QString ShapeName(CellShape shape)
{
    switch (shape) {
    case CellShape::Line:
        return QStringLiteral("Line");
    case CellShape::Rectangle:
        return QStringLiteral("Rectangle");
    case CellShape::FilledRectangle:
        return QStringLiteral("Filled Rectangle");
    case CellShape::Ellipse:
        return QStringLiteral("Ellipse");
    case CellShape::FilledEllipse:
        break;
    }
    // FilledEllipse leaves the switch to reach this line, so the function ends in a return
    // whatever value it is given.
    return QStringLiteral("Filled Ellipse");
}

DrawingTools& Tools(Editing& editing)
{
    return editing.document.Tools();
}

// The selected cells as they show: floating ones whole, off the grid too.
CellPatch<TColor> SelectedCells(Editing& editing)
{
    if (const CellPatch<TColor>* floating = Tools(editing).FloatingCells())
        return *floating;
    const std::vector<TColor> lights = ReadLights(editing.document.Picture());
    // The selection is dereferenced unchecked: a caller must make sure there is one, as
    // CopySelectedCells does.
    return CopyCells(std::span(lights), *Tools(editing).Selection(), clBlack);
}

} // namespace

// --- The state ----------------------------------------------------------------------------------

void DrawingTools::SetTool(Editing& editing, Tool tool)
{
    // Deselect comes first, so floating cells are recorded before the tool changes. The signal
    // goes out even when the tool stays the same: choosing the current tool again unchecks its
    // menu action, and showTool then checks it again.
    Deselect(editing);
    tool_ = tool;
    emit toolChanged(tool);
}

void DrawingTools::Select(Editing& editing, CellRect rect)
{
    LayDown(editing);
    // Width and height become inclusive corners: column 2 with width 3 runs from 2 to 4. An empty
    // result counts as no selection.
    rect = RectBetween({rect.column, rect.row}, {rect.column + rect.width - 1, rect.row + rect.height - 1});
    selection_ = rect.empty() ? std::nullopt : std::optional(rect);
    emit selectionChanged();
}

void DrawingTools::Deselect(Editing& editing)
{
    // LayDown can leave the cells' place selected, so the selection is still dropped afterwards.
    // If it left none, it has already signalled that.
    LayDown(editing);
    if (!selection_)
        return;
    selection_.reset();
    emit selectionChanged();
}

bool DrawingTools::Move(Editing& editing, int columns, int rows)
{
    if (!selection_)
        return false;
    // The first move lifts the cells; later ones shift what already floats. The state is captured
    // before the picture changes, and beneath_ must be filled before floating_ is built on it.
    // Moving by several steps thus stays one change in the history.
    if (!floating_) {
        before_ = editing.history.Capture();
        beneath_ = ReadLights(editing.document.Picture());
        floating_.emplace(std::span(beneath_), *selection_, clBlack);
        step_ = QStringLiteral("Move Cells");
    }
    floating_->Move(columns, rows);
    Show(editing);
    return true;
}

void DrawingTools::Float(Editing& editing, CellPatch<TColor> cells)
{
    // Cells already afloat are laid down first, so the captured state includes them and the paste
    // becomes a step of its own.
    LayDown(editing);
    before_ = editing.history.Capture();
    beneath_ = ReadLights(editing.document.Picture());
    floating_.emplace(std::move(cells));
    step_ = QStringLiteral("Paste Cells");
    Show(editing);
}

void DrawingTools::Show(Editing& editing)
{
    // Starting from a copy of beneath_ each time lets the cells pass over other lights without
    // leaving a trail. floating_ must be set.
    std::vector<TColor> lights = beneath_;
    floating_->Commit(std::span(lights));
    // Only the lights that change are drawn again.
    const std::vector<TColor> shown = ReadLights(editing.document.Picture());
    for (std::size_t p = 0; p < lights.size(); ++p)
        if (lights[p] == shown[p])
            lights[p] = clNone;
    DrawLights(editing.document.Picture(), lights);
    editing.document.PictureChanged();
    selection_ = floating_->Rect();
    emit selectionChanged();
}

void DrawingTools::LayDown(Editing& editing)
{
    if (!floating_)
        return;
    // The picture already shows the cells, so nothing is drawn. The members are cleared before the
    // signal and the history call, so a LayDown reached from either returns at once. The state is
    // moved out of before_ before that is reset.
    const CellRect at = floating_->Rect();
    floating_.reset();
    beneath_.clear();
    DocumentState before = std::move(*before_);
    before_.reset();
    const CellRect kept = RectBetween({at.column, at.row}, {at.column + at.width - 1, at.row + at.height - 1});
    selection_ = kept.empty() ? std::nullopt : std::optional(kept);
    emit selectionChanged();
    editing.history.KeepPictureChange(step_, std::move(before));
}

void DrawingTools::Cancel(Editing& editing)
{
    if (floating_) {
        // The picture goes back to the state captured when the cells began to float, and nothing
        // is added to the history. Without floating cells, just the selection goes.
        before_->picture->Restore(editing.document.Picture());
        editing.document.PictureChanged();
        floating_.reset();
        beneath_.clear();
        before_.reset();
    }
    if (!selection_)
        return;
    selection_.reset();
    emit selectionChanged();
}

// --- Drawing ------------------------------------------------------------------------------------

CellPos CellNear(int x, int y)
{
    // As the light a click paints (LightBoxNear): each coordinate rounded half up to the pitch.
    const auto cell = [](int v) {
        const int shifted = v + kCellPitch / 2;
        // Integer division rounds towards zero, so negative values need their own branch to round
        // down. If the pitch were 10, 14 would give cell 0 and 15 cell 1, while -6 would give -2
        // where plain division gives -1.
        return (shifted >= 0 ? shifted / kCellPitch : (shifted - kCellPitch + 1) / kCellPitch) - 1;
    };
    return {cell(x), cell(y)};
}

void PaintShape(Editing& editing, CellShape shape, CellPos from, CellPos to, TColor colour)
{
    const std::vector<CellPos> cells = ShapeCells(shape, from, to);
    ChangeLights(editing, ShapeName(shape),
                 [&](std::vector<TColor>& lights) { PaintCells(std::span(lights), std::span(cells), colour); });
}

void FillRegion(Editing& editing, CellPos at, TColor colour)
{
    ChangeLights(editing, QStringLiteral("Flood Fill"),
                 [&](std::vector<TColor>& lights) { FloodFill(std::span(lights), at, colour); });
}

void PickColour(Editing& editing, CellPos at)
{
    // A point off the grid has no entry in kCellOrder, so the current colour stays as it is.
    if (OnGrid(at))
        editing.document.SetCurrentColour(
            LightColour(editing.document.Picture(), kCellOrder[static_cast<std::size_t>(StepOf(at.column, at.row))]));
}

// --- The selection's commands -------------------------------------------------------------------

bool MoveSelection(Editing& editing, int columns, int rows)
{
    return Tools(editing).Move(editing, columns, rows);
}

bool ClearSelectedCells(Editing& editing)
{
    // Works on the selected place, which stays selected afterwards. False means there was no
    // selection and nothing changed.
    const std::optional<CellRect> rect = Tools(editing).Selection();
    if (!rect)
        return false;
    ChangeLights(editing, QStringLiteral("Delete Cells"),
                 [&](std::vector<TColor>& lights) { ClearCells(std::span(lights), *rect, clBlack); });
    return true;
}

bool CopySelectedCells(Editing& editing)
{
    if (!Tools(editing).HasSelection())
        return false;
    const CellPatch<TColor> cells = SelectedCells(editing);
    // The origin is copied with the letters, so a paste puts the cells back where they were taken
    // from. A colour without a letter is written as 'A'.
    CellPatch<char> letters{cells.origin, cells.width, cells.height, {}};
    for (const TColor colour : cells.cells)
        letters.cells.push_back(LetterOfColor(colour).value_or('A'));
    const std::string text = CellsText(letters);
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    auto* data = new QMimeData;
    data->setData(QLatin1String(kCellsMime), bytes);
    data->setData(QStringLiteral("text/plain"), bytes);
    // The clipboard takes ownership of data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

bool CutSelectedCells(Editing& editing)
{
    // The order matters: the cells are cleared after the copy has succeeded.
    return CopySelectedCells(editing) && ClearSelectedCells(editing);
}

bool PasteCells(Editing& editing)
{
    // Both ways to fail, no such text on the clipboard and text that does not parse, return before
    // the picture or the selection is touched.
    const std::optional<QByteArray> bytes = platform::ClipboardText(kCellsMime, kCellsTextLimit);
    if (!bytes)
        return false;
    const std::optional<CellPatch<char>> letters = ReadCellsText(std::string_view(bytes->constData(), bytes->size()));
    if (!letters)
        return false;
    CellPatch<TColor> cells{letters->origin, letters->width, letters->height, {}};
    for (const char letter : letters->cells)
        cells.cells.push_back(ColorOfLetter(letter).value_or(clBlack));
    Tools(editing).Float(editing, std::move(cells));
    return true;
}

void BeforeCommand(Editing& editing, const Command& command)
{
    // The commands that move, lay down or copy what floats; undo and redo change the picture
    // under a selection, which goes.
    static const std::set<std::string> keepFloating{
        "PreviousKey",     "NextKey",         "SelectionUp",     "SelectionDown",   "SelectionLeft5",
        "SelectionRight5", "SelectionUp5",    "SelectionDown5",  "CommitSelection", "CancelSelection",
        "CopyFrames1",
    };
    // A command whose name is not in the set gets the floating cells laid down before it runs. A
    // new command that works on floating cells must be added there under its exact name.
    if (keepFloating.contains(command.name))
        return;
    // Deselect also lays floating cells down, so their change reaches the history before undo or
    // redo runs.
    if (command.name == "Undo1" || command.name == "Redo1")
        Tools(editing).Deselect(editing);
    else
        Tools(editing).LayDown(editing);
}

} // namespace nightglow::editor
