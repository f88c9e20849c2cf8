// The Edit menu and the commands that record the specified ones as steps of undo: undo and
// redo, the frame commands on a set of frames, the clipboard, the keys, the status bar.
#include "editor/history.h"
#include "editor/main_window.h"
#include "editor/unsaved_work.h"

#include "core/error.h"
#include "core/frame_codec.h"
#include "core/grid.h"
#include "platform/clipboard_text.h"
#include "platform/guard.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>

#include <algorithm>
#include <numeric>

namespace nightglow::editor {

using platform::Guard;

namespace {

constexpr auto kSceneMime = "application/x-nightglow-scene";
constexpr qsizetype kPasteLimit = qsizetype{64} << 20;

// Several changes as one.
class ChangeSequence : public FrameChange {
public:
    explicit ChangeSequence(std::vector<std::unique_ptr<FrameChange>> changes) : changes_(std::move(changes)) {}
    void Undo(FrameList& frames) override
    {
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
        std::size_t bytes = 0;
        for (const auto& change : changes_)
            bytes += change->Bytes();
        return bytes;
    }

private:
    std::vector<std::unique_ptr<FrameChange>> changes_;
};

// The positions, sorted, without repeats and without any outside the list.
std::vector<int> Clean(std::vector<int> frames, int count)
{
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    std::erase_if(frames, [count](int i) { return i < 0 || i >= count; });
    return frames;
}

// The order that puts `frames` (sorted) after all the others, each group keeping its order.
std::vector<int> SelectedLast(const std::vector<int>& frames, int count)
{
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(count));
    std::vector<bool> selected(static_cast<std::size_t>(count));
    for (int i : frames)
        selected[static_cast<std::size_t>(i)] = true;
    for (int i = 0; i < count; ++i)
        if (!selected[static_cast<std::size_t>(i)])
            order.push_back(i);
    order.insert(order.end(), frames.begin(), frames.end());
    return order;
}

} // namespace

// --- Recording the specified commands -------------------------------------------------------------

void TForm1::RunCommand(void (TForm1::*handler)())
{
    Guard(this, [&] {
        if (handler == &TForm1::New1Click) {
            history_->RecordDocument(tr("New"), [this] { New1Click(); });
        } else if (handler == &TForm1::Add1Click) {
            history_->Record(tr("Add"), frames_.Count(), 0, [this] { Add1Click(); });
        } else if (handler == &TForm1::UpdateClick) {
            history_->Record(tr("Update"), FrameNumber() - 1, 1, [this] { UpdateClick(); });
        } else if (handler == &TForm1::SpeedButton11Click) {
            history_->Record(tr("Delete"), FrameNumber() - 1, 1, [this] { SpeedButton11Click(); });
        } else if (handler == &TForm1::SaveAs1Click) {
            const int confirmations = SaveDialog1.confirmations;
            SaveAs1Click();
            if (SaveDialog1.confirmations != confirmations)
                MarkSaved();
        } else {
            (this->*handler)();
        }
    });
    RefreshStatus();
}

void TForm1::RunKey(int key)
{
    Guard(this, [&] { history_->Record(tr("Add"), frames_.Count(), 0, [&] { FormKeyUp(key); }); });
    RefreshStatus();
}

void TForm1::MarkSaved()
{
    savedRevision_ = frames_.Revision();
    unsavedWork_->DocumentChanged(); // a file of work now saved goes
}

// --- Menus, keys and the status bar ------------------------------------------------------------

