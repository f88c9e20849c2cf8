// The Edit menu and the commands that record the specified ones as steps of undo: undo and
// redo, the frame commands on a set of frames, the clipboard, the keys, the status bar.
#include "editor/history.h"
#include "editor/main_window.h"

#include "core/error.h"
#include "core/frame_codec.h"
#include "core/frame_order.h"
#include "core/grid.h"
#include "platform/guard.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>

#include <algorithm>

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

} // namespace

// --- Recording the specified commands -------------------------------------------------------------

void TForm1::RunCommand(void (TForm1::*handler)())
{
    Guard(this, [&] {
        if (handler == &TForm1::New1Click) {
            history_->RecordDocument(tr("New"), [this] { New1Click(); });
        } else if (handler == &TForm1::Add1Click) {
            history_->Record(tr("Add"), document_->Frames().Count(), 0, [this] { Add1Click(); });
        } else if (handler == &TForm1::UpdateClick) {
            history_->Record(tr("Update"), document_->FrameNumber() - 1, 1, [this] { UpdateClick(); });
        } else if (handler == &TForm1::SpeedButton11Click) {
            history_->Record(tr("Delete"), document_->FrameNumber() - 1, 1, [this] { SpeedButton11Click(); });
        } else if (handler == &TForm1::SaveAs1Click) {
            const int confirmations = SaveDialog1.confirmations;
            SaveAs1Click();
            if (SaveDialog1.confirmations != confirmations)
                document_->MarkSaved(SaveDialog1.FileNameBytes());
        } else {
            (this->*handler)();
        }
    });
    RefreshStatus();
}

void TForm1::RunKey(int key)
{
    Guard(this, [&] { history_->Record(tr("Add"), document_->Frames().Count(), 0, [&] { FormKeyUp(key); }); });
    RefreshStatus();
}

// --- Menus, keys and the status bar ------------------------------------------------------------

void TForm1::BuildCommandMenus()
{
    // Shortcuts on the specified File menu items, added on purpose.
    New1->setShortcut(QKeySequence::New);
    Open1->setShortcut(QKeySequence::Open);
    SaveAs1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    auto* file = qobject_cast<QMenu*>(New1->parent());
    ReopenUnsaved1 = new QAction(QStringLiteral("Reopen &Unsaved Work"), this);
    ReopenUnsaved1->setObjectName(QStringLiteral("ReopenUnsaved1"));
    file->insertAction(About1, ReopenUnsaved1);
    connect(ReopenUnsaved1, &QAction::triggered, this, [this] {
        Guard(this, [this] { ReopenUnsavedWork(); });
        RefreshStatus();
    });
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
                         [this] { CutFrames(document_->SelectedFrames()); });
    CopyFrames1 = command(EditMenu, "CopyFrames1", QStringLiteral("&Copy Frames"), QKeySequence::Copy,
                          [this] { CopyFrames(document_->SelectedFrames()); });
    PasteFrames1 = command(EditMenu, "PasteFrames1", QStringLiteral("&Paste Frames"), QKeySequence::Paste,
                           [this] { PasteFrames(); });
    EditMenu->addSeparator();
    InsertFrame1 = command(EditMenu, "InsertFrame1", QStringLiteral("&Insert Frame"), QKeySequence(Qt::Key_Insert),
                           [this] { InsertFrame(); });
    DuplicateFrames1 = command(EditMenu, "DuplicateFrames1", QStringLiteral("D&uplicate Frame"),
                               QKeySequence(Qt::CTRL | Qt::Key_D), [this] { DuplicateFrames(document_->SelectedFrames()); });
    DeleteFrames1 = command(EditMenu, "DeleteFrames1", QStringLiteral("&Delete Frame"), QKeySequence::Delete,
                            [this] { DeleteFrames(document_->SelectedFrames()); });
    MoveEarlier1 = command(EditMenu, "MoveEarlier1", QStringLiteral("Move Frame &Earlier"),
                           QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { MoveFrames(document_->SelectedFrames(), -1); });
    MoveLater1 = command(EditMenu, "MoveLater1", QStringLiteral("Move Frame &Later"),
                         QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { MoveFrames(document_->SelectedFrames(), +1); });
    ReverseFrames1 = command(EditMenu, "ReverseFrames1", QStringLiteral("Re&verse Frames"),
                             QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), [this] { ReverseFrames(document_->SelectedFrames()); });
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
    RefreshStatus();
}

