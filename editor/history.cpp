/*
 * Records edits of the document as undo steps and plays them back. A step holds the document's
 * state before and after, with the picture packed, and, if lines changed, a change object that
 * works both ways. Record, RecordDocument and Apply make the change themselves between two
 * captures, while BeginStroke and EndStroke bracket painting done elsewhere; all of them push the
 * step after the document has changed. Steps report their size through Account, and when the sum
 * passes the limit Trim empties the oldest, which bounds how far Undo can go.
 */
#include "editor/history.h"

#include "core/frame_codec.h"
#include "core/grid.h"
#include "editor/document.h"

#include <algorithm>

namespace nightglow::editor {

// --- The picture ---------------------------------------------------------------------------

void PictureState::DrawGrid(Canvas& canvas, TColor border, const std::vector<TColor>& fills,
                            const std::vector<TColor>& rings)
{
    // Capture stores a picture as its difference from this drawing and Restore repeats it, so the
    // same arguments and size must give the same pixels. The pen and brush are left changed.
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Color = border;
    canvas.Brush.Color = clBlack;
    canvas.Rectangle(0, 0, canvas.Width(), canvas.Height());
    for (std::size_t p = 0; p < kCellOrder.size(); ++p) {
        canvas.Pen.Color = rings[p];
        DrawLight(canvas, kCellOrder[p], fills[p]);
    }
}

// Samples the grid's colours, draws a grid from them on a second canvas and stores the XOR of the
// two in runs of equal value. A 100 × 50 picture that is nothing but the grid becomes one run of
// 5000 with bits 0; other pixels cost more runs but are kept exactly.
PictureState PictureState::Capture(const Canvas& canvas)
{
    PictureState state;
    state.width_ = canvas.Width();
    state.height_ = canvas.Height();
    state.border_ = canvas.Pixels(0, 0);
    state.fills_.reserve(kCellOrder.size());
    state.rings_.reserve(kCellOrder.size());
    for (const Cell& cell : kCellOrder) {
        state.fills_.push_back(LightColour(canvas, cell));
        state.rings_.push_back(canvas.Pixels(cell.x + kSampleOffset, cell.y));
    }
    Canvas drawn(state.width_, state.height_);
    DrawGrid(drawn, state.border_, state.fills_, state.rings_);
    const std::size_t size = static_cast<std::size_t>(state.width_) * static_cast<std::size_t>(state.height_);
    const std::uint32_t* actual = canvas.Bits();
    const std::uint32_t* expected = drawn.Bits();
    for (std::size_t i = 0; i < size;) {
        const std::uint32_t bits = actual[i] ^ expected[i];
        std::size_t end = i + 1;
        while (end < size && (actual[end] ^ expected[end]) == bits && end - i < UINT32_MAX)
            ++end;
        state.residual_.push_back({static_cast<std::uint32_t>(end - i), bits});
        i = end;
    }
    return state;
}

void PictureState::Restore(Canvas& canvas) const
{
    const TPen pen = canvas.Pen;
    const TBrush brush = canvas.Brush;
    DrawGrid(canvas, border_, fills_, rings_);
    const std::uint32_t* drawn = canvas.Bits();
    std::size_t at = 0;
    for (const Run& run : residual_) {
        // XOR with the stored bits turns a drawn pixel back into the captured one; runs of 0
        // already match. Each pixel is read before it is set and not visited again, so writing to
        // the same canvas does no harm. With width 100, index 250 is x 50, y 2.
        if (run.bits != 0)
            for (std::size_t i = at; i < at + run.length; ++i)
                canvas.SetPixel(static_cast<int>(i % static_cast<std::size_t>(width_)),
                                static_cast<int>(i / static_cast<std::size_t>(width_)),
                                Canvas::ColorOfBits(drawn[i] ^ run.bits));
        at += run.length;
    }
    canvas.Pen = pen;
    canvas.Brush = brush;
}

std::size_t PictureState::Bytes() const
{
    return sizeof(*this) + (fills_.capacity() + rings_.capacity()) * sizeof(TColor)
        + residual_.capacity() * sizeof(Run);
}

// --- Changes to the frame list ---------------------------------------------------------------

std::size_t SpliceChange::Bytes() const
{
    std::size_t bytes = sizeof(*this);
    for (int i = 0; i < held_.Count(); ++i)
        bytes += held_.Get(i).size() + 16;
    return bytes;
}

// Undoes and redoes alike, as each call swaps the two sides. If 2 lines were replaced by 5, held_
// has 2 and inList_ is 5; the call puts the 2 back, holds the 5 and sets inList_ to 2 for the
// next.
void SpliceChange::Exchange(FrameList& frames)
{
    const int held = held_.Count();
    frames.SwapRange(at_, inList_, held_);
    inList_ = held;
}

// The order must be a permutation of 0 to size − 1. The inverse maps each value back to its place:
// order 2, 0, 1 gives 1, 2, 0.
ReorderChange::ReorderChange(std::vector<int> order) : order_(std::move(order)), inverse_(order_.size())
{
    for (std::size_t i = 0; i < order_.size(); ++i)
        inverse_.at(static_cast<std::size_t>(order_[i])) = static_cast<int>(i);
}

// The first run marks the cells it changes; later runs write to_ at the marks. Undo needs them
// because a line may have held to_ before: replacing A by B turns ABA into BBB, and just the first
// and third cells may go back to A.
void ReplaceLetterChange::Redo(FrameList& frames)
{
    if (marked_) {
        Put(frames, to_);
        return;
    }
    marked_ = true;
    marks_.reserve(static_cast<std::size_t>(frames.Count()) * MarkWords(kGridCells));
    frames.ForEachLineInPlace([&](std::span<char> line) {
        const std::size_t at = marks_.size();
        marks_.resize(at + MarkWords(line.size()));
        ReplaceLetter(line, from_, to_, std::span(marks_).subspan(at));
    });
}

void ReplaceLetterChange::Undo(FrameList& frames)
{
    Put(frames, from_);
}

void ReplaceLetterChange::Put(FrameList& frames, char letter) const
{
    std::size_t at = 0;
    frames.ForEachLineInPlace([&](std::span<char> line) {
        // The marks are read in the stride Redo stored them with, so the lines must have the order
        // and lengths they had then, as they do when steps are undone in turn.
        PutLetter(line, std::span(marks_).subspan(at), letter);
        at += MarkWords(line.size());
    });
}

// --- Steps -----------------------------------------------------------------------------------

namespace {

class Step : public QUndoCommand {
public:
    Step(History& history, const QString& text, std::unique_ptr<FrameChange> change, DocumentState before,
         DocumentState after)
        : QUndoCommand(text)
        , history_(history)
        , change_(std::move(change))
        , before_(std::move(before))
        , after_(std::move(after))
    {
        // Measured once and remembered: the change's size can differ after an undo, and the
        // destructor must give back exactly what was added.
        bytes_ = sizeof(*this) + (change_ ? change_->Bytes() : 0);
        // Both pictures, even where one is shared with the next step: the bound errs on the safe side.
        bytes_ += before_.picture->Bytes() + after_.picture->Bytes();
        history_.Account(static_cast<std::ptrdiff_t>(bytes_));
    }
    ~Step() override { history_.Account(-static_cast<std::ptrdiff_t>(bytes_)); }