void TForm1::BuildCommandMenus()
{
    // Shortcuts on the specified File menu items, added on purpose.
    New1->setShortcut(QKeySequence::New);
    Open1->setShortcut(QKeySequence::Open);
    SaveAs1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    auto* file = qobject_cast<QMenu*>(New1->parent());
    BuildUnsavedWork(file);
    auto* quit = new QAction(QStringLiteral("&Quit"), this);
    quit->setObjectName(QStringLiteral("Quit1"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    file->addSeparator();
    file->addAction(quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    auto command = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys,
                          std::function<void()> run) { return AddCommand(menu, name, caption, keys, std::move(run)); };

    EditMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    Undo1 = command(EditMenu, "Undo1", QStringLiteral("&Undo"), QKeySequence::Undo, [this] { history_->Undo(); });
    Redo1 = command(EditMenu, "Redo1", QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                    [this] { history_->Redo(); });
    Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    EditMenu->addSeparator();
    CutFrames1 = command(EditMenu, "CutFrames1", QStringLiteral("Cu&t Frames"), QKeySequence::Cut,
                         [this] { CutFrames(SelectedFrames()); });
    CopyFrames1 = command(EditMenu, "CopyFrames1", QStringLiteral("&Copy Frames"), QKeySequence::Copy,
                          [this] { CopyFrames(SelectedFrames()); });
    PasteFrames1 = command(EditMenu, "PasteFrames1", QStringLiteral("&Paste Frames"), QKeySequence::Paste,
                           [this] { PasteFrames(); });
    EditMenu->addSeparator();
    InsertFrame1 = command(EditMenu, "InsertFrame1", QStringLiteral("&Insert Frame"), QKeySequence(Qt::Key_Insert),
                           [this] { InsertFrame(); });
    DuplicateFrames1 = command(EditMenu, "DuplicateFrames1", QStringLiteral("D&uplicate Frame"),
                               QKeySequence(Qt::CTRL | Qt::Key_D), [this] { DuplicateFrames(SelectedFrames()); });
    DeleteFrames1 = command(EditMenu, "DeleteFrames1", QStringLiteral("&Delete Frame"), QKeySequence::Delete,
                            [this] { DeleteFrames(SelectedFrames()); });
    MoveEarlier1 = command(EditMenu, "MoveEarlier1", QStringLiteral("Move Frame &Earlier"),
                           QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { MoveFrames(SelectedFrames(), -1); });
    MoveLater1 = command(EditMenu, "MoveLater1", QStringLiteral("Move Frame &Later"),
                         QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { MoveFrames(SelectedFrames(), +1); });
    ReverseFrames1 = command(EditMenu, "ReverseFrames1", QStringLiteral("Re&verse Frames"),
                             QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), [this] { ReverseFrames(SelectedFrames()); });
    connect(history_.get(), &History::changed, this, &TForm1::RefreshStatus);

    // Frame navigation keys, on the window (no menu item: the toolbar holds the commands).
    command(nullptr, "PreviousKey", QString(), QKeySequence(Qt::Key_Left), [this] { SpeedButton1Click(); });
    command(nullptr, "NextKey", QString(), QKeySequence(Qt::Key_Right), [this] { SpeedButton2Click(); });
    command(nullptr, "FirstKey", QString(), QKeySequence(Qt::Key_Home), [this] { SpeedButton4Click(); });
    command(nullptr, "LastKey", QString(), QKeySequence(Qt::Key_End), [this] { SpeedButton7Click(); });

    BuildPictureMenu();
}

QAction* TForm1::AddCommand(QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys,
                            std::function<void()> run)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(keys);
    if (menu)
        menu->addAction(action);
    else
        addAction(action); // a key of the window without a menu item
    connect(action, &QAction::triggered, this, [this, run = std::move(run)] {
        Guard(this, run);
        RefreshStatus();
    });
    return action;
}

void TForm1::BuildStatusBarAdditions()
{
    FrameCountLabel = new QLabel(Panel1);
    FrameCountLabel->setObjectName(QStringLiteral("FrameCountLabel"));
    FrameCountLabel->setGeometry(291, 3, 70, 17);
    CellLabel = new QLabel(Panel1);
    CellLabel->setObjectName(QStringLiteral("CellLabel"));
    CellLabel->setGeometry(365, 3, 150, 17);
    Image2->setMouseTracking(true);
    ShowUnsavedWorkNotice();
    RefreshStatus();
}

void TForm1::RefreshStatus()
{
    FrameCountLabel->setText(QStringLiteral("of %1").arg(frames_.Count()));
    Undo1->setEnabled(history_->CanUndo());
    Redo1->setEnabled(history_->CanRedo());
}

// --- Frame commands ------------------------------------------------------------------------------

std::vector<int> TForm1::SelectedFrames() const
{
    if (frameSelection)
        return frameSelection();
    const int current = FrameNumber() - 1;
    if (current < 0 || current >= frames_.Count())
        return {};
    return {current};
}

