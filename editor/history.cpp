#include "editor/history.h"

#include "core/grid.h"
#include "editor/main_window.h"

#include <QLabel>

#include <algorithm>
#include <bit>
#include <cstring>

namespace nightglow::editor {

// --- The picture ---------------------------------------------------------------------------

void PictureState::DrawGrid(Canvas& canvas, TColor border, const std::vector<TColor>& fills,
                            const std::vector<TColor>& rings)
{
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Color = border;
    canvas.Brush.Color = clBlack;
    canvas.Rectangle(0, 0, canvas.Width(), canvas.Height());
    for (std::size_t p = 0; p < kCellOrder.size(); ++p) {
        const Cell& cell = kCellOrder[p];
        canvas.Pen.Color = rings[p];
        canvas.Brush.Color = fills[p];
        canvas.Ellipse(cell.x, cell.y, cell.x + kCellSize, cell.y + kCellSize);
    }
}

PictureState PictureState::Capture(const Canvas& canvas)
{
    PictureState state;
    state.width_ = canvas.Width();
    state.height_ = canvas.Height();
    state.border_ = canvas.Pixels(0, 0);
    state.fills_.reserve(kCellOrder.size());
    state.rings_.reserve(kCellOrder.size());
    for (const Cell& cell : kCellOrder) {
        state.fills_.push_back(canvas.Pixels(cell.x + kSampleOffset, cell.y + kSampleOffset));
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

void SpliceChange::Exchange(FrameList& frames)
{
    const int held = held_.Count();
    frames.SwapRange(at_, inList_, held_);
    inList_ = held;
}

ReorderChange::ReorderChange(std::vector<int> order) : order_(std::move(order)), inverse_(order_.size())
{
    for (std::size_t i = 0; i < order_.size(); ++i)
        inverse_.at(static_cast<std::size_t>(order_[i])) = static_cast<int>(i);
}

// The marks hold a bit for each grid letter: each line starts a word of its own, 64 letters
// to a word (13 words for 820 letters).
void ReplaceLetterChange::Redo(FrameList& frames)
{
    if (marked_) {
        Put(frames, to_);
        return;
    }
    marked_ = true;
    marks_.reserve(static_cast<std::size_t>(frames.Count()) * ((kGridCells + 63) / 64));
    frames.ForEachLineInPlace([&](std::span<char> line) {
        line = line.first(std::min<std::size_t>(line.size(), kGridCells));
        for (std::size_t at = 0; at < line.size(); at += 64) {
            const std::span<char> part = line.subspan(at, std::min<std::size_t>(64, line.size() - at));
            marks_.push_back(0);
            std::uint64_t& word = marks_.back();
            std::size_t i = 0;
            static_assert(std::endian::native == std::endian::little, "letter i is byte i of a load");
            // Eight letters at a time: a byte is 0x80 where the letter equals `from`, exactly
            // (no borrow crosses bytes), and its bits gather into one byte of the word.
            constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
            const std::uint64_t from = 0x0101010101010101ull * static_cast<unsigned char>(from_);
            const std::uint64_t flip = 0x0101010101010101ull * static_cast<unsigned char>(from_ ^ to_);
            for (; i + 8 <= part.size(); i += 8) {
                std::uint64_t eight;
                std::memcpy(&eight, part.data() + i, 8);
                const std::uint64_t x = eight ^ from;
                const std::uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7); // 0x80 at each hit
                const std::uint64_t ones = zero >> 7;
                eight ^= flip & (ones * 0xFF);
                std::memcpy(part.data() + i, &eight, 8);
                word |= ((ones * 0x0102040810204080ull) >> 56) << i;
            }
            for (; i < part.size(); ++i) {
                const bool hit = part[i] == from_;
                part[i] = hit ? to_ : part[i];
                word |= std::uint64_t{hit} << i;
            }
        }
    });
}

void ReplaceLetterChange::Undo(FrameList& frames)
{
    Put(frames, from_);
}

void ReplaceLetterChange::Put(FrameList& frames, char letter) const
{
    std::size_t word = 0;
    frames.ForEachLineInPlace([&](std::span<char> line) {
        const std::size_t cells = std::min<std::size_t>(line.size(), kGridCells);
        for (std::size_t at = 0; at < cells; at += 64)
            for (std::uint64_t bits = marks_[word++]; bits != 0; bits &= bits - 1)
                line[at + static_cast<std::size_t>(std::countr_zero(bits))] = letter;
    });
}

// --- Steps -----------------------------------------------------------------------------------

namespace {

class Step : public QUndoCommand {
public:
    Step(History& history, const QString& text, std::unique_ptr<FrameChange> change, WindowState before,
         WindowState after)
        : QUndoCommand(text)
        , history_(history)
        , change_(std::move(change))
        , before_(std::move(before))
        , after_(std::move(after))
    {
        bytes_ = sizeof(*this) + (change_ ? change_->Bytes() : 0);
        // Both pictures, even where one is shared with the next step: the bound errs on the safe side.
        bytes_ += before_.picture->Bytes() + after_.picture->Bytes();
        history_.Account(static_cast<std::ptrdiff_t>(bytes_));
    }
    ~Step() override { history_.Account(-static_cast<std::ptrdiff_t>(bytes_)); }

    void undo() override
    {
        if (change_)
            change_->Undo(history_.Frames());
        history_.Restore(before_, after_);
    }
    void redo() override
    {
        if (done_) { // pushed after the change was made
            done_ = false;
            return;
        }
        if (change_)
            change_->Redo(history_.Frames());
        history_.Restore(after_, before_);
    }

    bool Dropped() const { return dropped_; }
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
    WindowState before_, after_;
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

History::History(TForm1& form) : form_(form)
{
    stack_.setUndoLimit(kStepLimit);
}

History::~History()
{
    stack_.clear();
}

FrameList& History::Frames()
{
    return form_.frames_;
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

WindowState History::Capture()
{
    auto picture = std::make_shared<const PictureState>(PictureState::Capture(form_.Image2->canvas()));
    if (lastPicture_ && *lastPicture_ == *picture)
        picture = lastPicture_;
    lastPicture_ = picture;
    return {picture, form_.Label1->text(), form_.Image2->canvas().Pen.Color, form_.carried_};
}

void History::Restore(const WindowState& state, const WindowState&)
{
    Canvas& grid = form_.Image2->canvas();
    state.picture->Restore(grid);
    grid.Pen.Color = state.outline;
    form_.Image2->changed();
    form_.Label1->setText(state.label);
    form_.carried_ = state.carried;
    lastPicture_ = state.picture;
    emit form_.frameNumberChanged(); // the strip follows the number as after any command
}

void History::Push(const QString& text, std::unique_ptr<FrameChange> change, WindowState before, WindowState after)
{
    stack_.push(new Step(*this, text, std::move(change), std::move(before), std::move(after)));
    Trim();
    emit changed();
}

// Oldest first, never the step just pushed.
void History::Trim()
{
    for (int i = 0; bytes_ > byteLimit_ && i < stack_.index() - 1; ++i) {
        auto* step = const_cast<Step*>(StepAt(stack_, i));
        if (!step->Dropped())
            step->Drop();
    }
}

namespace {

bool SameWindow(const WindowState& a, const WindowState& b)
{
    return *a.picture == *b.picture && a.label == b.label && a.outline == b.outline && a.carried == b.carried;
}

} // namespace

void History::Record(const QString& text, int at, int count, const std::function<void()>& change)
{
    EndStroke();
    FrameList& frames = Frames();
    at = std::clamp(at, 0, frames.Count());
    count = std::clamp(count, 0, frames.Count() - at);
    FrameList held = frames.Copy(at, count);
    const int countBefore = frames.Count();
    const std::uint64_t revision = frames.Revision();
    WindowState before = Capture();
    auto keep = [&] {
        const bool listChanged = frames.Revision() != revision;
        WindowState after = Capture();
        if (!listChanged && SameWindow(before, after))
            return;
        const int inList = count + frames.Count() - countBefore;
        Push(text, listChanged ? std::make_unique<SpliceChange>(at, inList, std::move(held)) : nullptr,
             std::move(before), std::move(after));
    };
    try {
        change();
    } catch (...) {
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
    frames.SwapRange(0, frames.Count(), held);
    const std::uint64_t revision = frames.Revision();
    WindowState before = Capture();
    auto keep = [&] {
        const bool touched = frames.Revision() != revision;
        if (!touched) // the document goes back as it was
            frames.SwapRange(0, 0, held);
        WindowState after = Capture();
        if (!touched && SameWindow(before, after))
            return;
        Push(text, touched ? std::make_unique<SpliceChange>(0, frames.Count(), std::move(held)) : nullptr,
             std::move(before), std::move(after));
    };
    try {
        change();
    } catch (...) {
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
    WindowState before = Capture();
    change->Redo(Frames());
    form_.SetFrameNumber(frameNumber);
    if (show && frameNumber >= 1 && frameNumber <= Frames().Count())
        form_.ShowFrame(frameNumber);
    Push(text, std::move(change), std::move(before), Capture());
}

void History::BeginStroke()
{
    EndStroke();
    stroke_ = std::make_unique<WindowState>(Capture());
}

void History::EndStroke()
{
    if (!stroke_)
        return;
    WindowState before = std::move(*stroke_);
    stroke_.reset();
    WindowState after = Capture();
    if (*before.picture != *after.picture)
        Push(tr("Paint"), nullptr, std::move(before), std::move(after));
}

} // namespace nightglow::editor