    void undo() override
    {
        // The list goes first, because Restore sets the frame number and that number must find its
        // line in place.
        if (change_)
            change_->Undo(history_.Frames());
        history_.Restore(before_);
    }
    void redo() override
    {
        // QUndoStack::push calls redo at once, which would make the change a second time; this
        // first call is swallowed.
        if (done_) { // pushed after the change was made
            done_ = false;
            return;
        }
        if (change_)
            change_->Redo(history_.Frames());
        history_.Restore(after_);
    }

    bool Dropped() const { return dropped_; }
    // Frees the contents but leaves the entry on the stack, so the indexes of later steps stay.
    // With its pictures gone the step must not be undone, which CanUndo sees to. bytes_ becomes 0
    // so the destructor subtracts nothing more.
    void Drop()
    {
        change_.reset();
        before_ = {};
        after_ = {};
        dropped_ = true;
        history_.Account(-static_cast<std::ptrdiff_t>(bytes_));
        bytes_ = 0;
    }

private:
    History& history_;
    std::unique_ptr<FrameChange> change_;
    DocumentState before_, after_;
    std::size_t bytes_ = 0;
    bool done_ = true;
    bool dropped_ = false;
};

const Step* StepAt(const QUndoStack& stack, int index)
{
    return index >= 0 && index < stack.count() ? static_cast<const Step*>(stack.command(index)) : nullptr;
}

} // namespace

// --- The history ------------------------------------------------------------------------------

History::History(Document& document) : document_(document)
{
    stack_.setUndoLimit(kStepLimit);
}

History::~History()
{
    // The steps' destructors call Account, so they have to run while the history's members still
    // exist.
    stack_.clear();
}

FrameList& History::Frames()
{
    return document_.Frames();
}

bool History::CanUndo() const
{
    const Step* step = StepAt(stack_, stack_.index() - 1);
    return step && !step->Dropped();
}

int History::UndoableSteps() const
{
    int steps = 0;
    for (int i = stack_.index() - 1; i >= 0 && !StepAt(stack_, i)->Dropped(); --i)
        ++steps;
    return steps;
}

void History::Undo()
{
    // An open stroke becomes a step first, so Undo takes back the painting in progress and not the
    // step before it.
    EndStroke();
    if (!CanUndo())
        return;
    stack_.undo();
    emit changed();
}

void History::Redo()
{
    EndStroke();
    if (!CanRedo())
        return;
    stack_.redo();
    emit changed();
}

void History::Account(std::ptrdiff_t bytes)
{
    bytes_ = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(bytes_) + bytes);
}