void TForm1::RefreshStatus()
{
    FrameCountLabel->setText(QStringLiteral("of %1").arg(document_->Frames().Count()));
    Undo1->setEnabled(history_->CanUndo());
    Redo1->setEnabled(history_->CanRedo());
}

// --- Frame commands ------------------------------------------------------------------------------

void TForm1::CopyFrames(std::vector<int> frames) const
{
    frames = CleanFrames(std::move(frames), document_->Frames().Count());
    if (frames.empty())
        return;
    FrameList copy;
    for (int i : frames)
        copy.Add(document_->Frames().Get(i));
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
    frames = CleanFrames(std::move(frames), document_->Frames().Count());
    if (frames.empty())
        return;
    if (frames.size() == 1 && frames.front() == document_->FrameNumber() - 1) {
        RunCommand(&TForm1::SpeedButton11Click); // exactly the Delete button
        return;
    }
    if (static_cast<int>(frames.size()) == document_->Frames().Count()) {
        history_->RecordDocument(tr("Delete Frames"), [this] { New1Click(); });
        return;
    }
    const int count = document_->Frames().Count();
    const int removed = static_cast<int>(frames.size());
    std::vector<std::unique_ptr<FrameChange>> changes;
    changes.push_back(std::make_unique<ReorderChange>(SelectedLast(frames, count).order));
    changes.push_back(std::make_unique<SpliceChange>(count - removed, removed, FrameList()));
    const int shown = std::min(frames.front(), count - removed - 1) + 1;
    history_->Apply(tr("Delete Frames"), std::make_unique<ChangeSequence>(std::move(changes)), shown);
}

void TForm1::DuplicateFrames(std::vector<int> frames)
{
    frames = CleanFrames(std::move(frames), document_->Frames().Count());
    if (frames.empty())
        return;
    FrameList copies;
    for (int i : frames)
        copies.Add(document_->Frames().Get(i));
    InsertFrames(frames.back() + 1, std::move(copies), tr("Duplicate"));
}

void TForm1::MoveFrames(std::vector<int> frames, int by)
{
    Reordering moved = MovedBy(std::move(frames), document_->Frames().Count(), by);
    if (!moved.order.empty())
        ReorderFrames(std::move(moved.order), moved.first + 1, by < 0 ? tr("Move Earlier") : tr("Move Later"));
}

void TForm1::ReverseFrames(std::vector<int> frames)
{
    Reordering reversed = Reversed(std::move(frames), document_->Frames().Count());
    // The current frame keeps its place in the list of numbers; the picture follows the list.
    if (!reversed.order.empty())
        ReorderFrames(std::move(reversed.order), document_->FrameNumber(), tr("Reverse Frames"));
}

void TForm1::InsertFrame()
{
    std::string line = document_->EncodePicture();
    FrameList lines;
    lines.Add(line);
    const int before = std::clamp(document_->FrameNumber() - 1, 0, document_->Frames().Count());
    history_->Apply(tr("Insert"), std::make_unique<SpliceChange>(before, 0, std::move(lines)), before + 1, false);
}

void TForm1::PasteFrames()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    QByteArray bytes = data->data(QLatin1String(kSceneMime));
    if (bytes.isEmpty())
        bytes = data->hasFormat(QStringLiteral("text/plain")) ? data->data(QStringLiteral("text/plain"))
                                                              : data->text().toUtf8();
    if (bytes.size() > kPasteLimit)
        throw Error("The text to paste is larger than 64 MB");
    FrameList lines;
    lines.LoadFromText(bytes.toStdString());
    if (lines.Count() == 0)
        return;
    InsertFrames(std::clamp(document_->FrameNumber(), 0, document_->Frames().Count()), std::move(lines), tr("Paste"));
}

void TForm1::InsertFrames(int after, FrameList lines, const QString& text)
{
    after = std::clamp(after, 0, document_->Frames().Count());
    history_->Apply(text, std::make_unique<SpliceChange>(after, 0, std::move(lines)), after + 1);
}

void TForm1::ReplaceDocument(FrameList lines, const QString& text)
{
    history_->Apply(text, std::make_unique<SpliceChange>(0, document_->Frames().Count(), std::move(lines)), 1);
}

void TForm1::ReorderFrames(std::vector<int> order, int frameNumber, const QString& text)
{
    history_->Apply(text, std::make_unique<ReorderChange>(std::move(order)), frameNumber);
}

} // namespace nightglow::editor
