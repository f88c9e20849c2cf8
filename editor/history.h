#pragma once

#include "core/canvas.h"
#include "core/frame_list.h"
#include "core/frame_ops.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace nightglow::editor {

class Document;

// The picture on the grid image, kept small: the colour of every light, its ring and the
// image's outline, plus the pixels where the canvas differs from the grid drawn from those
// colours (circles painted outside the grid, a clipped canvas), as runs. A picture costs a
// few kilobytes instead of the canvas's half megabyte, and comes back pixel for pixel.
class PictureState {
public:
    static PictureState Capture(const Canvas& canvas);
    void Restore(Canvas& canvas) const; // pen and brush are left as they were
    std::size_t Bytes() const;
    friend bool operator==(const PictureState&, const PictureState&) = default;

private:
    struct Run {
        std::uint32_t length;
        std::uint32_t bits; // stored value XOR the drawn grid's; 0 where they agree
        friend bool operator==(const Run&, const Run&) = default;
    };
    static void DrawGrid(Canvas& canvas, TColor border, const std::vector<TColor>& fills,
                         const std::vector<TColor>& rings);

    int width_ = 0;
    int height_ = 0;
    TColor border_ = clBlack;
    std::vector<TColor> fills_;
    std::vector<TColor> rings_;
    std::vector<Run> residual_;
};

// What a step brings back besides the frame list: the picture, the frame number, the outline
// colour and the carried colour.
struct DocumentState {
    std::shared_ptr<const PictureState> picture;
    int frameNumber = 0;
    TColor outline = clSilver;
    TColor carried = clBlack;
};

// A change to the frame list that a step can take back and do again.
class FrameChange {
public:
    virtual ~FrameChange() = default;
    virtual void Undo(FrameList& frames) = 0;
    virtual void Redo(FrameList& frames) = 0;
    virtual std::size_t Bytes() const = 0;
};

// The lines from `at` were exchanged for others: the step holds whichever lines are not in
// the list, so undo and redo are the same exchange.
class SpliceChange : public FrameChange {
public:
    SpliceChange(int at, int inList, FrameList held) : at_(at), inList_(inList), held_(std::move(held)) {}
    void Undo(FrameList& frames) override { Exchange(frames); }
    void Redo(FrameList& frames) override { Exchange(frames); }
    std::size_t Bytes() const override;

private:
    void Exchange(FrameList& frames);
    int at_;
    int inList_; // how many lines from at_ are the step's own in the list now
    FrameList held_;
};

// Line i became the line at order[i]; costs four bytes a frame, never a line.
class ReorderChange : public FrameChange {
public:
    explicit ReorderChange(std::vector<int> order);
    void Undo(FrameList& frames) override { frames.Permute(inverse_); }
    void Redo(FrameList& frames) override { frames.Permute(order_); }
    std::size_t Bytes() const override { return (order_.size() + inverse_.size()) * sizeof(int); }

private:
    std::vector<int> order_, inverse_;
};

// Every line changed in place by an operation that its opposite takes back (shifts, flips).
class LineOpChange : public FrameChange {
public:
    using Op = std::function<void(std::span<char>)>;
    LineOpChange(Op op, Op opposite) : op_(std::move(op)), opposite_(std::move(opposite)) {}
    void Undo(FrameList& frames) override { frames.ForEachLineInPlace(opposite_); }
    void Redo(FrameList& frames) override { frames.ForEachLineInPlace(op_); }
    std::size_t Bytes() const override { return 0; }

private:
    Op op_, opposite_;
};

// One letter replaced by another in every line; a bit a letter marks where, so undo can
// tell the replaced letters from those that already had the new colour.
class ReplaceLetterChange : public FrameChange {
public:
    ReplaceLetterChange(char from, char to) : from_(from), to_(to) {}
    void Undo(FrameList& frames) override;
    void Redo(FrameList& frames) override;
    std::size_t Bytes() const override { return marks_.capacity() * sizeof(std::uint64_t); }

private:
    void Put(FrameList& frames, char letter) const; // at every marked letter
    char from_, to_;
    bool marked_ = false;
    std::vector<std::uint64_t> marks_; // a bit a grid letter, set by the first Redo
};

// The editor's undo history, on Qt's QUndoStack. Every step keeps what it changed and the
// document's state before and after it. Steps beyond the memory bound give up their contents,
// oldest first, and can no longer be undone; the newest step is always kept whole.
class History : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kByteLimit = std::size_t{64} << 20;
    static constexpr int kStepLimit = 100000;

    explicit History(Document& document);
    ~History() override;

    QUndoStack& Stack() { return stack_; }
    bool CanUndo() const;
    bool CanRedo() const { return stack_.canRedo(); }
    void Undo();
    void Redo();
    std::size_t Bytes() const { return bytes_; }
    std::size_t ByteLimit() const { return byteLimit_; }
    void SetByteLimit(std::size_t bytes) { byteLimit_ = bytes; }
    int UndoableSteps() const; // steps that undo can still take back

    // Runs `change` (a handler or a command) and keeps what it did as one step. It may
    // replace `count` lines from `at` (clamped to the list) by any number of lines. Nothing
    // changed: no step. When `change` raises, the error goes on to the caller and no step is
    // kept unless the list had already changed (the document is then not lost).
    void Record(const QString& text, int at, int count, const std::function<void()>& change);
    // The same for a change that may replace the whole document (New, Open): the old lines
    // go to the step without being copied.
    void RecordDocument(const QString& text, const std::function<void()>& change);
    // Makes `change` to the frame list, sets the frame number to `frameNumber` and shows that frame
    // (when it exists and `show`), and keeps it all as one step.
    void Apply(const QString& text, std::unique_ptr<FrameChange> change, int frameNumber, bool show = true);

    // A paint stroke: one step from the press to the release.
    void BeginStroke();
    void EndStroke();

    // Used by the steps.
    DocumentState Capture();
    void Restore(const DocumentState& state);
    void Account(std::ptrdiff_t bytes);
    FrameList& Frames();

signals:
    void changed(); // after every push, undo or redo

private:
    void Push(const QString& text, std::unique_ptr<FrameChange> change, DocumentState before, DocumentState after);
    void Trim();

    Document& document_;
    QUndoStack stack_;
    std::size_t bytes_ = 0;
    std::size_t byteLimit_ = kByteLimit;
    std::shared_ptr<const PictureState> lastPicture_; // shared with the newest step
    std::unique_ptr<DocumentState> stroke_;           // state at the press of an open stroke
};

} // namespace nightglow::editor
