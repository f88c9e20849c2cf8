// The Edit menu: undo and redo, the clipboard and the frame commands on a set of frames, each
// one step of undo.
#include "editor/edit_commands.h"

#include "core/error.h"
#include "core/frame_limit.h"
#include "core/frame_order.h"
#include "core/holds.h"
#include "core/scene_file.h"
#include "editor/document.h"
#include "editor/drawing_tools.h"
#include "editor/history.h"
#include "platform/clipboard_text.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <algorithm>

namespace nightglow::editor {

namespace {

// CopyFrames stores frames under this type and PasteFrames asks the clipboard for it, so both must
// go on using the same string.
constexpr auto kSceneMime = "application/x-nightglow-scene";
// 64 << 20 is 67,108,864 bytes. The message in PasteFrames spells the limit out as 64 MB, so the
// two change together.
constexpr qsizetype kPasteLimit = qsizetype{64} << 20;

// Several changes as one.
class ChangeSequence : public FrameChange {
public:
    // Takes over the changes in the order they are to be applied. The positions in each one count
    // in the list as the changes before it have left it.
    explicit ChangeSequence(std::vector<std::unique_ptr<FrameChange>> changes) : changes_(std::move(changes)) {}
    void Undo(FrameList& frames) override
    {
        // Last change first, since a change can be taken back only from the list it produced. For
        // deleted frames this puts the lines back at the end, then restores the order.
        for (auto change = changes_.rbegin(); change != changes_.rend(); ++change)
            (*change)->Undo(frames);
    }
    void Redo(FrameList& frames) override
    {
        for (auto& change : changes_)
            change->Redo(frames);
    }
    std::size_t Bytes() const override
    {
        // The parts' sizes added up; the vector that holds them is not counted.
        std::size_t bytes = 0;
        for (const auto& change : changes_)
            bytes += change->Bytes();
        return bytes;
    }

private:
    std::vector<std::unique_ptr<FrameChange>> changes_;
};

int Count(const Editing& editing)
{
    return editing.document.Frames().Count();
}

// The frames a command acts on: those selected, else the current one.
std::vector<int> Selected(const Editing& editing)
{
    return editing.document.SelectedFrames();
}

// Held frames move whole when the frame commands act on them.
Reordering MoveOrder(const Editing& editing, std::vector<int> frames, int by)
{
    // Finding the held runs takes the frames' contents, so the list itself is passed; single
    // frames need only the count.
    if (editing.document.WholeHolds())
        return RunsMovedBy(editing.document.Frames(), frames, by);
    return MovedBy(std::move(frames), Count(editing), by);
}

Reordering ReverseOrder(const Editing& editing, std::vector<int> frames)
{
    // `first` is 0-based and FrameNumber 1-based. With frame 5 of ten shown and all ten reversed,
    // `first` is 4 and the picture becomes that of the old frame 6.
    Reordering reordering = editing.document.WholeHolds() ? RunsReversed(editing.document.Frames(), frames)
                                                          : Reversed(std::move(frames), Count(editing));
    // The current frame keeps its place in the list of numbers; the picture follows the list.
    reordering.first = editing.document.FrameNumber() - 1;
    return reordering;
}

} // namespace

// Builds the rows in menu order. Most carry a `run` that does the work itself; the move and
// reverse rows carry a `reorder` that only works out the new order, and a `step` that names it for
// undo. Rows are looked up by name, as DeleteFrames does with Row, so a renamed row must be
// renamed at its callers too.
std::vector<Command> EditCommands()
{
    const auto key = [](QKeyCombination keys) { return QList<QKeySequence>{QKeySequence(keys)}; };
    return {
        {.name = "Undo1",
         .caption = QStringLiteral("&Undo"),
         .keys = {QKeySequence::Undo},
         .menu = Menu::edit,
         .run = [](Editing& e) { e.history.Undo(); }},
        {.name = "Redo1",
         .caption = QStringLiteral("&Redo"),
         .keys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
         .menu = Menu::edit,
         .run = [](Editing& e) { e.history.Redo(); }},
        {.name = "CutFrames1",
         .caption = QStringLiteral("Cu&t Frames"),
         .keys = {QKeySequence::Cut},
         .menu = Menu::edit,
         .run =
             [](Editing& e) {
                 if (!CutSelectedCells(e)) // selected cells first, else frames
                     CutFrames(e, Selected(e));
             },
         .separatorBefore = true},
        {.name = "CopyFrames1",
         .caption = QStringLiteral("&Copy Frames"),
         .keys = {QKeySequence::Copy},
         .menu = Menu::edit,
         .run =
             [](Editing& e) {
                 // False means that no cells are selected, and only then does the shortcut act on
                 // frames.
                 if (!CopySelectedCells(e))
                     CopyFrames(e, Selected(e));
             }},
        {.name = "PasteFrames1",
         .caption = QStringLiteral("&Paste Frames"),
         .keys = {QKeySequence::Paste},
         .menu = Menu::edit,
         .run =
             [](Editing& e) {
                 // Cells are tried first because PasteFrames would go on to read the clipboard as
                 // scene text.
                 if (!PasteCells(e)) // cells on the clipboard float; anything else is frames
                     PasteFrames(e);
             }},
        {.name = "InsertFrame1",
         .caption = QStringLiteral("&Insert Frame"),
         .keys = key(Qt::Key_Insert),
         .menu = Menu::edit,
         .run = InsertFrame,
         .separatorBefore = true},
        {.name = "DuplicateFrames1",
         .caption = QStringLiteral("D&uplicate Frame"),
         .keys = key(Qt::CTRL | Qt::Key_D),
         .menu = Menu::edit,
         .run = [](Editing& e) { DuplicateFrames(e, Selected(e)); }},
        {.name = "DeleteFrames1",
         .caption = QStringLiteral("&Delete Frame"),
         .keys = {QKeySequence::Delete},
         .menu = Menu::edit,
         .run =
             [](Editing& e) {
                 // With cells selected, Delete turns them black and the frame itself stays.
                 if (!ClearSelectedCells(e))
                     DeleteFrames(e, Selected(e));
             }},
        {.name = "MoveEarlier1",
         .caption = QStringLiteral("Move Frame &Earlier"),
         .keys = key(Qt::CTRL | Qt::Key_PageUp),
         .menu = Menu::edit,
         .recording = Recording::reordering,
         .reorder = [](Editing& e) { return MoveOrder(e, Selected(e), -1); },
         .step = QStringLiteral("Move Earlier")},
        {.name = "MoveLater1",
         .caption = QStringLiteral("Move Frame &Later"),
         .keys = key(Qt::CTRL | Qt::Key_PageDown),
         .menu = Menu::edit,
         .recording = Recording::reordering,
         .reorder = [](Editing& e) { return MoveOrder(e, Selected(e), +1); },
         .step = QStringLiteral("Move Later")},
        {.name = "ReverseFrames1",
         .caption = QStringLiteral("Re&verse Frames"),
         .keys = key(Qt::CTRL | Qt::ALT | Qt::Key_R),
         .menu = Menu::edit,
         .recording = Recording::reordering,
         .reorder = [](Editing& e) { return ReverseOrder(e, Selected(e)); },
         .step = QStringLiteral("Reverse Frames")},
    };
}

void CopyFrames(Editing& editing, std::vector<int> frames)
{
    const FrameList& list = editing.document.Frames();
    frames = CleanFrames(std::move(frames), list.Count());
    // Nothing to copy leaves the clipboard with what it already held.
    if (frames.empty())
        return;
    // The chosen lines are gathered into a list of their own, so frames that lie apart are
    // neighbours in the copied text.
    FrameList copy;
    for (int i : frames)
        copy.Add(list.Get(i));
    const std::string text = copy.Text();
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    // Has no parent and is not deleted here: the clipboard takes ownership in setMimeData.
    auto* data = new QMimeData;
    data->setData(QLatin1String(kSceneMime), bytes);
    // The same bytes as plain text, so that other programs can paste the lines.
    data->setData(QStringLiteral("text/plain"), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

void CutFrames(Editing& editing, std::vector<int> frames)
{
    // Copying comes first, while the lines are still in the document; if it throws, nothing is
    // deleted.
    CopyFrames(editing, frames);
    DeleteFrames(editing, std::move(frames));
}

void DeleteFrames(Editing& editing, std::vector<int> frames)
{
    const int count = Count(editing);
    // The tests below rely on the cleaned positions: a size equal to the count means all frames
    // only if none is repeated or out of range, and front() has to be the smallest.
    frames = CleanFrames(std::move(frames), count);
    if (frames.empty())
        return;
    if (frames.size() == 1 && frames.front() == editing.document.FrameNumber() - 1) {
        Execute(editing.commands->Row("Delete"), editing); // exactly the Delete button
        return;
    }
    // Deleting all frames runs the New1 command inside one recorded step, so undo brings the
    // document back under the name Delete Frames.
    if (static_cast<int>(frames.size()) == count) {
        const Command& newDocument = editing.commands->Row("New1");
        editing.history.RecordDocument(QStringLiteral("Delete Frames"), [&] { newDocument.run(editing); });
        return;
    }
    const int removed = static_cast<int>(frames.size());
    std::vector<std::unique_ptr<FrameChange>> changes;
    // The frames to go are gathered at the end, then cut off in one piece, whatever gaps lie
    // between them. Of ten frames with positions 2 and 5 chosen, the order becomes 0 1 3 4 6 7 8 9
    // 2 5 and the splice takes two lines from position 8.
    changes.push_back(std::make_unique<ReorderChange>(SelectedLast(frames, count).order));
    changes.push_back(std::make_unique<SpliceChange>(count - removed, removed, FrameList()));
    // The 1-based frame to show: the one that followed the first deleted frame, or the last one
    // left. Of ten, deleting positions 2 and 5 gives min(2, 7) + 1 = 3; deleting 8 and 9 gives
    // min(8, 7) + 1 = 8.
    const int shown = std::min(frames.front(), count - removed - 1) + 1;
    editing.history.Apply(QStringLiteral("Delete Frames"), std::make_unique<ChangeSequence>(std::move(changes)), shown);
}

void DuplicateFrames(Editing& editing, std::vector<int> frames)
{
    const FrameList& list = editing.document.Frames();
    frames = CleanFrames(std::move(frames), list.Count());
    if (frames.empty())
        return;
    // A grouped hold is copied whole: counted before any line is.
    CheckFrameLimit("duplicate", static_cast<long long>(list.Count()) + static_cast<long long>(frames.size()));
    // Copied out before the insertion, because `list` refers to the live document.
    FrameList copies;
    for (int i : frames)
        copies.Add(list.Get(i));
    // The copies go together behind the last chosen frame. For positions 1 and 4 they are inserted
    // after frame 5, and frame 6, the first copy, is shown.
    InsertFrames(editing, frames.back() + 1, std::move(copies), QStringLiteral("Duplicate"));
}

void MoveFrames(Editing& editing, std::vector<int> frames, int by)
{
    // Uses the same MoveOrder as the menu rows, so held runs move alike either way; the sign of
    // `by` only picks the step's name.
    Reorder(editing, MoveOrder(editing, std::move(frames), by),
            by < 0 ? QStringLiteral("Move Earlier") : QStringLiteral("Move Later"));
}

void ReverseFrames(Editing& editing, std::vector<int> frames)
{
    Reorder(editing, ReverseOrder(editing, std::move(frames)), QStringLiteral("Reverse Frames"));
}

void InsertFrame(Editing& editing)
{
    CheckFrameLimit("insert", Count(editing) + 1LL);
    FrameList lines;
    lines.Add(editing.document.EncodePicture());
    // With frame 5 shown the new line goes in at position 4 and becomes frame 5. A frame number of
    // 0 would give −1, which the clamp raises to 0.
    const int before = std::clamp(editing.document.FrameNumber() - 1, 0, Count(editing));
    editing.history.Apply(QStringLiteral("Insert"), std::make_unique<SpliceChange>(before, 0, std::move(lines)),
                          before + 1, false);
}

void PasteFrames(Editing& editing)
{
    // No value here means the text is over the limit; an empty text gets through and ends at the
    // count below.
    const std::optional<QByteArray> bytes = platform::ClipboardText(kSceneMime, kPasteLimit);
    if (!bytes)
        throw Error("The text to paste is larger than 64 MB");
    std::string text = bytes->toStdString();
    // Counted before the lines are split: 64 MB of line ends would be millions of frames.
    long long count = 0;
    ForEachSceneLine(text, [&count](std::size_t, std::size_t) { ++count; });
    // Without a scene line there is nothing to insert, and no step of undo is made.
    if (count == 0)
        return;
    CheckFrameLimit("paste", Count(editing) + count);
    FrameList lines;
    lines.LoadFromText(std::move(text));
    InsertFrames(editing, std::clamp(editing.document.FrameNumber(), 0, Count(editing)), std::move(lines),
                 QStringLiteral("Paste"));
}

void InsertFrames(Editing& editing, int after, FrameList lines, const QString& step)
{
    // `after` counts the frames that stay in front, which is also the 0-based position of the
    // first new line; after + 1 is that line's frame number. The frame limit is not checked here,
    // so callers check it first.
    after = std::clamp(after, 0, Count(editing));
    editing.history.Apply(step, std::make_unique<SpliceChange>(after, 0, std::move(lines)), after + 1);
}

void ReplaceDocument(Editing& editing, FrameList lines, const QString& step)
{
    // Takes out all the present lines and puts the new ones in as a single change, so one undo
    // restores the old document.
    editing.history.Apply(step, std::make_unique<SpliceChange>(0, Count(editing), std::move(lines)), 1);
}

} // namespace nightglow::editor