DocumentState History::Capture()
{
    auto picture = std::make_shared<const PictureState>(PictureState::Capture(document_.Picture()));
    // Equal pictures share one object, so a step's `before` is usually the `after` of the step
    // below it and takes no second copy.
    if (lastPicture_ && *lastPicture_ == *picture)
        picture = lastPicture_;
    lastPicture_ = picture;
    return {picture, document_.FrameNumber(), document_.Outline(), document_.Carried()};
}

void History::Restore(const DocumentState& state)
{
    state.picture->Restore(document_.Picture());
    document_.SetOutline(state.outline);
    document_.PictureChanged();
    document_.SetCarried(state.carried);
    lastPicture_ = state.picture;
    document_.SetFrameNumber(state.frameNumber); // the strip follows the number as after any command
}

void History::Push(const QString& text, std::unique_ptr<FrameChange> change, DocumentState before, DocumentState after)
{
    stack_.push(new Step(*this, text, std::move(change), std::move(before), std::move(after)));
    Trim();
    emit changed();
}

// Oldest first, never the step just pushed.
void History::Trim()
{
    // The newest step sits at index − 1 and stays, even if it exceeds the limit alone: with index
    // 5, steps 0 to 3 may be emptied.
    for (int i = 0; bytes_ > byteLimit_ && i < stack_.index() - 1; ++i) {
        auto* step = const_cast<Step*>(StepAt(stack_, i));
        if (!step->Dropped())
            step->Drop();
    }
}

namespace {

bool SameState(const DocumentState& a, const DocumentState& b)
{
    return *a.picture == *b.picture && a.frameNumber == b.frameNumber && a.outline == b.outline
        && a.carried == b.carried;
}

} // namespace

// The change may replace lines at to at + count by any number of others, but must leave lines
// outside that range alone, since those inside are all that is copied for undo.
void History::Record(const QString& text, int at, int count, const std::function<void()>& change)
{
    EndStroke();
    FrameList& frames = Frames();
    at = std::clamp(at, 0, frames.Count());
    count = std::clamp(count, 0, frames.Count() - at);
    FrameList held = frames.Copy(at, count);
    const int countBefore = frames.Count();
    const std::uint64_t revision = frames.Revision();
    DocumentState before = Capture();
    auto keep = [&] {
        const bool listChanged = frames.Revision() != revision;
        DocumentState after = Capture();
        if (!listChanged && SameState(before, after))
            return;
        // The range grew or shrank by as much as the list: 2 lines in a list that went from 10 to
        // 13 are now 5.
        const int inList = count + frames.Count() - countBefore;
        Push(text, listChanged ? std::make_unique<SpliceChange>(at, inList, std::move(held)) : nullptr,
             std::move(before), std::move(after));
    };
    try {
        change();
    } catch (...) {
        // A change that fails halfway through the list still becomes a step, so that it can be
        // undone; the error then goes on to the caller.
        if (frames.Revision() != revision)
            keep();
        throw;
    }
    keep();
}

void History::RecordDocument(const QString& text, const std::function<void()>& change)
{
    EndStroke();
    FrameList& frames = Frames();
    FrameList held;
    // Takes the whole list out instead of copying it, so the change starts with an empty list. The
    // revision is read after this, so the swap itself does not count as a touch.
    frames.SwapRange(0, frames.Count(), held);
    const std::uint64_t revision = frames.Revision();
    DocumentState before = Capture();
    auto keep = [&] {
        const bool touched = frames.Revision() != revision;
        if (!touched) // the document goes back as it was
            frames.SwapRange(0, 0, held);
        DocumentState after = Capture();
        if (!touched && SameState(before, after))
            return;
        Push(text, touched ? std::make_unique<SpliceChange>(0, frames.Count(), std::move(held)) : nullptr,
             std::move(before), std::move(after));
    };
    try {
        change();
    } catch (...) {
        // If the failure came before the list was touched, the old lines go back and no step is
        // made; otherwise the partial result is kept as a step.
        if (frames.Revision() == revision)
            frames.SwapRange(0, 0, held);
        else
            keep();
        throw;
    }
    keep();
}

void History::Apply(const QString& text, std::unique_ptr<FrameChange> change, int frameNumber, bool show)
{
    EndStroke();
    DocumentState before = Capture();
    // Made here, between the captures; if it throws, nothing is pushed.
    change->Redo(Frames());
    document_.SetFrameNumber(frameNumber);
    if (show && frameNumber >= 1 && frameNumber <= Frames().Count())
        document_.ShowFrame(frameNumber);
    Push(text, std::move(change), std::move(before), Capture());
}

void History::BeginStroke()
{
    EndStroke();
    stroke_ = std::make_unique<DocumentState>(Capture());
}

void History::EndStroke()
{
    if (!stroke_)
        return;
    DocumentState before = std::move(*stroke_);
    // Cleared before Push emits changed, so a slot that calls back into the history does not
    // record the stroke twice.
    stroke_.reset();
    DocumentState after = Capture();
    if (*before.picture != *after.picture)
        Push(tr("Paint"), nullptr, std::move(before), std::move(after));
}

} // namespace nightglow::editor