void TForm1::CopyFrames(std::vector<int> frames) const
{
    frames = Clean(std::move(frames), frames_.Count());
    if (frames.empty())
        return;
    FrameList copy;
    for (int i : frames)
        copy.Add(frames_.Get(i));
    const std::string text = copy.Text();
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    auto* data = new QMimeData;
    data->setData(QLatin1String(kSceneMime), bytes);
    data->setData(QStringLiteral("text/plain"), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

void TForm1::CutFrames(std::vector<int> frames)
{
    CopyFrames(frames);
    DeleteFrames(std::move(frames));
}

void TForm1::DeleteFrames(std::vector<int> frames)
{
    frames = Clean(std::move(frames), frames_.Count());
    if (frames.empty())
        return;
    if (frames.size() == 1 && frames.front() == FrameNumber() - 1) {
        RunCommand(&TForm1::SpeedButton11Click); // exactly the Delete button
        return;
    }
    if (static_cast<int>(frames.size()) == frames_.Count()) {
        history_->RecordDocument(tr("Delete Frames"), [this] { New1Click(); });
        return;
    }
    const int count = frames_.Count();
    const int removed = static_cast<int>(frames.size());
    std::vector<std::unique_ptr<FrameChange>> changes;
    changes.push_back(std::make_unique<ReorderChange>(SelectedLast(frames, count)));
    changes.push_back(std::make_unique<SpliceChange>(count - removed, removed, FrameList()));
    const int shown = std::min(frames.front(), count - removed - 1) + 1;
    history_->Apply(tr("Delete Frames"), std::make_unique<ChangeSequence>(std::move(changes)), shown);
}

void TForm1::DuplicateFrames(std::vector<int> frames)
{
    frames = Clean(std::move(frames), frames_.Count());
    if (frames.empty())
        return;
    FrameList copies;
    for (int i : frames)
        copies.Add(frames_.Get(i));
    InsertFrames(frames.back() + 1, std::move(copies), tr("Duplicate"));
}

void TForm1::MoveFrames(std::vector<int> frames, int by)
{
    frames = Clean(std::move(frames), frames_.Count());
    const int count = frames_.Count();
    if (frames.empty() || (by < 0 && frames.front() == 0) || (by > 0 && frames.back() == count - 1))
        return;
    // The block of selected frames moves one place; the frame it passes takes the other side.
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    if (by < 0) {
        for (int i : frames)
            std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(i - 1)]);
    } else {
        for (auto i = frames.rbegin(); i != frames.rend(); ++i)
            std::swap(order[static_cast<std::size_t>(*i)], order[static_cast<std::size_t>(*i + 1)]);
    }
    ReorderFrames(std::move(order), frames.front() + 1 + (by < 0 ? -1 : 1),
                  by < 0 ? tr("Move Earlier") : tr("Move Later"));
}

void TForm1::ReverseFrames(std::vector<int> frames)
{
    const int count = frames_.Count();
    frames = Clean(std::move(frames), count);
    if (frames.size() < 2) {
        frames.resize(static_cast<std::size_t>(count));
        std::iota(frames.begin(), frames.end(), 0);
    }
    if (frames.size() < 2)
        return;
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    for (std::size_t i = 0; i < frames.size(); ++i)
        order[static_cast<std::size_t>(frames[i])] = frames[frames.size() - 1 - i];
    // The current frame keeps its place in the list of numbers; the picture follows the list.
    ReorderFrames(std::move(order), FrameNumber(), tr("Reverse Frames"));
}

void TForm1::InsertFrame()
{
    std::string line = Format_Line(Image2->canvas(), carried_);
    FrameList lines;
    lines.Add(line);
    const int before = std::clamp(FrameNumber() - 1, 0, frames_.Count());
    history_->Apply(tr("Insert"), std::make_unique<SpliceChange>(before, 0, std::move(lines)), before + 1, false);
}

void TForm1::PasteFrames()
{
    const std::optional<QByteArray> bytes = platform::ClipboardText(kSceneMime, kPasteLimit);
    if (!bytes)
        throw Error("The text to paste is larger than 64 MB");
    FrameList lines;
    lines.LoadFromText(bytes->toStdString());
    if (lines.Count() == 0)
        return;
    InsertFrames(std::clamp(FrameNumber(), 0, frames_.Count()), std::move(lines), tr("Paste"));
}

void TForm1::InsertFrames(int after, FrameList lines, const QString& text)
{
    after = std::clamp(after, 0, frames_.Count());
    history_->Apply(text, std::make_unique<SpliceChange>(after, 0, std::move(lines)), after + 1);
}

void TForm1::ReplaceDocument(FrameList lines, const QString& text)
{
    history_->Apply(text, std::make_unique<SpliceChange>(0, frames_.Count(), std::move(lines)), 1);
}

void TForm1::ReorderFrames(std::vector<int> order, int frameNumber, const QString& text)
{
    history_->Apply(text, std::make_unique<ReorderChange>(std::move(order)), frameNumber);
}

} // namespace nightglow::editor
