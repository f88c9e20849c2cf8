#pragma once

#include "core/cell_shapes.h"
#include "core/colors.h"
#include "editor/commands.h"
#include "editor/history.h"

#include <QObject>

#include <optional>
#include <vector>

namespace nightglow::editor {

// What a press on the grid does.
enum class Tool { pencil, line, rectangle, filledRectangle, ellipse, filledEllipse, fill, pick, select };

// The drawing tool in use and the cells selected. A selection is a rectangle of cells. Once moved
// or pasted it floats: it holds its own cells above the lights beneath (the picture shows them
// laid on those lights, so Add and Update store what is seen) until it is laid down, as one step
// of undo, or cancelled, which leaves the picture as it was before.
class DrawingTools : public QObject {
    Q_OBJECT
public:
    Tool Current() const { return tool_; }
    // Lays a floating selection down and drops the selection.
    void SetTool(Editing& editing, Tool tool);

    bool HasSelection() const { return selection_.has_value(); }
    // Where the selection is now: on the grid, or reaching past it while it floats.
    std::optional<CellRect> Selection() const { return selection_; }
    bool Floating() const { return floating_.has_value(); }
    const CellPatch<TColor>* FloatingCells() const { return floating_ ? &floating_->Cells() : nullptr; }

    // A new selection, clipped to the grid (none when that leaves nothing); what floats is laid
    // down first.
    void Select(Editing& editing, CellRect rect);
    void Deselect(Editing& editing); // lays down, then drops
    // Moves what the selection holds; the first move lifts the cells, leaving black. False
    // without a selection.
    bool Move(Editing& editing, int columns, int rows);
    // Floating cells from elsewhere at their origin, as a step named "Paste Cells" once laid down.
    void Float(Editing& editing, CellPatch<TColor> cells);
    // The floating cells stay where they are (those off the grid are gone) as one step; the
    // selection stays, clipped to the grid.
    void LayDown(Editing& editing);
    // Escape: floating cells go back where they came from (pasted ones go), and the selection
    // is dropped.
    void Cancel(Editing& editing);

signals:
    void toolChanged(Tool tool);
    void selectionChanged();

private:
    void Show(Editing& editing); // the lights beneath with the floating cells laid on them

    Tool tool_ = Tool::pencil;
    std::optional<CellRect> selection_;
    std::optional<FloatingSelection<TColor>> floating_;
    std::vector<TColor> beneath_;          // the picture's lights without the floating cells
    std::optional<DocumentState> before_;  // the document when the cells began to float
    QString step_;
};

// The cell whose light a click at canvas point (x, y) paints, beyond the grid too: the pointer
// dragged outside the grid reaches cells past its edges.
CellPos CellNear(int x, int y);

// Drawing on the picture; each is one step of undo.
void PaintShape(Editing& editing, CellShape shape, CellPos from, CellPos to, TColor colour);
void FillRegion(Editing& editing, CellPos at, TColor colour); // the 4-connected region of one colour
void PickColour(Editing& editing, CellPos at);                // the light's colour becomes the current one

// The selection's commands; false without a selection (the keys then work on frames). Copy and
// cut put the cells on the desktop clipboard as text of a kind of its own.
bool MoveSelection(Editing& editing, int columns, int rows);
bool ClearSelectedCells(Editing& editing); // to black
bool CopySelectedCells(Editing& editing);
bool CutSelectedCells(Editing& editing);
// Cells on the clipboard float where they came from; false when it holds no cells.
bool PasteCells(Editing& editing);

// Before any command but those that work on a floating selection, the selection is laid down.
void BeforeCommand(Editing& editing, const Command& command);

} // namespace nightglow::editor
